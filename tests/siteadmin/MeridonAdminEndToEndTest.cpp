// The main road end to end, over HTTP and HTTPS: a host opens an administration connection to
// the local site through the factory, takes its administration object and creates a folder and
// a service, reads it, changes it, starts, stops, renames and deletes it, then the folder.
#include <string>
#include <vector>

#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "SiteAdminTestSupport.h"
#include "platform/http/IRequestTimeout.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// Drives the public interfaces as a host program would and compares the outcome with the state
// held inside the local site. Open fills a property set, logs in and hands back a connection; the
// tests take the administration object from that connection and work through it. The whole suite
// runs once per ServerTls value, so the same steps must hold with and without encryption. Open
// uses fatal assertions, which only leave the function they stand in, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE before they touch the connection.
void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  set->SetProperty(Bstr(name).Get(),
                   Variant::FromString(platform::Utf8ToUtf16(text).c_str()));
}

class MeridonEndToEnd : public ::testing::TestWithParam<ServerTls> {
 protected:
  // An administration connection to `site` opened through a new factory, as ann; the site
  // then holds that login.
  void Open(LocalTestSite& site, ComPtr<ILTVServerConnection>& outConnection) {
    RegisterLibraryClasses();
    site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
    site.SetAdminLogin("ann", "secret", "tok");
    ComPtr<IPropertySet> set;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
    SetText(set.Get(), u"URL", site.Url("/admin"));
    SetText(set.Get(), u"USER", "ann");
    SetText(set.Get(), u"PASSWORD", "secret");
    SetText(set.Get(), u"LTV_CA_FILE", TestCertificates::Get().authority.certificate);
    set->SetProperty(Bstr(u"CONNECTIONMODE").Get(), Variant::FromInt32(1));
    set->SetProperty(Bstr(u"SERVERTYPE").Get(), Variant::FromInt32(1));
    // Over plain HTTP the token URL is insecure and is allowed explicitly. With TLS the property
    // stays unset, so the HTTPS run shows that opening works without it.
    if (GetParam() == ServerTls::None) {
      set->SetProperty(Bstr(u"ALLOWINSECURETOKENURL").Get(), Variant::FromBool(true));
    }
    m_factory = CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(m_factory);
    ASSERT_EQ(m_factory->Open(set.Get(), 0, outConnection.Put()), S_OK);
  }
  // m_factory is null when Open stopped before creating it. The test's site was a local variable
  // and is already gone here, so clearing the cache keeps a connection to it from being handed to
  // a later test.
  void TearDown() override {
    if (m_factory) m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  }

  ComPtr<ILTVServerConnectionFactory> m_factory;
};

