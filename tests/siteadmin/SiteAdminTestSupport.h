// The site administration tests' fixture: a local test site and an administration object bound
// to its admin URL through a connection that offers only what binding takes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpResults.h"
#include "support/AdminRootModule.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"
#include "support/ServiceAdminModule.h"

namespace ltv::test {

// A new administration object bound to `adminUrl` with a real request object; NULL when the
// bind fails. `caFile`, when given, is the authority an https site is checked against. With
// `outConnection` the admin keeps the connection, handed out there (it must outlive the admin).
inline ComPtr<IMeridonServerObjectAdmin> BoundSiteAdmin(const std::string& adminUrl,
                                                        const std::string& caFile = "",
                                                        ComPtr<IUnknown>* outConnection = nullptr) {
  ComPtr<IPropertySet> properties;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  const platform::String url(platform::Utf8ToUtf16(adminUrl));
  properties->SetProperty(Bstr(u"adminUrl").Get(), Variant::FromString(url.c_str()));
  if (!caFile.empty()) {
    properties->SetProperty(Bstr(u"LTV_CA_FILE").Get(),
                            Variant::FromString(platform::Utf8ToUtf16(caFile).c_str()));
  }
  ComPtr<IRestRequester> requester;
  EXPECT_EQ(CreateRequester(properties.Get(), requester), S_OK);
  ComPtr<IRESTServerObjectAdminImpl2> admin =
      CreateByClsid<IRESTServerObjectAdminImpl2>(CLSID_MeridonServerObjectAdmin);
  if (!admin) return nullptr;
  ComPtr<IUnknown> connection(MakeObject<BindingConnection>(requester.Get(), properties.Get()).Get());
  if (FAILED(admin->BindConnection(connection.Get()))) return nullptr;
  if (outConnection) {
    *outConnection = connection;
    return admin.TryAs<IMeridonServerObjectAdmin>();
  }
  // The connection goes away with this function; the admin keeps what it took.
  admin->ForgetConnection();
  return admin.TryAs<IMeridonServerObjectAdmin>();
}

class SiteAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    m_admin = BoundSiteAdmin(m_site.Url("/admin"));
    ASSERT_TRUE(m_admin);
    m_sixth = m_admin.TryAs<IServerObjectAdmin6>();
    m_site.ClearLog();
    SetErrorInfo(0, nullptr);
  }

  ServiceAdminModule& Services() { return m_site.Module<ServiceAdminModule>(); }
  std::vector<RecordedRequest> Requests() const {
    return const_cast<LocalTestSite&>(m_site).Server().Requests();
  }
  // The path below the site's admin URL.
  static std::string Admin(const std::string& path) { return "/admin" + path; }

  LocalTestSite m_site;
  ComPtr<IMeridonServerObjectAdmin> m_admin;
  ComPtr<IServerObjectAdmin6> m_sixth;
};

// The request's fields as "name=value" texts, in order.
inline std::vector<std::string> FieldsOf(const RecordedRequest& request) {
  std::vector<std::string> fields;
  for (const auto& [name, value] : request.fields) fields.push_back(name + "=" + value);
  return fields;
}

inline std::string Utf8(BSTR text) { return platform::Utf16ToUtf8(text ? text : u""); }

// Every string an enumerator hands out, in order.
inline std::vector<std::string> Drain(IEnumBSTR* strings) {
  std::vector<std::string> texts;
  Bstr text;
  while (strings && strings->Next(text.Put()) == S_OK) texts.push_back(Utf8(text.Get()));
  return texts;
}

// A new administration object bound to `site` while the site reports `version` ("10.1"), with
// the request log cleared after the bind.
inline ComPtr<IMeridonServerObjectAdmin> BoundSiteAdminAtVersion(LocalTestSite& site,
                                                                 const char* version) {
  site.Module<AdminRootModule>().SetRootAnswer(std::string(R"({"currentVersion":)") + version +
                                               "}");
  ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(site.Url("/admin"));
  site.ClearLog();
  return admin;
}

}  // namespace ltv::test
