// IServerHelper: the run state of a service, asked from inside a site's server process.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerHelper = {
    0x7BAAE10C, 0x1933, 0x45BE, {0xA7, 0x23, 0xE7, 0x1C, 0x9D, 0x6B, 0x69, 0x41}};
struct IServerHelper : IUnknown {
  using BaseInterface = IUnknown;
  // Opens the connection to the server the process runs in and hands out the status of the
  // service `name` of type `type` that its administration object answers. A NULL name or type
  // is taken from the hosting process's environment ("CfgName", "CfgType"): E_FAIL outside a
  // server process. The failures of opening, of the administration object and of the lookups
  // are returned unchanged.
  virtual HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                         IServerObjectConfigurationStatus** outStatus) = 0;  // 3
};
template <>
constexpr const IID& IidOf<IServerHelper>() {
  return IID_IServerHelper;
}
