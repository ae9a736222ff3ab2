// SecretDigest: libsodium's generic hash keyed with a per-process random key.
#include "platform/crypto/SecretDigest.h"

#include <sodium.h>

namespace ltv::platform {

// The process's digest key, made on first use in guarded memory; NULL when libsodium cannot
// start. It is never freed: digests may be made until the process ends.
static const unsigned char* DigestKey() {
  static const unsigned char* const s_key = []() -> const unsigned char* {
    if (sodium_init() < 0) return nullptr;
    auto* key = static_cast<unsigned char*>(sodium_malloc(crypto_generichash_KEYBYTES));
    if (!key) return nullptr;
    randombytes_buf(key, crypto_generichash_KEYBYTES);
    sodium_mprotect_readonly(key);
    return key;
  }();
  return s_key;
}

SecretDigest SecretDigest::Of(const void* bytes, std::size_t size) {
  static_assert(kSize >= crypto_generichash_BYTES_MIN && kSize <= crypto_generichash_BYTES_MAX);
  SecretDigest digest;
  const unsigned char* key = DigestKey();
  if (!key) return digest;
  digest.m_set =
      crypto_generichash(digest.m_bytes.data(), kSize, static_cast<const unsigned char*>(bytes),
                         size, key, crypto_generichash_KEYBYTES) == 0;
  return digest;
}

SecretDigest SecretDigest::OfByteArray(const VARIANT& value) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray || value.parray->cDims != 1) return {};
  return Of(value.parray->pvData, value.parray->rgsabound[0].cElements);
}

bool SecretDigest::Equals(const SecretDigest& other) const {
  return m_set && other.m_set && sodium_memcmp(m_bytes.data(), other.m_bytes.data(), kSize) == 0;
}

void SecretDigest::Clear() {
  sodium_memzero(m_bytes.data(), kSize);
  m_set = false;
}

}  // namespace ltv::platform
