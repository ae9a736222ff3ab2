// IServerObjectExtensionType: one service extension type.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectExtensionType = {
    0x47CB8511, 0x3AA6, 0x4DA6, {0x90, 0x95, 0xB6, 0xF7, 0x02, 0x37, 0xAC, 0xEE}};
// String getters answer E_POINTER for NULL and hand out new copies; string setters answer E_POINTER
// for NULL.
struct IServerObjectExtensionType : IUnknown {
  using BaseInterface = IUnknown;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // Copies the text; E_POINTER for NULL.
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  // The implementation's ProgID as given; nothing is created from it.
  virtual HRESULT get_ProgID(BSTR* outProgId) = 0;
  virtual HRESULT put_ProgID(BSTR progId) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectExtensionType>() {
  return IID_IServerObjectExtensionType;
}
