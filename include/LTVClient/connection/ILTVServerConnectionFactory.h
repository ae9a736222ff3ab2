// ILTVServerConnectionFactory: opens server connections from connection property sets.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnection;
struct IPropertySet;

inline constexpr IID IID_ILTVServerConnectionFactory = {
    0x6047C9FC, 0x2D91, 0x420A, {0xA5, 0xA2, 0xEB, 0x36, 0xB7, 0xE2, 0xFE, 0xA2}};
struct ILTVServerConnectionFactory : IUnknown {
  using BaseInterface = IUnknown;
  // Completes `properties` in place (remembered or prompted credentials, HTTPTIMEOUT,
  // MESSAGEFORMAT, a redirected or HTTPS URL, SSLVERIFYPEER, ALLOWINSECURETOKENURL), then
  // returns an equal connection this factory already holds or connects a new one; prompts are
  // modal over `parentWindow`. The caller owns the reference in *outConnection. E_POINTER for
  // NULL arguments; E_LTV_USER_CANCELLED when a prompt was cancelled; E_UNAUTHORIZED when
  // credentials are due and no user interface may be shown; otherwise the connect's failure.
  virtual HRESULT Open(IPropertySet* properties, LONG parentWindow,
                       ILTVServerConnection** outConnection) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactory>() {
  return IID_ILTVServerConnectionFactory;
}
