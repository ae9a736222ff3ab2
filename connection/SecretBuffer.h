// SecretBuffer: a password or token held in memory, wiped when it changes or goes away.
#pragma once

#include <string>
#include <string_view>

#include "frame/Bstr.h"
#include "platform/http/SecretText.h"

namespace ltv {

// Holds a wide secret; it never reaches a log, a trace, an error text or a file in the clear.
// The whole storage is overwritten before it is reused or freed.
class SecretBuffer {
 public:
  SecretBuffer() = default;
  explicit SecretBuffer(std::u16string_view text) { Assign(text); }
  SecretBuffer(const SecretBuffer& other) { Assign(other.View()); }
  SecretBuffer& operator=(const SecretBuffer& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  ~SecretBuffer() { Clear(); }

  // Throws std::bad_alloc when memory runs out (the old secret is wiped all the same).
  void Assign(std::u16string_view text) {
    Clear();
    std::u16string fresh;
    fresh.reserve(text.size() + 1);
    fresh.assign(text);
    m_text.swap(fresh);
  }
  void Clear() {
    // Wipe the whole capacity: a shorter text may have replaced a longer one in place.
    platform::WipeBytes(m_text.data(), m_text.capacity() * sizeof(char16_t));
    m_text.clear();
  }
  bool Empty() const { return m_text.empty(); }
  std::u16string_view View() const { return m_text; }
  const char16_t* CStr() const { return m_text.c_str(); }
  bool operator==(std::u16string_view other) const { return View() == other; }

 private:
  std::u16string m_text;
};

// A BSTR copy of a secret for the one call that takes it; wiped before it is freed.
class SecretBstr {
 public:
  explicit SecretBstr(std::u16string_view secret) : m_text(secret) {}
  explicit SecretBstr(const SecretBuffer& secret) : SecretBstr(secret.View()) {}
  SecretBstr(const SecretBstr&) = delete;
  SecretBstr& operator=(const SecretBstr&) = delete;
  ~SecretBstr() {
    if (m_text.Get()) platform::WipeBytes(m_text.Get(), m_text.Length() * sizeof(OLECHAR));
  }
  BSTR Get() const { return m_text.Get(); }

 private:
  Bstr m_text;
};

}  // namespace ltv
