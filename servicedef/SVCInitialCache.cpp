// SVCInitialCache: the extent and feature-class setters, the XML form and copy.
#include "servicedef/SVCInitialCache.h"

namespace ltv {

// Keeps the area to cache, the cache method and a list of levels that exists from construction on.
// The two area setters work against each other: giving an extent clears the feature class, and
// giving a feature class drops the extent and its full-extent flag. Deserialize and CopyInto write
// the members directly and so bypass that exclusion.
SVCInitialCache::SVCInitialCache(IUnknown* outer)
    : ComObject(outer),
      m_levels(detail::CreateMember<ISVCInitialCacheInfos>(CLSID_SVCInitialCacheInfos)) {}

HRESULT SVCInitialCache::get_Extent(VARIANT_BOOL* outIsFullExtent, IExtent** outExtent) {
  // Both outputs are checked before either is written, so E_POINTER leaves the caller's variables
  // as they were.
  RETURN_HR_IF(E_POINTER, !outIsFullExtent || !outExtent);
  *outIsFullExtent = m_isFullExtent;
  return m_extent.CopyTo(outExtent);
}

HRESULT SVCInitialCache::put_Extent(VARIANT_BOOL isFullExtent, IExtent* extent) {
  // A NULL extent keeps the feature class. The clearing comes first, so if it fails the old extent
  // and flag still stand.
  if (extent) RETURN_IF_FAILED(detail::PutModelText(m_featureClass, nullptr));
  m_extent = ComPtr<IExtent>(extent);
  m_isFullExtent = isFullExtent;
  return S_OK;
}

HRESULT SVCInitialCache::put_ExtentsSourceFeatureClass(BSTR value) {
  // Empty text is refused, so this setter cannot clear the feature class; put_Extent with an
  // extent does.
  RETURN_HR_IF(E_FAIL, !value || SysStringLen(value) == 0);
  RETURN_IF_FAILED(detail::PutModelText(m_featureClass, value));
  m_extent.Reset();
  m_isFullExtent = VARIANT_FALSE;
  return S_OK;
}

HRESULT SVCInitialCache::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.OptionalObject(u"Extent", m_extent.Get());
  out.Text(u"ExtentsSourceFeatureClass", m_featureClass);
  out.Object(u"InitialCacheInfos", m_levels.Get());
  out.Integer(u"CacheMethod", m_cacheMethod);
  out.Flag(u"IsFullExtent", m_isFullExtent);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCInitialCache::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Object(u"Extent", m_extent));
  RETURN_IF_FAILED(in.Text(u"ExtentsSourceFeatureClass", m_featureClass));
  RETURN_IF_FAILED(in.Object(u"InitialCacheInfos", m_levels));
  RETURN_IF_FAILED(in.Integer(u"CacheMethod", m_cacheMethod));
  // A flag that cannot be read keeps its value; the settings are read all the same.
  in.Flag(u"IsFullExtent", m_isFullExtent);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCInitialCache::CopyInto(SVCInitialCache& copy) const {
  RETURN_IF_FAILED(detail::CopyMember(m_extent, copy.m_extent));
  // The doubled parentheses keep the comma between the template arguments from splitting the
  // macro's argument.
  RETURN_IF_FAILED((detail::CopyList<ISVCInitialCacheInfos, ISVCInitialCacheInfo>(
      CLSID_SVCInitialCacheInfos, m_levels.Get(), copy.m_levels)));
  copy.m_cacheMethod = m_cacheMethod;
  copy.m_featureClass = m_featureClass;
  copy.m_isFullExtent = m_isFullExtent;
  return S_OK;
}

}  // namespace ltv
