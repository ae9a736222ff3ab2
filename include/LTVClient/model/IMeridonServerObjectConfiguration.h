// IMeridonServerObjectConfiguration: what only a Meridon site's service configuration holds; no
// setter checks or marks modified.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonServerObjectConfiguration = {
    0x43AC0456, 0x8549, 0x4893, {0xAC, 0xD5, 0x16, 0x69, 0xA8, 0x3B, 0x60, 0x80}};
struct IMeridonServerObjectConfiguration : IUnknown {
  using BaseInterface = IUnknown;
  // Holds the object itself (NULL accepted).
  virtual HRESULT put_PortalProperties(IUnknown* properties) = 0;
  // The held object with a new reference, or NULL.
  virtual HRESULT get_PortalProperties(IUnknown** outProperties) = 0;
  // Holds the object itself (NULL accepted).
  virtual HRESULT put_JsonProperties(IUnknown* properties) = 0;
  // The held object with a new reference, or NULL.
  virtual HRESULT get_JsonProperties(IUnknown** outProperties) = 0;
  // NULL stores the empty text.
  virtual HRESULT put_Provider(BSTR provider) = 0;
  virtual HRESULT get_Provider(BSTR* outProvider) = 0;
  // Holds the object itself (NULL accepted).
  virtual HRESULT put_FrameworkProperties(IUnknown* properties) = 0;
  // The held object with a new reference, or NULL.
  virtual HRESULT get_FrameworkProperties(IUnknown** outProperties) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerObjectConfiguration>() {
  return IID_IMeridonServerObjectConfiguration;
}
