// The portal tests' fixture with a hosting server beside the portal: a second local https test
// site that the portal lists among its servers, and a connection that names its services' admin
// URLs there.
#pragma once

#include <string>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalItemsModule.h"

namespace ltv::test {

// Binds like BindingConnection and gives "<hosting>/lintra/admin/services/<name>.<type>" as a
// service's admin URL (kind 2); `failure` instead when set.
class HostingConnection final : public ConnectionImplStub<HostingConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"HostingConnection";

  HostingConnection(IUnknown* requester, IPropertySet* properties, std::string adminBase)
      : m_requester(requester), m_properties(properties), m_adminBase(std::move(adminBase)) {}

  HRESULT get_Requester(IUnknown** outRequester) override {
    return m_requester.CopyTo(outRequester);
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }
  HRESULT GetServiceUrl(LONG kind, BSTR name, BSTR type, BSTR, BSTR* outUrl) override {
    ++asked;
    if (FAILED(failure)) return failure;
    if (kind != 2) return E_INVALIDARG;
    *outUrl = Bstr::FromUtf8(m_adminBase + "/" + Bstr(name).ToUtf8() + "." + Bstr(type).ToUtf8())
                  .Detach();
    return S_OK;
  }

  int asked = 0;
  HRESULT failure = S_OK;

 private:
  ~HostingConnection() override = default;
  ComPtr<IUnknown> m_requester;
  ComPtr<IPropertySet> m_properties;
  std::string m_adminBase;
};

class HostingSiteTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    m_hostingBinding = MakeObject<HostingConnection>(m_requester.Get(), m_properties.Get(),
                                                     m_hosting.Url("/lintra/admin/services"));
    m_hostingConnection = static_cast<HostingConnection*>(m_hostingBinding.Get());
    ASSERT_EQ(As<IRESTServerObjectAdminImpl2>()->BindConnection(m_hostingBinding.Get()), S_OK);
    Content().SetServersAnswer(JsonDump(
        {{"servers",
          {{{"url", m_hosting.Url("/lintra")}, {"adminUrl", m_hosting.Url("/lintra")}}}}}));
  }

  PortalItemsModule& Hosting() { return m_hosting.Module<PortalItemsModule>(); }
  std::vector<RecordedRequest> HostingRequests() const { return m_hosting.Server().Requests(); }
  // The REST URL of the hosted service Hosted/<name> of type `type` on the hosting server.
  std::string ServiceUrl(const std::string& name = "Roads", const std::string& type = "MapServer") {
    return m_hosting.Url("/lintra/rest/services/Hosted/" + name + "/" + type);
  }
  // A hosted service configuration with that name, type name and URL.
  static ComPtr<IServerObjectConfiguration> Configuration(const std::string& name,
                                                          const std::string& type,
                                                          const std::string& url) {
    ComPtr<IServerObjectConfiguration> configuration;
    EXPECT_EQ(BqCreateInstance(CLSID_LHBServerObjectConfiguration, configuration.Put()), S_OK);
    if (!name.empty()) configuration->put_Name(Bstr::FromUtf8(name).Get());
    if (!type.empty()) configuration->put_TypeName(Bstr::FromUtf8(type).Get());
    TryAs<ILHBServerObjectConfiguration>(configuration.Get())
        ->put_ServiceURL(Bstr::FromUtf8(url).Get());
    return configuration;
  }
  ComPtr<IServerObjectConfiguration> Roads() {
    return Configuration("Roads", "MapServer", ServiceUrl());
  }

  LocalTestSite m_hosting{ServerTls::CaSigned, "/hosting"};
  ComPtr<ILTVServerConnectionImpl2> m_hostingBinding;
  HostingConnection* m_hostingConnection = nullptr;  // m_hostingBinding
};

}  // namespace ltv::test