TEST_P(MeridonEndToEnd, CreateStartStopRenameAndDeleteAService) {
  LocalTestSite site(GetParam(), "/site");
  ServiceAdminModule& services = site.Module<ServiceAdminModule>();
  {
    // The connection and the administration objects are released at the end of this block, while
    // the site still exists.
    ComPtr<ILTVServerConnection> connection;
    ASSERT_NO_FATAL_FAILURE(Open(site, connection));
    ComPtr<IServerObjectAdmin> objectAdmin;
    ASSERT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(
                  objectAdmin.Put()),
              S_OK);
    ComPtr<IServerObjectAdmin6> admin = objectAdmin.TryAs<IServerObjectAdmin6>();
    ComPtr<IMeridonServerObjectAdmin> siteAdmin = objectAdmin.TryAs<IMeridonServerObjectAdmin>();
    ASSERT_TRUE(admin && siteAdmin);
    // Drops whatever opening the connection logged, because the loop at the end requires each
    // logged path to begin with /site/admin/services.
    site.ClearLog();

    ASSERT_EQ(admin->CreateFolder(Bstr(u"Maps").Get()), S_OK);
    ComPtr<IServerObjectConfiguration> configuration;
    ASSERT_EQ(admin->CreateConfiguration(configuration.Put()), S_OK);
    // The folder is part of the configuration's name, while the site keeps the two apart:
    // "Maps/Roads" is looked up there as folder Maps, service Roads.
    configuration->put_Name(Bstr(u"Maps/Roads").Get());
    configuration->put_TypeName(Bstr(u"MapServer").Get());
    ASSERT_EQ(admin->AddConfiguration(configuration.Get()), S_OK);

    ComPtr<IServerObjectConfiguration> read;
    ASSERT_EQ(admin->GetConfiguration(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                      read.Put()),
              S_OK);
    read->put_Description(Bstr(u"Roads of the county").Get());
    ASSERT_EQ(admin->UpdateConfiguration(read.Get()), S_OK);
    EXPECT_EQ(services.FindService("Maps", "Roads", "MapServer")->json["description"],
              "Roads of the county");

    ASSERT_EQ(admin->StartConfiguration(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get()), S_OK);
    EXPECT_EQ(services.FindService("Maps", "Roads", "MapServer")->state, "STARTED");
    ASSERT_EQ(admin->StopConfiguration(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get()), S_OK);
    EXPECT_EQ(services.FindService("Maps", "Roads", "MapServer")->state, "STOPPED");

    // The new name is given without a folder and the service stays where it was: "Maps/Roads"
    // becomes "Maps/Streets", the name the delete below has to use.
    ASSERT_EQ(siteAdmin->RenameService(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                       Bstr(u"Streets").Get()),
              S_OK);
    EXPECT_TRUE(services.FindService("Maps", "Streets", "MapServer"));
    ASSERT_EQ(admin->DeleteConfiguration(Bstr(u"Maps/Streets").Get(), Bstr(u"MapServer").Get()),
              S_OK);
    EXPECT_TRUE(services.Services().empty());
    ASSERT_EQ(admin->DeleteFolder(Bstr(u"Maps").Get()), S_OK);
    EXPECT_TRUE(services.Folders().empty());

    // Every step went to the site's admin URL with the login's token.
    for (const RecordedRequest& request : site.Server().Requests()) {
      SCOPED_TRACE(request.path);
      // rfind with position 0 can match only at the very start, so a result of 0 makes this a
      // prefix test.
      EXPECT_EQ(request.path.rfind("/site/admin/services", 0), 0u);
      EXPECT_EQ(request.Header("Authorization"), "Bearer tok");
      EXPECT_EQ(request.secure, GetParam() != ServerTls::None);
    }
  }
}

// The call's own time-out is gone once it is over: the request object follows the connection's
// HTTPTIMEOUT again, as it did before the call.
TEST_P(MeridonEndToEnd, AnAdministrationCallLeavesTheTimeOutToTheConnectionsProperties) {
  LocalTestSite site(GetParam(), "/site");
  ComPtr<ILTVServerConnection> connection;
  ASSERT_NO_FATAL_FAILURE(Open(site, connection));
  ComPtr<ILTVServerConnectionImpl2> impl = connection.TryAs<ILTVServerConnectionImpl2>();
  ComPtr<IUnknown> requester;
  ComPtr<IPropertySet> working;
  // The request object and the working properties are fetched before the administration call and
  // used again after it, so the loop below sees what the call left behind in them.
  ASSERT_EQ(impl->get_Requester(requester.Put()), S_OK);
  ASSERT_EQ(impl->get_ConnectionProperties(working.Put()), S_OK);
  ComPtr<IRequestTimeout> timeout = TryAs<IRequestTimeout>(requester.Get());
  ASSERT_TRUE(timeout);
  ComPtr<IServerObjectAdmin> objectAdmin;
  ASSERT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(objectAdmin.Put()),
            S_OK);
  ComPtr<IServerObjectAdmin6> admin = objectAdmin.TryAs<IServerObjectAdmin6>();
  ASSERT_TRUE(admin);

  ASSERT_EQ(admin->CreateFolder(Bstr(u"Maps").Get()), S_OK);
  // Two different values are needed: a time-out left fixed by the call could equal one of them by
  // chance but not both. Each is written to the connection's properties and must be read back
  // through the request object with no further call between.
  for (const LONG seconds : {75, 20}) {
    SCOPED_TRACE(seconds);
    ASSERT_EQ(working->SetProperty(Bstr(u"HTTPTIMEOUT").Get(), Variant::FromInt32(seconds)), S_OK);
    LONG answered = 0;
    ASSERT_EQ(timeout->get_Timeout(&answered), S_OK);
    EXPECT_EQ(answered, seconds);
  }
}

// Each test appears twice, with Http or Https as the suffix of its name.
INSTANTIATE_TEST_SUITE_P(Schemes, MeridonEndToEnd,
                         ::testing::Values(ServerTls::None, ServerTls::CaSigned),
                         [](const auto& info) {
                           return std::string(info.param == ServerTls::None ? "Http" : "Https");
                         });

}  // namespace
}  // namespace ltv::test
