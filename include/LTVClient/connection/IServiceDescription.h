// IServiceDescription: one entry of a site's service catalog: name, type and URL.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServiceDescription = {
    0x99EA4F91, 0x10A1, 0x4901, {0xA6, 0x95, 0x86, 0xE3, 0x10, 0x90, 0xF3, 0xC1}};
// Getters hand out a new BSTR copy (E_POINTER for a NULL out-pointer); setters copy the text
// (E_POINTER for a NULL text) and mark the description changed.
struct IServiceDescription : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Name(BSTR* outName) = 0;  // slot 3
  virtual HRESULT put_Name(BSTR name) = 0;
  // The service type, or the extension type of a server object extension.
  virtual HRESULT get_Type(BSTR* outType) = 0;
  virtual HRESULT put_Type(BSTR type) = 0;
  virtual HRESULT get_Url(BSTR* outUrl) = 0;
  virtual HRESULT put_Url(BSTR url) = 0;
};
template <>
constexpr const IID& IidOf<IServiceDescription>() {
  return IID_IServiceDescription;
}
