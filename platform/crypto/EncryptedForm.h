// EncryptedForm: one encrypted password's bytes, kept to recognise the same form again.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// A copy of the bytes of one encrypted form (a VT_ARRAY | VT_UI1 value), wiped when it changes
// or goes away. The same bytes always decrypt to the same text under one key, so a form that
// was seen to hold a password is known again by a byte comparison instead of a decryption. The
// bytes are only the encrypted form, as a property set holds it; an empty form matches nothing.
class LTV_PLATFORM_API EncryptedForm {
 public:
  EncryptedForm() = default;
  EncryptedForm(const EncryptedForm& other);
  EncryptedForm& operator=(const EncryptedForm& other);
  EncryptedForm(EncryptedForm&& other) noexcept;
  EncryptedForm& operator=(EncryptedForm&& other) noexcept;
  ~EncryptedForm();

  // Keeps the bytes of a one-dimensional VT_ARRAY | VT_UI1 value; any other value empties it.
  // False when memory ran out; the form is then empty.
  bool Assign(const VARIANT& value);
  // Whether `value` is a byte array of exactly these bytes; equal lengths compare in constant
  // time.
  bool Matches(const VARIANT& value) const;
  bool Empty() const { return !m_set; }
  void Clear();

 private:
  std::vector<unsigned char> m_bytes;
  bool m_set = false;
};

}  // namespace ltv::platform
