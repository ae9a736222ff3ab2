// SHA-256 through libsodium, for certificate fingerprints.
#include "platform/crypto/Sha256.h"

#include <sodium.h>

namespace ltv::platform {

// Hashes the whole view in one call; an empty view still gives 64 digits.
std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  // The 32 digest bytes take 64 digits, and sodium_bin2hex adds a NUL: 65 chars.
  char hex[2 * crypto_hash_sha256_BYTES + 1];
  sodium_bin2hex(hex, sizeof(hex), digest, sizeof(digest));
  return std::string(hex, 2 * crypto_hash_sha256_BYTES);
}

}  // namespace ltv::platform
