// The fixture of the spatial data server administration tests: an administration object bound
// to the test site's spatial data server, over http or https, through a request object that
// notes the time-out of every send.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IRequestTimeout.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"
#include "support/SpatialDataAdminModule.h"
#include "support/TestCertificates.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv::test {

// Hands every request to the real request object and notes the time-out in force at each send.
class TimeoutNotingRequester final
    : public ComObject<TimeoutNotingRequester, IRestRequester, IRequestTimeout, IHttpSender> {
 public:
  explicit TimeoutNotingRequester(ComPtr<IRestRequester> inner)
      : m_inner(std::move(inner)), m_sender(m_inner.TryAs<IHttpSender>()) {}

  HRESULT Send(BSTR url, LONG read, IRequestParameterList* fields, IJsonObject** out) override {
    seen.push_back(m_timeout);
    return m_inner->Send(url, read, fields, out);
  }
  HRESULT SendRaw(BSTR url, LONG read, IRequestParameterList* fields, IUnknown** out) override {
    seen.push_back(m_timeout);
    return m_inner->SendRaw(url, read, fields, out);
  }
  HRESULT SendMultipart(BSTR, IPropertySetArray*, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT Send(IHttpRequest* request, LONG option, IHttpResponse** out) override {
    seen.push_back(m_timeout);
    return m_sender->Send(request, option, out);
  }
  HRESULT put_Timeout(LONG seconds) override {
    m_timeout = seconds;
    return S_OK;
  }
  HRESULT get_Timeout(LONG* outSeconds) override {
    *outSeconds = m_timeout;
    return S_OK;
  }

  std::vector<LONG> seen;
  static constexpr LONG kOwnTimeout = 45;

 private:
  ~TimeoutNotingRequester() override = default;
  ComPtr<IRestRequester> m_inner;
  ComPtr<IHttpSender> m_sender;
  LONG m_timeout = kOwnTimeout;
};

// A bound connection that also names a service's REST URL, as list entries ask for it:
// "<rest>/<name>/<type>".
class ServiceUrlConnection final : public ConnectionImplStub<ServiceUrlConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"ServiceUrlConnection";

  ServiceUrlConnection(IUnknown* requester, IPropertySet* properties, std::string restUrl)
      : m_requester(requester), m_properties(properties), m_restUrl(std::move(restUrl)) {}

  HRESULT get_Requester(IUnknown** outRequester) override { return m_requester.CopyTo(outRequester); }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }
  HRESULT GetServiceUrl(LONG, BSTR name, BSTR type, BSTR, BSTR* outUrl) override {
    const std::string url = m_restUrl + "/" + Bstr(name).ToUtf8() + "/" +
                            Bstr(type).ToUtf8();
    *outUrl = Bstr::FromUtf8(url).Detach();
    return S_OK;
  }

 private:
  ~ServiceUrlConnection() override = default;
  ComPtr<IUnknown> m_requester;
  ComPtr<IPropertySet> m_properties;
  std::string m_restUrl;
};

using Kind = SpatialDataAdminModule::Kind;

// An administration object bound to `server`'s "/vdp/admin", for the answers the test site does
// not give; the server information the bind reads is `root`.
inline ComPtr<IVDPServerObjectAdmin> BindToServer(
    LocalHttpServer& server, const char* root = R"({"currentVersion":11.1})") {
  RegisterLibraryClasses();
  server.Answer("/vdp/admin", 200, root);
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  const Bstr url = Bstr::FromUtf8(server.Url("/vdp/admin"));
  EXPECT_EQ(set->SetProperty(Bstr(u"adminUrl").Get(), Variant::FromString(url.Get())), S_OK);
  ComPtr<IRestRequester> requester;
  EXPECT_EQ(CreateRequester(set.Get(), requester), S_OK);
  ComPtr<IRESTServerObjectAdminImpl> admin =
      CreateByClsid<IRESTServerObjectAdminImpl>(CLSID_VDPServerObjectAdmin);
  EXPECT_EQ(admin->BindConnection(MakeObject<BindingConnection>(requester.Get(), set.Get()).Get()),
            S_OK);
  return admin.TryAs<IVDPServerObjectAdmin>();
}

class VDPAdminSiteTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }

  // The https site, made on first use.
  LocalTestSite& SecureSite() {
    if (!m_secure) m_secure = std::make_unique<LocalTestSite>(ServerTls::CaSigned);
    return *m_secure;
  }
  static SpatialDataAdminModule& Server(LocalTestSite& site) {
    return site.Module<SpatialDataAdminModule>();
  }

  // An administration object bound to the spatial data server of `site` ("<site>/vdp/admin/")
  // as a server of `kind`; the site's log is cleared after the bind.
  ComPtr<IVDPServerObjectAdmin> Bind(LocalTestSite& site, Kind kind) {
    Server(site).SetKind(kind);
    ComPtr<IPropertySet> set;
    EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
    SetText(set.Get(), u"adminUrl", site.Url("/vdp/admin/"));
    SetText(set.Get(), u"LTV_CA_FILE", TestCertificates::Get().authority.certificate);
    ComPtr<IRestRequester> requester;
    EXPECT_EQ(CreateRequester(set.Get(), requester), S_OK);
    m_requester = MakeObject<TimeoutNotingRequester>(requester);
    m_connection =
        MakeObject<ServiceUrlConnection>(m_requester.Get(), set.Get(), site.Url("/vdp/rest/services"));
    ComPtr<IRESTServerObjectAdminImpl> admin =
        CreateByClsid<IRESTServerObjectAdminImpl>(CLSID_VDPServerObjectAdmin);
    EXPECT_EQ(admin->BindConnection(m_connection.Get()), S_OK);
    site.ClearLog();
    Noted().seen.clear();
    return admin.TryAs<IVDPServerObjectAdmin>();
  }
  TimeoutNotingRequester& Noted() {
    return *static_cast<TimeoutNotingRequester*>(m_requester.Get());
  }
  static VDPRestAdminContext& ContextOf(IVDPServerObjectAdmin* admin) {
    return static_cast<VDPServerObjectAdmin*>(admin)->Context();
  }
  // The request object's own time-out, as the calls left it.
  LONG TimeoutAfter() {
    LONG seconds = 0;
    Noted().get_Timeout(&seconds);
    return seconds;
  }

  static void SetText(IPropertySet* set, const char16_t* key, const std::string& text) {
    const Bstr value = Bstr::FromUtf8(text);
    EXPECT_EQ(set->SetProperty(Bstr(key).Get(), Variant::FromString(value.Get())), S_OK);
  }

  LocalTestSite m_site;  // plain http

 private:
  std::unique_ptr<LocalTestSite> m_secure;
  ComPtr<IRestRequester> m_requester;
  ComPtr<ILTVServerConnectionImpl2> m_connection;
};

}  // namespace ltv::test
