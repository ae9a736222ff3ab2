// The portal tests' fixture: a portal administration bound to a connection of the local https
// test site, with "publisher" signed in to that site's portal and the user's token on the
// connection.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/PortalSignIn.h"
#include "portal/LHBServerObjectAdmin.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"
#include "support/PortalContentModule.h"
#include "support/TestCertificates.h"

namespace ltv::test {

// Gives each portal test its own local https site and a portal administration ready to send
// requests to it. SetUp fills the connection's properties, makes the requester from them, binds
// the administration to a connection holding both, and then signs the user in to the site's
// portal. Tests script answers through Content() and read what was sent through Requests(). The
// sign-in is shared by the whole process, so TearDown clears it.
inline constexpr const char* kPortalUser = "publisher";
inline constexpr const char* kUserToken = "user-token";

class PortalSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, m_properties.Put()), S_OK);
    SetText(u"adminUrl", m_site.Url(""));
    // The site's certificate is signed by the test authority, which the requester has to know in
    // order to accept it.
    SetText(u"LTV_CA_FILE", TestCertificates::Get().authority.certificate);
    SetText(u"externalToken", kUserToken);
    ASSERT_EQ(CreateRequester(m_properties.Get(), m_requester), S_OK);
    m_admin = CreateByClsid<ILHBServerObjectAdmin>(CLSID_LHBServerObjectAdmin);
    ASSERT_TRUE(m_admin);
    m_connection = MakeObject<BindingConnection>(m_requester.Get(), m_properties.Get());
    ASSERT_EQ(m_admin.TryAs<IRESTServerObjectAdminImpl2>()->BindConnection(m_connection.Get()),
              S_OK);
    SignIn(m_site.Url("/"));
  }
  void TearDown() override { platform::SetPortalSignIn({}); }

  // Returns void because ASSERT_EQ leaves the function it stands in without a value.
  void SetText(const char16_t* name, const std::string& value) {
    ASSERT_EQ(m_properties->SetProperty(Bstr(name).Get(),
                                        Variant::FromString(Bstr::FromUtf8(value).Get())),
              S_OK);
  }
  static void SignIn(const std::string& portalUrl) {
    platform::PortalSignInSettings settings;
    settings.connectedToPortal = true;
    settings.portalUrl = platform::Utf8ToUtf16(portalUrl);
    settings.signedInUser = platform::Utf8ToUtf16(kPortalUser);
    platform::SetPortalSignIn(settings);
  }
  PortalContentModule& Content() { return m_site.Module<PortalContentModule>(); }
  // Returns a copy taken at the time of the call. Its elements die with it, so keep
  // Requests().back() by value, not by reference.
  std::vector<RecordedRequest> Requests() const { return m_site.Server().Requests(); }
  LHBServerObjectAdmin& Admin() {
    return *static_cast<LHBServerObjectAdmin*>(static_cast<ILHBServerObjectAdmin*>(m_admin.Get()));
  }
  template <class I>
  ComPtr<I> As() {
    return m_admin.TryAs<I>();
  }
  void Unbind() { ASSERT_EQ(m_admin->UnbindConnection(), S_OK); }

  // Declared first, so it is built before and destroyed after the objects that talk to it. In the
  // same way m_admin, declared last, goes before m_connection, on which it holds no reference.
  LocalTestSite m_site{ServerTls::CaSigned, "/portal"};
  ComPtr<IPropertySet> m_properties;
  ComPtr<IRestRequester> m_requester;
  ComPtr<ILTVServerConnectionImpl2> m_connection;
  ComPtr<ILHBServerObjectAdmin> m_admin;
};

}  // namespace ltv::test
