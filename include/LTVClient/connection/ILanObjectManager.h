// ILanObjectManager: the object a site machine answers local-network activation with; it hands
// out the site's server object manager and administration object.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerObjectAdmin;
struct IServerObjectManager;

inline constexpr CLSID CLSID_LanObjectManager = {
    0x379376DB, 0xAEA6, 0x40D1, {0x94, 0x91, 0x93, 0x45, 0xE6, 0x1E, 0xF6, 0xBE}};

inline constexpr IID IID_ILanObjectManager = {
    0x425B0A5B, 0xBF1B, 0x4F0E, {0x9E, 0x75, 0x37, 0x32, 0x4A, 0x12, 0xE5, 0xF9}};
struct ILanObjectManager : IUnknown {
  using BaseInterface = IUnknown;
  // The site's server object manager, with a reference for the caller.
  virtual HRESULT get_ServerObjectManager(IServerObjectManager** outManager) = 0;
  // The site's administration object, with a reference for the caller.
  virtual HRESULT get_ServerObjectAdmin(IServerObjectAdmin** outAdmin) = 0;
};
template <>
constexpr const IID& IidOf<ILanObjectManager>() {
  return IID_ILanObjectManager;
}
