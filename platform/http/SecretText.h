// SecretText: a password or token held in memory that is wiped when it changes or goes away.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// Never copied into logs or error texts; the bytes are overwritten before the storage is freed.
class LTV_PLATFORM_API SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string_view text) { Assign(text); }
  SecretText(const SecretText& other) { Assign(other.View()); }
  SecretText& operator=(const SecretText& other) {
    if (this != &other) Assign(other.View());
    return *this;
  }
  ~SecretText() { Clear(); }

  void Assign(std::string_view text);
  void Clear();
  bool Empty() const { return m_text.empty(); }
  std::string_view View() const { return m_text; }
  const char* CStr() const { return m_text.c_str(); }

 private:
  std::string m_text;
};

// Overwrites the bytes in a way the compiler keeps.
LTV_PLATFORM_API void WipeBytes(void* data, std::size_t size);

}  // namespace ltv::platform
