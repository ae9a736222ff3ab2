// RestServiceList: list entries made from the kept texts of a REST listing.
#include "connection/RestServiceList.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "connection/RestServerInfo.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

HRESULT RestServiceList::Next(IServerObjectConfigurationInfo** outItem) {
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  if (m_cursor >= m_services.size()) return S_FALSE;
  const Service& service = m_services[m_cursor];
  ComPtr<IVDPServerObjectConfigurationInfo> entry;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPServerObjectConfigurationInfo, nullptr,
                                    kConnectionCreateContext,
                                    IidOf<IVDPServerObjectConfigurationInfo>(), entry.PutVoid()));
  const ComPtr<IServerObjectConfigurationInfoImpl> impl =
      entry.TryAs<IServerObjectConfigurationInfoImpl>();
  RETURN_HR_IF(E_FAIL, !impl);
  // The texts were checked when the listing was read: an entry holds them all.
  RETURN_IF_FAILED(entry->put_Name(service.name.Get()));
  RETURN_IF_FAILED(entry->put_TypeName(service.type.Get()));
  RETURN_IF_FAILED(impl->put_URL(service.url.Get()));
  ComPtr<IPropertySet> info;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, nullptr, kConnectionCreateContext,
                                    IidOf<IPropertySet>(), info.PutVoid()));
  RETURN_IF_FAILED(info->SetProperty(
      InlineBstr(u"WebCapabilities").Get(),
      Variant::FromString(service.capabilities.Get() ? service.capabilities.Get() : u"")));
  RETURN_IF_FAILED(entry->put_Info(info.Get()));
  RETURN_IF_FAILED(entry.As(outItem));
  ++m_cursor;
  return S_OK;
}

HRESULT RestServiceList::Reset() {
  m_cursor = 0;
  return S_OK;
}

HRESULT RestServiceList::Count(LONG* outCount) {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = static_cast<LONG>(m_services.size());
  return S_OK;
}

}  // namespace ltv
