// LHBAdminItemConfiguration: the service configuration kept with a hosted item, its initial cache.
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "frame/Result.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetItemServiceConfiguration(IServerObjectConfiguration*,
                                                          IServerObjectConfiguration**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetInitialCacheSettings(BSTR name, BSTR type,
                                                      ISVCInitialCache** outSettings) try {
  RETURN_HR_IF(E_FAIL, !m_context.Requester() || !outSettings);
  *outSettings = nullptr;
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(GetConfiguration(name, type, configuration.Put()));
  const ComPtr<ILHBServerObjectConfiguration> hosted =
      TryAs<ILHBServerObjectConfiguration>(configuration.Get());
  RETURN_HR_IF(E_FAIL, !hosted);
  Bstr itemId;
  hosted->get_ItemID(itemId.Put());
  RETURN_HR_IF(E_FAIL, itemId.Empty());
  // The settings are read from the first related item, whatever its type.
  Bstr relatedId;
  RETURN_HR_IF(E_FAIL, FAILED(ltv::FindRelatedServiceDefinition(m_context, itemId.Get(), relatedId,
                                                                nullptr)) ||
                           relatedId.Empty());
  hosted->put_ServiceDefinitionItemID(relatedId.Get());
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(portalUrl.ToString(),
                                  {.path = {u"sharing", u"content", u"items", relatedId.ToString(),
                                            u"info", u"initialcachesettings.json"}},
                                  answer));
  ComPtr<IServiceDefinitionIO> io;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_ServiceDefinitionIO, io.Put())) || !io);
  return io->ReadInitialCacheSettings(answer.Get(), outSettings);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
