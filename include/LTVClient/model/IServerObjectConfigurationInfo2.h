// IServerObjectConfigurationInfo2: the information sets of a service list entry.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfigurationInfo2 = {
    0x765EE3DB, 0x2A65, 0x41ED, {0x96, 0x19, 0x48, 0x2B, 0xBC, 0x48, 0x19, 0x2D}};
struct IServerObjectConfigurationInfo2 : IServerObjectConfigurationInfo {
  using BaseInterface = IServerObjectConfigurationInfo;
  // The held object with a new reference, or NULL.
  virtual HRESULT get_AuxObject(IUnknown** outObject) = 0;
  // The service's information set with a new reference, or NULL.
  virtual HRESULT get_Info(IUnknown** outInfo) = 0;
  // S_FALSE and NULL for a name not recorded; S_OK and the recorded set (NULL when recorded without
  // one); E_INVALIDARG for an empty name or a NULL out-pointer.
  virtual HRESULT GetExtensionInfo(BSTR typeName, IUnknown** outInfo) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfigurationInfo2>() {
  return IID_IServerObjectConfigurationInfo2;
}
