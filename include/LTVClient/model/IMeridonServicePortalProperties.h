// IMeridonServicePortalProperties: a service's portal properties.
#pragma once

#include "LTVClient/model/IMeridonPortalItemRefs.h"
#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer.
inline constexpr IID IID_IMeridonServicePortalProperties = {
    0x7334D52B, 0xEEA9, 0x44BB, {0xB4, 0xEC, 0x8C, 0x53, 0xC4, 0x0D, 0x0A, 0x21}};
struct IMeridonServicePortalProperties : IUnknown {
  using BaseInterface = IUnknown;
  // False for a new object.
  virtual HRESULT get_IsHosted(VARIANT_BOOL* outIsHosted) = 0;
  virtual HRESULT put_IsHosted(VARIANT_BOOL isHosted) = 0;
  // The collection itself with a new reference, or NULL; the setter holds the given
  // collection (NULL allowed).
  virtual HRESULT get_PortalItems(IMeridonPortalItemRefs** outPortalItems) = 0;
  virtual HRESULT put_PortalItems(IMeridonPortalItemRefs* portalItems) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServicePortalProperties>() {
  return IID_IMeridonServicePortalProperties;
}
