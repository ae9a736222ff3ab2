// IServerObjectManager: a site's server object manager on the local network, as the connection
// lists the site's services through it.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumServerObjectConfigurationInfo;

inline constexpr IID IID_IServerObjectManager = {
    0x2283665F, 0xC61F, 0x4CFB, {0x80, 0xF0, 0xC4, 0xC5, 0xED, 0x75, 0x1C, 0x67}};
struct IServerObjectManager : IUnknown {
  using BaseInterface = IUnknown;
  // Reserved for the manager's own use; the library does not call them.
  virtual HRESULT ReservedSlot3() = 0;
  virtual HRESULT ReservedSlot4() = 0;
  // The site's service entries (a new enumerator the caller owns).
  virtual HRESULT GetConfigurationInfos(IEnumServerObjectConfigurationInfo** outInfos) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectManager>() {
  return IID_IServerObjectManager;
}
