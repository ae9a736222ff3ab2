// IServerObjectExtensionType3: the default properties and further facts of an extension type.
#pragma once

#include "LTVClient/model/IServerObjectExtensionType2.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr IID IID_IServerObjectExtensionType3 = {
    0xBC0EECAB, 0x48DD, 0x439E, {0x8E, 0xCA, 0xF2, 0xC4, 0xE3, 0xF3, 0x7B, 0xEB}};
struct IServerObjectExtensionType3 : IServerObjectExtensionType2 {
  using BaseInterface = IServerObjectExtensionType2;
  // The held set with a new reference.
  virtual HRESULT get_Properties(IPropertySet** outProperties) = 0;
  // Holds the caller's set itself; E_POINTER for NULL.
  virtual HRESULT put_Properties(IPropertySet* properties) = 0;
  // The held set with a new reference.
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;
  // Holds the caller's set itself; E_POINTER for NULL.
  virtual HRESULT put_Info(IPropertySet* info) = 0;
  virtual HRESULT get_AuxText(BSTR* outText) = 0;
  virtual HRESULT put_AuxText(BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectExtensionType3>() {
  return IID_IServerObjectExtensionType3;
}
