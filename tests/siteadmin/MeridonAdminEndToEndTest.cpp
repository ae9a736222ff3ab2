// The main road end to end, over HTTP and HTTPS: a host opens an administration connection to
// the local site through the factory, takes its administration object and creates a folder and
// a service, reads it, changes it, starts, stops, renames and deletes it, then the folder.
#include <string>
#include <vector>

#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "support/TestCertificates.h"
#include "SiteAdminTestSupport.h"

namespace ltv::test {
namespace {

void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  set->SetProperty(Bstr(name).Get(),
                   Variant::FromString(platform::Utf8ToUtf16(text).c_str()));
}

class MeridonEndToEnd : public ::testing::TestWithParam<ServerTls> {};

TEST_P(MeridonEndToEnd, CreateStartStopRenameAndDeleteAService) {
  RegisterLibraryClasses();
  LocalTestSite site(GetParam(), "/site");
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  site.SetAdminLogin("ann", "secret", "tok");
  ServiceAdminModule& services = site.Module<ServiceAdminModule>();

  ComPtr<IPropertySet> set;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  SetText(set.Get(), u"URL", site.Url("/admin"));
  SetText(set.Get(), u"USER", "ann");
  SetText(set.Get(), u"PASSWORD", "secret");
  SetText(set.Get(), u"LTV_CA_FILE", TestCertificates::Get().authority.certificate);
  set->SetProperty(Bstr(u"CONNECTIONMODE").Get(), Variant::FromInt32(1));
  set->SetProperty(Bstr(u"SERVERTYPE").Get(), Variant::FromInt32(1));
  if (GetParam() == ServerTls::None) {
    set->SetProperty(Bstr(u"ALLOWINSECURETOKENURL").Get(), Variant::FromBool(true));
  }
  ComPtr<ILTVServerConnectionFactory> factory =
      CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
  ASSERT_TRUE(factory);
  {
    ComPtr<ILTVServerConnection> connection;
    ASSERT_EQ(factory->Open(set.Get(), 0, connection.Put()), S_OK);
    ComPtr<IServerObjectAdmin> objectAdmin;
    ASSERT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(
                  objectAdmin.Put()),
              S_OK);
    ComPtr<IServerObjectAdmin6> admin = objectAdmin.TryAs<IServerObjectAdmin6>();
    ComPtr<IMeridonServerObjectAdmin> siteAdmin = objectAdmin.TryAs<IMeridonServerObjectAdmin>();
    ASSERT_TRUE(admin && siteAdmin);
    site.ClearLog();

    ASSERT_EQ(admin->CreateFolder(Bstr(u"Maps").Get()), S_OK);
    ComPtr<IServerObjectConfiguration> configuration;
    ASSERT_EQ(admin->CreateConfiguration(configuration.Put()), S_OK);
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
      EXPECT_EQ(request.path.rfind("/site/admin/services", 0), 0u);
      EXPECT_EQ(request.Header("Authorization"), "Bearer tok");
      EXPECT_EQ(request.secure, GetParam() != ServerTls::None);
    }
  }
  factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
}

INSTANTIATE_TEST_SUITE_P(Schemes, MeridonEndToEnd,
                         ::testing::Values(ServerTls::None, ServerTls::CaSigned),
                         [](const auto& info) {
                           return std::string(info.param == ServerTls::None ? "Http" : "Https");
                         });

}  // namespace
}  // namespace ltv::test
