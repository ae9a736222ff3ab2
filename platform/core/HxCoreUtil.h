// HxCoreUtil: the server environment of a process that runs inside a server.
#pragma once

#include "platform/com/ComTypes.h"

struct IPropertySet;

inline constexpr IID IID_IServerEnvironment = {
    0x3D5B0E61, 0x7A2C, 0x4B8E, {0x9F, 0x41, 0x2C, 0x6E, 0x18, 0xB3, 0x57, 0xA0}};
// What a hosting server tells the code that runs inside it: its endpoints, an administrative
// account and the request being served, as texts in a property set.
struct IServerEnvironment : IUnknown {
  using BaseInterface = IUnknown;
  // The environment's entries (a reference for the caller); E_POINTER for NULL.
  virtual HRESULT GetProperties(IPropertySet** outProperties) = 0;
};
template <>
constexpr const IID& IidOf<IServerEnvironment>() {
  return IID_IServerEnvironment;
}

namespace ltv::platform {

class LTV_PLATFORM_API HxCoreUtil {
 public:
  // The environment of the hosting server (a reference for the caller), or NULL outside a
  // server process. S_OK either way; E_POINTER for NULL.
  static HRESULT GetServerEnvironment(IServerEnvironment** outEnvironment);
  // A hosting server (or a test) installs its environment for the whole process; NULL removes
  // it. The previous one is released.
  static void SetServerEnvironment(IServerEnvironment* environment);
};

}  // namespace ltv::platform
