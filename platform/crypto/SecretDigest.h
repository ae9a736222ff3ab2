// SecretDigest: a keyed digest that recognises a secret again without keeping or decrypting it.
#pragma once

#include <array>
#include <cstddef>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// BLAKE2b-256 of some bytes, keyed with a random key made once per process: equal digests mean
// equal bytes, and a digest says nothing about its bytes outside this process. An empty digest
// (the default) equals no other.
class LTV_PLATFORM_API SecretDigest {
 public:
  SecretDigest() = default;

  // The digest of `size` bytes at `bytes`; an empty digest when the library cannot start.
  static SecretDigest Of(const void* bytes, std::size_t size);
  // The digest of the bytes of a one-dimensional VT_ARRAY | VT_UI1 value (an encrypted
  // password); an empty digest for any other value.
  static SecretDigest OfByteArray(const VARIANT& value);

  bool Empty() const { return !m_set; }
  // Compares in constant time.
  bool Equals(const SecretDigest& other) const;
  void Clear();

 private:
  static constexpr std::size_t kSize = 32;
  std::array<unsigned char, kSize> m_bytes{};
  bool m_set = false;
};

}  // namespace ltv::platform
