// SVCInitialCache: the initial-cache settings of a service definition.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// The area to cache (an extent, or a feature class whose features give the extents), the
// cache method and the levels. The setters keep extent and feature class apart; the XML reader
// stores what the document holds.
class SVCInitialCache final
    : public ComObject<SVCInitialCache, ISVCInitialCache, detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCInitialCache;
  explicit SVCInitialCache(IUnknown* outer = nullptr);

  HRESULT get_Extent(VARIANT_BOOL* outIsFullExtent, IExtent** outExtent) override;
  HRESULT put_Extent(VARIANT_BOOL isFullExtent, IExtent* extent) override;
  HRESULT get_ExtentsSourceFeatureClass(BSTR* outValue) override {
    return detail::GetModelText(m_featureClass, outValue);
  }
  HRESULT put_ExtentsSourceFeatureClass(BSTR value) override;
  HRESULT get_InitialCacheInfos(ISVCInitialCacheInfos** outValue) override {
    return detail::GetModelObject(m_levels, outValue);
  }
  HRESULT put_InitialCacheInfos(ISVCInitialCacheInfos* value) override {
    return detail::PutModelObject(m_levels, value);
  }
  HRESULT get_CacheMethod(LONG* outValue) override {
    return detail::GetModelValue(m_cacheMethod, outValue);
  }
  HRESULT put_CacheMethod(LONG value) override {
    return detail::PutModelValue(m_cacheMethod, value);
  }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT CopyInto(SVCInitialCache& copy) const;

 private:
  ~SVCInitialCache() override = default;

  ComPtr<IExtent> m_extent;
  ComPtr<ISVCInitialCacheInfos> m_levels;
  LONG m_cacheMethod = 0;
  Bstr m_featureClass{u""};
  VARIANT_BOOL m_isFullExtent = VARIANT_FALSE;
};

}  // namespace ltv
