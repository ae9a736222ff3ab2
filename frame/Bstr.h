// Bstr: the owning BSTR wrapper.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/core/String.h"

#include <cstdint>
#include <string_view>
#include <utility>

namespace ltv {

class Bstr {
 public:
  Bstr() = default;
  // A copy of `text`; NULL stays NULL. Throws std::bad_alloc when memory runs out.
  explicit Bstr(const OLECHAR* text) : m_s(text ? Alloc(text, platform::WideLength(text)) : nullptr) {}
  explicit Bstr(std::u16string_view text) : m_s(Alloc(text.data(), text.size())) {}
  Bstr(const Bstr& other) : m_s(other.m_s ? Alloc(other.m_s, other.Length()) : nullptr) {}
  Bstr(Bstr&& other) noexcept : m_s(std::exchange(other.m_s, nullptr)) {}
  ~Bstr() { SysFreeString(m_s); }
  Bstr& operator=(Bstr other) noexcept {
    std::swap(m_s, other.m_s);
    return *this;
  }

  static Bstr Adopt(BSTR s) {
    Bstr result;
    result.m_s = s;
    return result;
  }
  // Throws std::bad_alloc when memory runs out. An ASCII text, the common case, costs one
  // allocation.
  static Bstr FromUtf8(std::string_view text) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return Bstr(platform::Utf8ToUtf16(text));
    }
    Bstr result;
    result.m_s = Alloc(nullptr, text.size());
    for (std::size_t i = 0; i < text.size(); ++i) result.m_s[i] = static_cast<char16_t>(text[i]);
    return result;
  }

  BSTR Get() const { return m_s; }
  BSTR* Put() {
    Reset();
    return &m_s;
  }
  void Reset() { SysFreeString(std::exchange(m_s, nullptr)); }
  BSTR Detach() { return std::exchange(m_s, nullptr); }
  // A new copy for an out-parameter; NULL out pointer is E_POINTER.
  HRESULT CopyTo(BSTR* out) const {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!m_s) return S_OK;
    *out = SysAllocStringLen(m_s, Length());
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  UINT Length() const { return SysStringLen(m_s); }
  bool Empty() const { return Length() == 0; }
  std::u16string_view View() const { return m_s ? std::u16string_view(m_s, Length()) : std::u16string_view(); }
  platform::String ToString() const { return platform::String(View()); }
  std::string ToUtf8() const { return platform::Utf16ToUtf8(View()); }

 private:
  static BSTR Alloc(const OLECHAR* text, std::size_t length);
  BSTR m_s = nullptr;
};

inline BSTR Bstr::Alloc(const OLECHAR* text, std::size_t length) {
  BSTR s = SysAllocStringLen(text, static_cast<UINT>(length));
  if (!s) throw std::bad_alloc();
  return s;
}

// A BSTR of a short text built in place, so that a key name passed as an [in] argument costs no
// allocation: like every BSTR it has its 32-bit byte length right before the characters and a
// NUL after them. Callees never free an [in] BSTR; a longer text gets an allocated copy.
class InlineBstr {
 public:
  // NULL stays NULL.
  explicit InlineBstr(const OLECHAR* text) {
    if (!text) return;
    const std::size_t length = platform::WideLength(text);
    if (length > kCapacity) {
      m_long = Bstr(std::u16string_view(text, length));
      m_text = m_long.Get();
      return;
    }
    m_block.byteLength = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
    for (std::size_t i = 0; i < length; ++i) m_block.text[i] = text[i];
    m_block.text[length] = 0;
    m_text = m_block.text;
  }
  InlineBstr(const InlineBstr&) = delete;
  InlineBstr& operator=(const InlineBstr&) = delete;

  BSTR Get() const { return m_text; }

 private:
  static constexpr std::size_t kCapacity = 47;
  struct alignas(8) Block {
    std::uint32_t padding = 0;
    std::uint32_t byteLength = 0;
    OLECHAR text[kCapacity + 1];
  };
  Block m_block;
  Bstr m_long;
  BSTR m_text = nullptr;
};

}  // namespace ltv
