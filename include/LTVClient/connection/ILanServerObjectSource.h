// ILanServerObjectSource: how a local-network proxy learns the service it stands for.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnectionImpl2;

inline constexpr IID IID_ILanServerObjectSource = {
    0xE3702D73, 0xFDA5, 0x4733, {0x95, 0xD9, 0x8B, 0x24, 0x63, 0xD0, 0x7B, 0x62}};
struct ILanServerObjectSource : IUnknown {
  using BaseInterface = IUnknown;
  // Sets the proxy up for the service `name` of `type`; `entryValue` is the 16-bit value of
  // the site's service entry, passed on unchanged; `xmlNamespace` that of the message version.
  virtual HRESULT Initialize(VARIANT_BOOL entryValue, BSTR name, BSTR type,
                             ILTVServerConnectionImpl2* connection, BSTR xmlNamespace) = 0;
};
template <>
constexpr const IID& IidOf<ILanServerObjectSource>() {
  return IID_ILanServerObjectSource;
}
