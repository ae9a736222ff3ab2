// MeridonServicePortalProperties: a service's portal properties.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServicePortalProperties.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of a service's portal properties; it stores and hands out what it is given.
class MeridonServicePortalProperties final
    : public ComObject<MeridonServicePortalProperties, IMeridonServicePortalProperties> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServicePortalProperties;

  explicit MeridonServicePortalProperties(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_IsHosted(VARIANT_BOOL* outIsHosted) override;
  HRESULT put_IsHosted(VARIANT_BOOL isHosted) override;
  HRESULT get_PortalItems(IMeridonPortalItemRefs** outPortalItems) override;
  HRESULT put_PortalItems(IMeridonPortalItemRefs* portalItems) override;

 private:
  ~MeridonServicePortalProperties() override = default;

  VARIANT_BOOL m_isHosted = VARIANT_FALSE;
  ComPtr<IMeridonPortalItemRefs> m_portalItems;
};

}  // namespace ltv
