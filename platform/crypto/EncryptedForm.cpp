// EncryptedForm: the kept bytes, wiped through libsodium and compared in constant time.
#include "platform/crypto/EncryptedForm.h"

#include <sodium.h>

#include <new>
#include <utility>

namespace ltv::platform {

// The bytes of a one-dimensional byte array; false for any other value.
static bool BytesOf(const VARIANT& value, const unsigned char*& outBytes, std::size_t& outSize) {
  if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray || value.parray->cDims != 1) return false;
  outSize = value.parray->rgsabound[0].cElements;
  outBytes = static_cast<const unsigned char*>(value.parray->pvData);
  return outBytes || outSize == 0;
}

EncryptedForm::EncryptedForm(const EncryptedForm& other)
    : m_bytes(other.m_bytes), m_set(other.m_set) {}

EncryptedForm& EncryptedForm::operator=(const EncryptedForm& other) {
  if (this == &other) return *this;
  Clear();
  m_bytes = other.m_bytes;
  m_set = other.m_set;
  return *this;
}

EncryptedForm::EncryptedForm(EncryptedForm&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_set(other.m_set) {
  other.m_set = false;
}

EncryptedForm& EncryptedForm::operator=(EncryptedForm&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  m_bytes = std::move(other.m_bytes);
  m_set = other.m_set;
  other.m_bytes.clear();
  other.m_set = false;
  return *this;
}

EncryptedForm::~EncryptedForm() { Clear(); }

bool EncryptedForm::Assign(const VARIANT& value) {
  Clear();
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (!BytesOf(value, bytes, size)) return true;
  try {
    m_bytes.assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_set = true;
  return true;
}

bool EncryptedForm::Matches(const VARIANT& value) const {
  const unsigned char* bytes = nullptr;
  std::size_t size = 0;
  if (!m_set || !BytesOf(value, bytes, size) || size != m_bytes.size()) return false;
  return size == 0 || sodium_memcmp(bytes, m_bytes.data(), size) == 0;
}

void EncryptedForm::Clear() {
  // Wipe the whole capacity: a shorter form may have replaced a longer one in place.
  if (m_bytes.capacity() != 0) sodium_memzero(m_bytes.data(), m_bytes.capacity());
  m_bytes.clear();
  m_set = false;
}

}  // namespace ltv::platform
