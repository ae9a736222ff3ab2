// Owning holders for BSTRs, VARIANTs and interface references inside the request component.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/ComApi.h"
#include "platform/com/Holders.h"
#include "platform/core/String.h"

namespace ltv::platform::http {

using holders::Ref;
using holders::VariantHolder;

// An owned BSTR, made as a copy of UTF-16 text.
class BstrHolder : public holders::BstrHolder {
 public:
  BstrHolder() = default;
  explicit BstrHolder(std::u16string_view text)
      : holders::BstrHolder(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
};

// A new BSTR copy of UTF-16 text, for out-parameters; E_OUTOFMEMORY when it cannot be made.
inline HRESULT CopyOut(std::u16string_view text, BSTR* out) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}
inline std::u16string TextOf(BSTR text) {
  return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}
// The UTF-8 form of a text.
inline std::string Utf8Of(std::u16string_view text) { return Utf16ToUtf8(text); }
// The same of a BSTR, all of its length.
inline std::string Utf8Of(BSTR text) {
  return text ? Utf8Of(std::u16string_view(text, SysStringLen(text))) : std::string();
}

// A catch-all for interface methods: exceptions become HRESULTs.
inline HRESULT HresultFromException() { return holders::CaughtHresult(); }

}  // namespace ltv::platform::http
