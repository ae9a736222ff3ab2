// LTVServerConnection's internet connect against the local test site: the URL rules, the SOAP
// catalog probe, the token-service checks, federation, and Open of every road through the
// factory with its credential, proxy and certificate rounds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ConnectionTestSupport.h"
#include "ProxyClassSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/connection/ILHBPortalConnection.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServerObjectProxy.h"
#include "LTVClient/connection/IServerObjectProxyInit.h"
#include "LTVClient/connection/IServerObjectProxyType.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/frame/INamedObject.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "connection/UserInterfaceGate.h"
#include "frame/ComObject.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/PortalSignIn.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/ScriptedDialogDriver.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalProxy.h"
#include "support/LocalTestSite.h"
#include "support/TempRegistry.h"
#include "support/TestServerEnvironment.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

using platform::String;

// The test site works with std::string in UTF-8 and the property sets with UTF-16, so every
// address or file path that goes from a site into a property passes through here first.
String U16(const std::string& text) { return String::FromUtf8(text); }

// An absent property and one that holds something other than a string both come back as an empty
// String. A comparison with expected text therefore fails for either, but an empty result can't
// tell the two apart; use HasProperty where the difference matters.
String TextOf(IPropertySet* set, const char16_t* name) {
  Variant value;
  if (!HasProperty(set, name, &value) || value.vt != VT_BSTR) return String();
  return String(value.bstrVal);
}

// The path is converted on the first call and kept for the life of the process, so callers may
// hold on to the reference or to its c_str().
const String& CaFile() {
  static const String s_file = U16(TestCertificates::Get().authority.certificate);
  return s_file;
}

// Requests of the site, by path, in order.
std::vector<std::string> PathsOf(const LocalTestSite& site) {
  std::vector<std::string> paths;
  // The cast is there just to call Server() on a const site. The loop reads the recorded paths and
  // changes nothing.
  for (const RecordedRequest& request : const_cast<LocalTestSite&>(site).Server().Requests()) {
    paths.push_back(request.path);
  }
  return paths;
}

// Looks for the password as a parsed form field and as raw text in the query and the body, and
// counts an Authorization header whatever it contains. The raw search matches substrings, so pick
// a password that can't occur by chance in an ordinary request.
bool AnyRequestCarriesCredentials(LocalTestSite& site, const std::string& password) {
  for (const RecordedRequest& request : site.Server().Requests()) {
    if (request.Field("password") == password || request.query.find(password) != std::string::npos ||
        request.body.find(password) != std::string::npos || request.HasHeader("Authorization")) {
      return true;
    }
  }
  return false;
}

// Base of the tests that drive one connection object directly, without the factory. A test builds
// a property set, passes it to Connection(), calls Connect() or an inner step through Inside(),
// and then reads the outcome from Working(). No dialogs are scripted at this level.
class InternetConnectTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }

  // Checks with EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns
  // void. If creation fails, the next line works on an empty pointer, so look at the first
  // reported failure.
  static ComPtr<ILTVServerConnection4> Connection(IPropertySet* set) {
    ComPtr<ILTVServerConnection4> connection;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
    EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set), S_OK);
    return connection;
  }
  // The downcast holds because Connection() creates CLSID_LTVServerConnection, whose class this
  // is. The pointer carries no reference of its own and is valid only as long as the caller's
  // ComPtr keeps the connection.
  static LTVServerConnection* Inside(const ComPtr<ILTVServerConnection4>& connection) {
    return static_cast<LTVServerConnection*>(connection.Get());
  }
  // This is the set the connection works with, where it leaves its derived URLs and what it
  // learned from the server. A test may also write to it between two steps to steer the later one,
  // as the public-key test does with RsaUrl.
  static ComPtr<IPropertySet> Working(const ComPtr<ILTVServerConnection4>& connection) {
    ComPtr<IPropertySet> working;
    connection.TryAs<ILTVServerConnectionImpl>()->get_ConnectionProperties(working.Put());
    return working;
  }
  static HRESULT Connect(const ComPtr<ILTVServerConnection4>& connection) {
    return connection.TryAs<ILTVServerConnectionImpl>()->Connect(0);
  }
  // The value starts as VARIANT_FALSE, so a getter that fails without writing reads as "no SOAP"
  // and not as a random value. IsConnected below follows the same pattern.
  static bool SupportsSoap(const ComPtr<ILTVServerConnection4>& connection) {
    VARIANT_BOOL supports = VARIANT_FALSE;
    connection.TryAs<ILTVServerConnectionImpl2>()->get_SupportsSoap(&supports);
    return supports == VARIANT_TRUE;
  }
  static bool IsConnected(const ComPtr<ILTVServerConnection4>& connection) {
    VARIANT_BOOL connected = VARIANT_FALSE;
    connection.TryAs<ILTVServerConnectionImpl>()->get_IsConnected(&connected);
    return connected == VARIANT_TRUE;
  }
};

// ---- URL rules ----------------------------------------------------------------------------------

TEST_F(InternetConnectTest, SiteRootsOfTheUrlEndings) {
  struct Case {
    const char16_t* url;
    HRESULT expected;
    const char16_t* root;  // or the error text
  };
  const Case cases[] = {
      {u"  http://h:1/site/admin/ ", S_OK, u"http://h:1/site"},
      {u"http://h/site/rest/services", S_OK, u"http://h/site"},
      {u"http://h/site/services//", S_OK, u"http://h/site"},
      {u"http://h/site/REST", S_OK, u"http://h/site"},
      {u"http://h/services/rest", S_OK, u"http://h/services"},
      {u"http://h/site", E_INVALIDARG, u"Invalid URL."},
      {u"   ", E_INVALIDARG, u"Invalid (empty) URL."},
  };
  // NormalizeServerUrl takes the URL as an argument, so one connection serves all the cases and
  // the URL in this set plays no part in the results.
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://h/site/admin")}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.url));
    String url(c.url);
    Bstr root;
    ASSERT_EQ(Inside(connection)->NormalizeServerUrl(url, root.Put()), c.expected);
    if (SUCCEEDED(c.expected)) {
      EXPECT_EQ(root.View(), std::u16string_view(c.root));
    } else {
      // The text comes from the error object of the thread, so it has to be read before another
      // call on this thread can replace it.
      EXPECT_EQ(TakeThreadError().description, c.root);
    }
  }
}

TEST_F(InternetConnectTest, SiteUrlsAreDerivedFromTheRootAndTheUrlKeepsItsSlash) {
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"https://h:7443/site/admin/")}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  ComPtr<IPropertySet> working = Working(connection);
  // Deriving the addresses needs no server, which is why a host that doesn't exist will do here.
  ASSERT_EQ(Inside(connection)->BuildServerUrls(working.Get()), S_OK);
  EXPECT_EQ(TextOf(working.Get(), u"SoapUrl"), u"https://h:7443/site/services");
  EXPECT_EQ(TextOf(working.Get(), u"RestUrl"), u"https://h:7443/site/rest");
  EXPECT_EQ(TextOf(working.Get(), u"AdminURL"), u"https://h:7443/site/admin");
  EXPECT_EQ(TextOf(working.Get(), u"AdminTokenUrl"), u"https://h:7443/site/admin/generateToken");
  EXPECT_EQ(TextOf(working.Get(), u"RsaUrl"), u"https://h:7443/site/admin/publicKey");
  EXPECT_EQ(TextOf(working.Get(), u"URL"), u"https://h:7443/site/admin/");
}

// A plain TEST without the fixture: these helpers are free functions that work on text, so no
// library classes have to be registered.
TEST(InternetConnectUrls, SpatialDataServerRestAndHostedPortalRules) {
  EXPECT_EQ(detail::MakeVdpAdminUrl(u"http://h/vdp/admin"), u"http://h/vdp/admin");
  EXPECT_EQ(detail::MakeVdpAdminUrl(u"http://h/vdp/admin/"), u"http://h/vdp/admin/");
  EXPECT_EQ(detail::MakeVdpAdminUrl(u"http://h/vdp/"), u"http://h/vdp/admin");
  EXPECT_EQ(detail::MakeVdpAdminUrl(u"http://h/vdp"), u"http://h/vdp/admin");
  String head, tail;
  detail::SplitLastUrlSegment(u"http://h/vdp/", head, tail);
  EXPECT_EQ(head, u"http://h");
  EXPECT_EQ(tail, u"vdp");
  // The segment has to match as a whole, in any letter case. "REST" counts, but "restful" does
  // not, although it starts with the same letters.
  EXPECT_TRUE(detail::UrlHasRestSegment(u"http://h/site/REST/services"));
  EXPECT_FALSE(detail::UrlHasRestSegment(u"http://h/restful/services"));
  // The hosted portal is told by its host, not by a text somewhere in the URL.
  EXPECT_TRUE(detail::IsHostedPortalUrl(u"https://services1.lintrahub.com/x/rest/services"));
  // Letter case and an explicit port make no difference to the host comparison.
  EXPECT_TRUE(detail::IsHostedPortalUrl(u"https://LINTRAHUB.com:443/rest"));
  EXPECT_FALSE(detail::IsHostedPortalUrl(u"https://evil.example/lintrahub.com/rest/services"));
  // The host ends with the same letters as the portal's domain but without a dot before them. It
  // is a different domain, so a plain comparison of endings would accept too much.
  EXPECT_FALSE(detail::IsHostedPortalUrl(u"https://notlintrahub.com/rest/services"));
}

// ---- The catalog probe of a consumer connection ---------------------------------------------

TEST_F(InternetConnectTest, ConsumerOfASiteKeepsTheCatalogAndLearnsTheSite) {
  LocalTestSite site(ServerTls::None, "/site");
  // Names under .invalid never resolve, so a Connect that had to reach this token service could
  // not succeed. The address is only recorded, and it gains a slash at its end on the way.
  site.SetTokenServiceUrl(std::string("https://tokens.invalid/t"));
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(U16(site.Url("/rest/services")).c_str())},
                      {u"MESSAGEFORMAT", Int(1)}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  ASSERT_EQ(Connect(connection), S_OK);
  ComPtr<IPropertySet> working = Working(connection);
  EXPECT_TRUE(IsConnected(connection));
  // The catalog answered and SoapUrl is known, yet a URL that came in with a REST path leaves the
  // connection marked as one without SOAP.
  EXPECT_FALSE(SupportsSoap(connection));
  EXPECT_EQ(TextOf(working.Get(), u"SoapUrl"), U16(site.Url("/services")));
  EXPECT_EQ(TextOf(working.Get(), u"TOKENSERVICEURL"), u"https://tokens.invalid/t/");
  Variant value;
  ASSERT_TRUE(HasProperty(working.Get(), u"SupportsRSA", &value));
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  ASSERT_TRUE(HasProperty(working.Get(), u"restVersion", &value));
  EXPECT_EQ(value.dblVal, 11.1);
  ASSERT_TRUE(HasProperty(working.Get(), u"MESSAGEFORMAT", &value));
  EXPECT_EQ(value.lVal, 1);  // "either" keeps the caller's format
  ASSERT_TRUE(HasProperty(working.Get(), u"HandshakeFinished", &value));
  EXPECT_EQ(value.boolVal, VARIANT_TRUE);
  // No CONNECTIONMODE was given, so this is a consumer connection. It has no administration object
  // to hand out, and asking for one is refused even though the connection stands.
  ComPtr<IServerObjectAdmin> admin;
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put()),
            E_ACCESSDENIED);
  ComPtr<IName> name;
  connection->get_NameObject(name.Put());
  EXPECT_TRUE(name);
  // A second Connect sends nothing.
  site.ClearLog();
  EXPECT_EQ(Connect(connection), S_OK);
  EXPECT_TRUE(site.Server().Requests().empty());
}

TEST_F(InternetConnectTest, RefusedCatalogTakesTheRestOnlyRoadOnlyWithARestSegment) {
  // All three statuses have to be treated alike: the site refuses the catalog, hides it or doesn't
  // take the method. The URL then decides what happens next.
  for (const int status : {403, 404, 405}) {
    SCOPED_TRACE(status);
    LocalTestSite site(ServerTls::None, "/site");
    site.SetCatalogAbsent(status);
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(U16(site.Url("/rest/services")).c_str())}});
    ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
    ASSERT_EQ(Connect(connection), S_OK);
    ComPtr<IPropertySet> working = Working(connection);
    // The REST address is the caller's whole URL here and not one derived from a site root.
    // Connect reports S_OK although IsConnected stays false and no HandshakeFinished is left
    // behind, so on this road S_OK must not be read as a finished handshake.
    EXPECT_EQ(TextOf(working.Get(), u"restUrl"), U16(site.Url("/rest/services")));
    EXPECT_EQ(Inside(connection)->Type(), 2);
    EXPECT_FALSE(SupportsSoap(connection));
    EXPECT_FALSE(IsConnected(connection));
    EXPECT_FALSE(HasProperty(working.Get(), u"HandshakeFinished"));

    // The site and the status stay the same and only the URL differs. Without a REST segment there
    // is no other road to take, so the refusal becomes an error, and SOAP support is not given up.
    ComPtr<IPropertySet> plain = MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())}});
    ComPtr<ILTVServerConnection4> other = Connection(plain.Get());
    EXPECT_EQ(Connect(other), E_INVALIDARG);
    EXPECT_NE(TakeThreadError().description.find(u"No site answers at"), std::u16string::npos);
    EXPECT_TRUE(SupportsSoap(other));
  }
}

TEST_F(InternetConnectTest, AWrongSitePathOnTheRightHostSaysWhereNoSiteAnswers) {
  LocalTestSite site(ServerTls::None, "/site");
  std::string url = site.Url("/admin");
  // Swaps the six characters "/site/" for "/other/", so an address ending in "/site/admin" ends in
  // "/other/admin". Host and port still belong to a running server, which tells this case apart
  // from one where nothing listens.
  url.replace(url.find("/site/"), 6, "/other/");
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(url).c_str())}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  EXPECT_EQ(Connect(connection), E_INVALIDARG);
  const std::u16string text = TakeThreadError().description;
  // The message has to quote the URL as the caller gave it, and not the catalog address derived
  // from it, so that users recognise what they typed.
  EXPECT_NE(text.find(u"No site answers at \"" + U16(url) + u"\""), std::u16string::npos)
      << platform::Utf16ToUtf8(text);
}

TEST_F(InternetConnectTest, ACatalogThatIsNotXmlIsAClassicServer) {
  LocalTestSite site(ServerTls::None, "/site");
  // The catalog request is answered, but the body can't be parsed as XML. That is read as a sign
  // of the server's kind and not as a failure, so Connect still succeeds.
  site.SetCatalogAnswersNonXml(true);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  ASSERT_EQ(Connect(connection), S_OK);
  ComPtr<IPropertySet> working = Working(connection);
  EXPECT_EQ(TextOf(working.Get(), u"SoapURL"), U16(site.Url("/services")));
  // The REST address is derived from the SOAP one although the server told nothing about it:
  // ".../site/services" gives ".../site/rest/services".
  EXPECT_EQ(TextOf(working.Get(), u"RestURL"), U16(site.Url("/rest/services")));
  Variant value;
  ASSERT_TRUE(HasProperty(working.Get(), u"SERVERTYPE", &value));
  EXPECT_EQ(value.lVal, 0);
  EXPECT_EQ(Inside(connection)->MessageVersion(), 1);
  // A classic server is not asked for a site's public key. A request here would mean that the site
  // checks ran on after the catalog had already settled the kind of server.
  EXPECT_TRUE(site.Server().RequestsTo("/site/admin/publicKey").empty());
}

TEST_F(InternetConnectTest, CatalogFormatsAndTheOwningPortalsTokenService) {
  struct Case {
    const char* formats;
    // An empty optional leaves MESSAGEFORMAT out of the set altogether, which is a different input
    // from any number.
    std::optional<LONG> callers;
    LONG expected;
  };
  // A catalog that offers one format wins over the caller: "Bin" turns 1 into 2 and "Soap" turns 2
  // into 1. Where it offers both, the caller's 1 is kept, while a missing value or one that is no
  // known format, such as 7, ends as 2.
  const Case cases[] = {
      {"quorServiceCatalogMessageFormatBin", 1, 2},
      {"quorServiceCatalogMessageFormatSoap", 2, 1},
      {"quorServiceCatalogMessageFormatSoapOrBin", 1, 1},
      {"quorServiceCatalogMessageFormatSoapOrBin", 7, 2},
      {"quorServiceCatalogMessageFormatSoapOrBin", std::nullopt, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formats);
    LocalTestSite site(ServerTls::None, "/site");
    site.SetMessageFormats(c.formats);
    // The site names two places for tokens: its own service and, through owningSystemUrl, a
    // portal. The portal has to win, so the expected address is the owning URL with
    // "/sharing/generateToken/" added, and site.invalid doesn't appear in the result.
    site.SetInfo(R"({"currentVersion":11.1,"owningSystemUrl":"https://portal.invalid/p"})");
    site.SetTokenServiceUrl(std::string("https://site.invalid/tokens"));
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())}});
    if (c.callers) SetProperty(set.Get(), u"MESSAGEFORMAT", Int(*c.callers));
    ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
    ASSERT_EQ(Connect(connection), S_OK);
    ComPtr<IPropertySet> working = Working(connection);
    Variant format;
    ASSERT_TRUE(HasProperty(working.Get(), u"MESSAGEFORMAT", &format));
    EXPECT_EQ(format.lVal, c.expected);
    EXPECT_EQ(TextOf(working.Get(), u"owningSystemUrl"), u"https://portal.invalid/p");
    EXPECT_EQ(TextOf(working.Get(), u"TOKENSERVICEURL"),
              u"https://portal.invalid/p/sharing/generateToken/");
    // The catalog itself always speaks SOAP.
    for (const CatalogCall& call : site.CatalogCalls()) EXPECT_TRUE(call.hasSoapAction);
  }
}

// ---- Token-service security -----------------------------------------------------------------

ComPtr<IPropertySet> SiteAdminSet(const LocalTestSite& site, std::initializer_list<Property> more) {
  ComPtr<IPropertySet> set = MakeProperties(more);
  // Written after the properties from `more`, so the four values below replace any of the same
  // name that a test passes in. To vary one of them, set it on the returned set.
  SetProperty(set.Get(), u"URL", Text(U16(site.Url("/admin")).c_str()));
  SetProperty(set.Get(), u"CONNECTIONMODE", Int(1));
  SetProperty(set.Get(), u"SERVERTYPE", Int(1));
  SetProperty(set.Get(), u"LTV_CA_FILE", Text(CaFile().c_str()));
  return set;
}

TEST_F(InternetConnectTest, TokenServiceChecksComeBeforeAnyRequest) {
  // allowGiven keeps "the caller said no" apart from "the caller said nothing", since the latter
  // leaves ALLOWINSECURETOKENURL out of the set.
  struct Case {
    ServerTls tls;
    bool allowGiven;
    bool allow;
    HRESULT expected;
  };
  const Case cases[] = {
      // Refused by the caller, over either scheme.
      {ServerTls::CaSigned, true, false, E_LTV_INSECURE_TOKENSERVICE_URL},
      {ServerTls::None, true, false, E_LTV_INSECURE_TOKENSERVICE_URL},
      // A plain http token service is never taken on the site's word or its public key.
      {ServerTls::None, false, false, E_LTV_INSECURE_TOKENSERVICE_URL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tls));
    LocalTestSite site(c.tls, "/site");
    ComPtr<IPropertySet> set = SiteAdminSet(site, {{u"USER", Text(u"ann")}});
    // An explicit false refuses even the https site in the first case. The value is thus more than
    // a permission for plain http: false and absent lead to different results when the scheme is
    // https.
    if (c.allowGiven) SetProperty(set.Get(), u"ALLOWINSECURETOKENURL", Bool(c.allow));
    ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
    EXPECT_EQ(Connect(connection), c.expected);
    EXPECT_EQ(TakeThreadError().description, u"Insecure (non-https) Token Service URL.");
    // An empty log shows that the refusal was decided from the properties alone, before the user
    // name or anything else could go over the wire.
    EXPECT_TRUE(site.Server().Requests().empty());
    EXPECT_TRUE(SupportsSoap(connection));
  }
}

TEST_F(InternetConnectTest, PublicKeyAnswersDecideBeforeTheTokenService) {
  LocalTestSite site(ServerTls::CaSigned, "/site");
  // An answer without a modulus is no key.
  site.SetPublicKeyAnswer(R"({"publicKey":"AQAB"})");
  // The temporary set lives until the end of the full expression, so the raw pointer is valid for
  // the whole call to Connection().
  ComPtr<ILTVServerConnection4> connection = Connection(SiteAdminSet(site, {}).Get());
  EXPECT_EQ(Connect(connection), E_UNEXPECTED);
  EXPECT_FALSE(IsConnected(connection));
  // The probe asks for the JSON form and nothing else.
  const auto probes = site.Server().RequestsTo("/site/admin/publicKey");
  // ASSERT, because the lines below index into the list and must not run when it is empty.
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].method, "GET");
  EXPECT_EQ(probes[0].query, "f=json");
  EXPECT_TRUE(probes[0].body.empty());
  ComPtr<IUnknown> requester;
  connection.TryAs<ILTVServerConnectionImpl2>()->get_Requester(requester.Put());
  // A connect that failed must not leave a request object behind, or callers could go on sending
  // through a connection that was never accepted.
  EXPECT_FALSE(requester);

  // A redirected probe: the factory looks for the redirection, so SOAP stays supported.
  LocalTestSite moved(ServerTls::CaSigned, "/site");
  // The target is a port where nothing listens. Had the probe followed the redirection, the result
  // would be a connection error and not E_LTV_URL_REDIRECTED.
  moved.Server().Redirect("/site/admin/publicKey", 302, "https://127.0.0.1:1/elsewhere");
  ComPtr<ILTVServerConnection4> redirected = Connection(SiteAdminSet(moved, {}).Get());
  EXPECT_EQ(Connect(redirected), E_LTV_URL_REDIRECTED);
  EXPECT_EQ(TakeThreadError().description, u"The connection URL is being redirected.");
  EXPECT_TRUE(SupportsSoap(redirected));
}

TEST_F(InternetConnectTest, WithoutAPublicKeyTheTokenServicesSslAnswerDecides) {
  for (const bool supportsSsl : {true, false}) {
    SCOPED_TRACE(supportsSsl);
    LocalTestSite site(ServerTls::CaSigned, "/site");
    site.SetSupportsSsl(supportsSsl);
    ComPtr<ILTVServerConnection4> connection = Connection(SiteAdminSet(site, {}).Get());
    ComPtr<IPropertySet> working = Working(connection);
    // BuildServerUrls fills in RsaUrl itself, so it has to run before the next step puts the
    // unreachable address in its place.
    ASSERT_EQ(Inside(connection)->BuildServerUrls(working.Get()), S_OK);
    // A public-key probe that cannot be sent at all (nothing listens there).
    SetProperty(working.Get(), u"RsaUrl", Text(u"https://127.0.0.1:1/site/admin/publicKey"));
    // Called directly and not through Connect, so that the replaced RsaUrl is the one in use and
    // the log holds the requests of this check alone.
    const HRESULT hr = Inside(connection)->CheckTokenServiceSecurity();
    // A key probe that can't be sent is not an error by itself. The question passes on to the
    // token service, whose own statement about SSL gives the result: S_OK if it supports SSL, the
    // insecure-URL error if not.
    EXPECT_EQ(hr, supportsSsl ? S_OK : E_LTV_INSECURE_TOKENSERVICE_URL);
    EXPECT_FALSE(HasProperty(working.Get(), u"SupportsRSA"));
    // The key probe went to another port and so left no trace here. The single request is the
    // question to the token service, a GET with "f=json" and no login in it.
    ASSERT_EQ(site.Server().Requests().size(), 1u);
    EXPECT_EQ(site.Server().Requests()[0].path, "/site/admin/generateToken");
    EXPECT_EQ(site.Server().Requests()[0].method, "GET");
    EXPECT_EQ(site.Server().Requests()[0].query, "f=json");
    // SOAP support is dropped for both answers of the token service, so it is the unsendable key
    // probe that costs it. A redirected probe, in the test before, keeps it.
    EXPECT_FALSE(SupportsSoap(connection));
  }
}

TEST_F(InternetConnectTest, ACatalogTokenServiceOverHttpIsRefusedForALogin) {
  LocalTestSite site(ServerTls::None, "/site");
  // The token service sits on the same plain http site. Together with the USER property below,
  // this means a login would have to cross the network unencrypted.
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())}, {u"USER", Text(u"ann")},
                      {u"PASSWORD", Text(u"pw")}});
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  EXPECT_EQ(Connect(connection), E_LTV_INSECURE_TOKENSERVICE_URL);
  EXPECT_FALSE(AnyRequestCarriesCredentials(site, "pw"));
  // The path is checked with a slash at its end because the connection adds one to the token
  // address. A check without it would look for a path that isn't used and would pass for the wrong
  // reason.
  EXPECT_TRUE(site.Server().RequestsTo("/site/admin/generateToken/").empty());
  // Allowed by the caller, the URL is kept for the request component.
  SetProperty(set.Get(), u"ALLOWINSECURETOKENURL", Bool(true));
  // The changed set is handed over again before the retry. The refused connection itself stays
  // usable: with the permission given, the same object connects.
  ASSERT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get()), S_OK);
  EXPECT_EQ(Connect(connection), S_OK);
  EXPECT_EQ(TextOf(Working(connection).Get(), u"TOKENSERVICEURL"),
            U16(site.Url("/admin/generateToken/")));
}

// ---- Open of the four roads -----------------------------------------------------------------

// The message boxes and whether a user interface may be shown, as a test wants them.
class AllowingGate final : public detail::UserInterfaceGate {
 public:
  // Permission is granted without conditions, so the code under test goes on to show its dialogs,
  // and the scripted driver answers them in place of a user.
  HRESULT MayShowUserInterface(bool& outMayShow) override {
    outMayShow = true;
    return S_OK;
  }
  // Returns -1, which is not the id of any message-box button, so code that waits for a particular
  // answer doesn't get it.
  int MessageBox(const char16_t*, const char16_t*, UINT) override { return -1; }
};

// Fixture for opening through the factory. It replaces three process-wide things for the length of
// a test: the user-interface gate, the dialog driver and the portal sign-in. Tests queue the
// dialogs they expect, call Open(), and drop their connections before their local sites are
// destroyed.
class InternetOpenTest : public InternetConnectTest {
 protected:
  void SetUp() override {
    InternetConnectTest::SetUp();
    // Install returns the gate that was there before. It is kept so that TearDown can put it back;
    // otherwise the process would be left pointing at a member of a destroyed fixture.
    m_previousGate = detail::UserInterfaceGate::Install(&m_gate);
    m_driver = std::make_shared<platform::ScriptedDialogDriver>();
    m_driverScope = std::make_unique<platform::ScopedDialogDriver>(m_driver);
    m_factory = CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    ASSERT_TRUE(m_factory);
  }
  void TearDown() override {
    // The factory is checked because SetUp may have stopped at its assertion. The cache is emptied
    // before the pointer is dropped, since the cache is cleared through that pointer.
    if (m_factory) m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
    m_factory = nullptr;
    m_driverScope.reset();
    // m_driver is still valid after the scope is reset, because the fixture holds its own share of
    // it. It is also set when the factory could not be created, since SetUp makes it first.
    for (const auto& problem : m_driver->Problems()) ADD_FAILURE() << problem;
    // A dialog that was queued but never shown fails the test here, even if the test body itself
    // passed.
    EXPECT_EQ(m_driver->PendingSteps(), 0u);
    detail::UserInterfaceGate::Install(m_previousGate);
    // The sign-in belongs to the process and not to the fixture. Left in place, it would make the
    // next test start as a signed-in user.
    platform::SetPortalSignIn({});
  }
  // Lets go of the connections the factory holds, before the sites they talk to stop.
  void ForgetConnections() {
    // TearDown would be too late for sites declared in a test body, as they are destroyed when the
    // body returns. Tests with local sites therefore call this as their last step, and loops do so
    // at the end of each pass.
    m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  }
  HRESULT Open(IPropertySet* set, ComPtr<ILTVServerConnection>& outConnection) {
    // Emptied first, so that after a failed open the caller sees null and not the connection of an
    // earlier call.
    outConnection = nullptr;
    return m_factory->Open(set, 0, outConnection.Put());
  }
  void ExpectLogin(const String& url, const char16_t* user, const char16_t* password) {
    // Queues dialog 101: control 2003 has to show `url`, then the user goes into 2001, the
    // password into 2002, and OK is pressed. This must happen before Open, because the dialog is
    // answered while that call is still running.
    m_driver->Expect({101,
                      {{2003, url}},
                      {},
                      std::nullopt,
                      {platform::DialogAction::TypeText(2001, user),
                       platform::DialogAction::TypeText(2002, password),
                       platform::DialogAction::ClickOn(IDOK)}});
  }
  static ComPtr<IServerObjectAdmin> AdminOf(const ComPtr<ILTVServerConnection>& connection) {
    ComPtr<IServerObjectAdmin> admin;
    EXPECT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put()),
              S_OK);
    return admin;
  }

  AllowingGate m_gate;
  detail::UserInterfaceGate* m_previousGate = nullptr;
  std::shared_ptr<platform::ScriptedDialogDriver> m_driver;
  std::unique_ptr<platform::ScopedDialogDriver> m_driverScope;
  ComPtr<ILTVServerConnectionFactory> m_factory;
};

TEST_F(InternetOpenTest, SiteAdministrationOverHttpsAsksForTheLoginAfterARefusal) {
  LocalTestSite site(ServerTls::CaSigned, "/site");
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  site.SetAdminLogin("ann", "right", "tok");
  ExpectLogin(U16(site.Url("/admin")), u"ann", u"right");
  ComPtr<IPropertySet> set =
      SiteAdminSet(site, {{u"USER", Text(u"ann")}, {u"PASSWORD", Text(u"wrong")}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  ComPtr<IServerObjectAdmin> admin = AdminOf(connection);
  EXPECT_TRUE(admin.TryAs<IMeridonServerObjectAdmin>());
  const auto roots = site.Server().RequestsTo("/site/admin/");
  ASSERT_FALSE(roots.empty());
  // The last request to the administration root is the one that counts, because it was made after
  // the login succeeded.
  EXPECT_EQ(roots.back().Header("Authorization"), "Bearer tok");
  // The public key settled the token service: it was never probed with a GET.
  EXPECT_TRUE(site.Server().RequestsTo("/site/admin/generateToken").empty());
  // The slash tells two kinds of request apart: login requests go to "generateToken/", a security
  // probe to "generateToken". The two counted here are the refused password and the accepted one.
  EXPECT_EQ(site.Server().RequestsTo("/site/admin/generateToken/").size(), 2u);
  Variant version;
  ASSERT_EQ(connection.TryAs<ILTVServerConnection4>()->GetServerVersion(2, version.Put()), S_OK);
  EXPECT_EQ(version.dblVal, 11.1);

  // The administration object outlives its connection without reaching it.
  connection = nullptr;
  m_factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  ComPtr<IMeridonServerObjectAdmin> site2 = admin.TryAs<IMeridonServerObjectAdmin>();
  ComPtr<IJsonObject> config;
  // With the connection gone, the call may either fail or deliver a configuration. What it must
  // not do is report success without an object, or touch the released connection.
  EXPECT_TRUE(FAILED(site2->GetSecurityConfig(config.Put())) || config);
  site2 = nullptr;
  admin = nullptr;
}

TEST_F(InternetOpenTest, SpatialDataServerAndPortalAreAdministered) {
  LocalTestSite vdp(ServerTls::None, "/vdp");
  vdp.SetAdminAnswer(R"({"currentVersion":10.9,"serverType":"Java VDP"})");
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(vdp.Url("/")).c_str())},
                                             {u"CONNECTIONMODE", Int(1)},
                                             {u"SERVERTYPE", Int(2)}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  EXPECT_TRUE(AdminOf(connection).TryAs<IVDPServerObjectAdmin>());
  ComPtr<IPropertySet> working;
  connection.TryAs<ILTVServerConnectionImpl>()->get_ConnectionProperties(working.Put());
  EXPECT_EQ(TextOf(working.Get(), u"adminUrl"), U16(vdp.Url("/admin")));
  // Server().Url() builds on the bare host, while vdp.Url() puts "/vdp" in front. The REST address
  // thus replaces the last segment and does not extend it: ".../vdp/" leads to
  // ".../rest/services".
  EXPECT_EQ(TextOf(working.Get(), u"restUrl"), U16(vdp.Server().Url("/rest/services")));
  // A single request to the administration address is enough on this road. Although the server
  // speaks plain http, no public key or token service is asked for.
  EXPECT_EQ(PathsOf(vdp), std::vector<std::string>{"/vdp/admin"});

  LocalTestSite portal(ServerTls::CaSigned, "/portal");
  platform::PortalSignInSettings signIn;
  signIn.connectedToPortal = true;
  // The sign-in address ends in a slash and the URL of the connection below has none; the open has
  // to succeed with the two written differently.
  signIn.portalUrl = U16(portal.Url("/"));
  signIn.signedInUser = u"ann";
  // The sign-in has to be in place before Open, because the property set names no user and no
  // password for the portal.
  platform::SetPortalSignIn(signIn);
  ComPtr<IPropertySet> portalSet = MakeProperties({{u"URL", Text(U16(portal.Url("")).c_str())},
                                                   {u"CONNECTIONMODE", Int(2)},
                                                   {u"SERVERTYPE", Int(3)},
                                                   {u"LTV_CA_FILE", Text(CaFile().c_str())}});
  ComPtr<ILTVServerConnection> portalConnection;
  ASSERT_EQ(Open(portalSet.Get(), portalConnection), S_OK);
  ComPtr<ILHBPortalConnection> lhb = portalConnection.TryAs<ILHBPortalConnection>();
  ASSERT_TRUE(lhb);
  VARIANT_BOOL isPortal = VARIANT_FALSE;
  lhb->get_IsPortal(&isPortal);
  EXPECT_EQ(isPortal, VARIANT_TRUE);
  Bstr folder;
  lhb->get_HostedServerHostedFolder(folder.Put());
  EXPECT_EQ(folder.View(), u"Hosted");
  EXPECT_EQ(PathsOf(portal), std::vector<std::string>{"/portal/sharing/portals/self"});
  // Both connections are released before the cache is cleared, so nothing refers to them any more
  // while the two sites are still running.
  portalConnection = nullptr;
  connection = nullptr;
  ForgetConnections();
}

// The factory retries on the same connection: a failed connect leaves nothing bound behind.
TEST_F(InternetOpenTest, AFailedPortalConnectKeepsNothingAndTakesNewProperties) {
  LocalTestSite portal(ServerTls::None, "/portal");
  // The portal can be reached but has nothing at the address that describes it. The failure
  // therefore comes in the middle of the connect, when parts of the connection may already have
  // been set up.
  portal.Server().Answer("/portal/sharing/portals/self", 404, R"({"error":{"code":404}})");
  platform::PortalSignInSettings signIn;
  signIn.connectedToPortal = true;
  signIn.portalUrl = U16(portal.Url("/"));
  platform::SetPortalSignIn(signIn);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(portal.Url("")).c_str())},
                                             {u"CONNECTIONMODE", Int(2)},
                                             {u"SERVERTYPE", Int(3)}});
  // Made directly and not through the factory, so that it is certain that both connects run on the
  // same object.
  ComPtr<ILTVServerConnection4> connection = Connection(set.Get());
  EXPECT_EQ(Connect(connection), E_FAIL);
  ComPtr<IServerObjectAdmin> admin;
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put()),
            E_ACCESSDENIED);
  ComPtr<IUnknown> requester;
  connection.TryAs<ILTVServerConnectionImpl2>()->get_Requester(requester.Put());
  EXPECT_FALSE(requester);
  EXPECT_FALSE(IsConnected(connection));
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get()), S_OK);
  // The second connect has to ask the portal again; a remembered failure would come back as
  // E_FAIL. An answer that says "not a portal" still counts as a successful connect.
  portal.Server().Answer("/portal/sharing/portals/self", 200, R"({"isPortal":false})");
  EXPECT_EQ(Connect(connection), S_OK);
  EXPECT_TRUE(IsConnected(connection));
}

TEST_F(InternetOpenTest, EveryRoadOpensOverHttpAndHttps) {
  struct RoadCase {
    const char* base;
    LONG mode;
    LONG type;
    const char* path;
  };
  // Each row is base path, mode, type and the path to open. Mode 0 stands for a consumer: the code
  // below then sets neither CONNECTIONMODE nor SERVERTYPE, and no administration object is
  // expected.
  const RoadCase roads[] = {
      {"/site", 0, 0, "/services"}, {"/site", 1, 1, "/admin"}, {"/vdp", 1, 2, "/admin"},
      {"/portal", 2, 3, ""}};
  for (const ServerTls tls : {ServerTls::None, ServerTls::CaSigned}) {
    for (const RoadCase& road : roads) {
      SCOPED_TRACE(std::string(road.base) + (tls == ServerTls::None ? " http" : " https"));
      LocalTestSite site(tls, road.base);
      if (road.type == 2) site.SetAdminAnswer(R"({"currentVersion":10.9,"serverType":"Java VDP"})");
      platform::PortalSignInSettings signIn;
      signIn.connectedToPortal = true;
      // Set anew on each pass, because every pass starts its own site and the sign-in has to name
      // that one.
      signIn.portalUrl = U16(site.Url("/"));
      signIn.signedInUser = u"ann";
      platform::SetPortalSignIn(signIn);
      ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(site.Url(road.path)).c_str())},
                                                 {u"LTV_CA_FILE", Text(CaFile().c_str())}});
      if (road.mode) {
        SetProperty(set.Get(), u"CONNECTIONMODE", Int(road.mode));
        SetProperty(set.Get(), u"SERVERTYPE", Int(road.type));
      }
      // A site reached over plain http is administered only when the caller allows it.
      if (tls == ServerTls::None && road.type == 1) {
        SetProperty(set.Get(), u"ALLOWINSECURETOKENURL", Bool(true));
      }
      ComPtr<ILTVServerConnection> connection;
      ASSERT_EQ(Open(set.Get(), connection), S_OK);
      ComPtr<IServerObjectAdmin> admin;
      const HRESULT hasAdmin =
          connection.TryAs<ILTVServerConnectionAdmin>()->get_ServerObjectAdmin(admin.Put());
      EXPECT_EQ(hasAdmin, road.mode ? S_OK : E_ACCESSDENIED);
      // Each recorded request must have used the scheme of its site, so that an https connection
      // can't pass the test with part of its traffic in plain text.
      for (const RecordedRequest& request : site.Server().Requests()) {
        EXPECT_EQ(request.secure, tls != ServerTls::None);
      }
      connection = nullptr;
      ForgetConnections();
    }
  }
}

// A host's first failures: nothing listens at the port, or the right host has no REST services
// at the path. Each text names the URL that could not be reached or had nothing there, and
// never the login the caller's URL carried.
TEST_F(InternetOpenTest, FailuresNameTheAddressThatFailed) {
  LocalTestSite site(ServerTls::None, "/site");
  const std::string dead = "127.0.0.1:" + std::to_string(UnusedLocalPort());
  const std::string root = site.Url("").substr(0, site.Url("").rfind("/site"));
  std::string wrongPath = site.Url("/rest/services");
  wrongPath.replace(wrongPath.find("/site/"), 6, "/other/");
  // `named` is a part of the message and not the whole of it. It ends within the path, so the test
  // fixes host and site but not which address below them was tried first.
  const struct {
    std::string url;
    LONG mode;
    HRESULT expected;
    std::string named;
  } cases[] = {
      {"http://" + dead + "/site/rest/services", 0, platform::E_HTTP_CANNOT_CONNECT,
       "A connection to the server could not be made. Nothing answers at \"http://" + dead +
           "/site/"},
      {"http://" + dead + "/site/admin", 1, platform::E_HTTP_CANNOT_CONNECT,
       "Nothing answers at \"http://" + dead + "/site/"},
      {"http://ann:secret@" + dead + "/site/rest/services", 0, platform::E_HTTP_CANNOT_CONNECT,
       "Nothing answers at \"http://" + dead + "/site/"},
      {wrongPath, 0, platform::E_HTTP_NOT_FOUND,
       "Not found. The server has nothing at \"" + root + "/other/rest/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(c.url).c_str())}});
    if (c.mode) {
      SetProperty(set.Get(), u"CONNECTIONMODE", Int(c.mode));
      SetProperty(set.Get(), u"SERVERTYPE", Int(1));
      SetProperty(set.Get(), u"USER", Text(u"ann"));
      SetProperty(set.Get(), u"PASSWORD", Text(u"secret"));
      // Without this permission the plain http check would refuse the connect before anything is
      // sent, and the failure to reach the host would not be tested.
      SetProperty(set.Get(), u"ALLOWINSECURETOKENURL", Bool(true));
    }
    // Clears the error of the thread so that a case that leaves no message of its own can't pass
    // with the text of the case before.
    SetErrorInfo(0, nullptr);
    ComPtr<ILTVServerConnection> connection;
    EXPECT_EQ(Open(set.Get(), connection), c.expected);
    const std::string text = platform::Utf16ToUtf8(TakeThreadError().description);
    EXPECT_NE(text.find(c.named), std::string::npos) << text;
    // Covers both places a password can come from: the login inside the URL and the PASSWORD
    // property.
    EXPECT_EQ(text.find("secret"), std::string::npos) << text;
  }
}

TEST_F(InternetOpenTest, ConsumerOpensThroughAnAuthenticatingProxy) {
  LocalTestSite site(ServerTls::CaSigned, "/site");
  LocalProxy proxy("pu", "pp");
  ComPtr<IProxyCredentialsStore> store;
  ASSERT_EQ(BqCreateInstance(CLSID_ProxyCredentialsStore, store.Put()), S_OK);
  // The proxy has to be known before Open, because the first request of the connection should
  // already go through it.
  store->put_ProxyServer(Bstr(U16(proxy.Url())).Get());
  m_driver->Expect({103,
                    {},
                    {},
                    std::nullopt,
                    {platform::DialogAction::TypeText(2001, u"pu"),
                     platform::DialogAction::TypeText(2002, u"pp"),
                     platform::DialogAction::ClickOn(IDOK)}});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())},
                                             {u"LTV_CA_FILE", Text(CaFile().c_str())}});
  ComPtr<ILTVServerConnection> connection;
  const HRESULT opened = Open(set.Get(), connection);
  // The proxy settings are taken back before the result is checked. ASSERT leaves the test at once
  // on failure, and the tests that follow would then try to use a proxy that no longer runs.
  store->put_ProxyServer(Bstr(u"").Get());
  store->Clear();
  ASSERT_EQ(opened, S_OK);
  // One refusal and one dialog: the first request arrives without a login, and the login typed in
  // once must serve all the requests after it. A second refusal would mean that it was not kept.
  EXPECT_EQ(proxy.Refusals(), 1);
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  EXPECT_FALSE(site.CatalogCalls().empty());
  connection = nullptr;
  ForgetConnections();
}

TEST_F(InternetOpenTest, ConsumerAcceptsTheCertificateItWasShownOnce) {
  LocalTestSite site(ServerTls::SelfSigned, "/site");
  // No LTV_CA_FILE is given, so the self-signed certificate can't be verified and dialog 102 asks
  // the user. Control 2004 has to be clicked before OK.
  m_driver->Expect({102,
                    {},
                    {},
                    std::nullopt,
                    {platform::DialogAction::ClickOn(2004), platform::DialogAction::ClickOn(IDOK)}});
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(U16(site.Url("/services")).c_str())}});
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(Open(set.Get(), connection), S_OK);
  // The open needs more than one step, but the question may come up just once. A second dialog
  // would mean that the accepted certificate was forgotten between requests.
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  EXPECT_TRUE(connection.TryAs<ILTVServerConnectionImpl>());
  VARIANT_BOOL connected = VARIANT_FALSE;
  connection.TryAs<ILTVServerConnectionImpl>()->get_IsConnected(&connected);
  EXPECT_EQ(connected, VARIANT_TRUE);
  connection = nullptr;
  ForgetConnections();
}

TEST_F(InternetOpenTest, MachineConnectionsGoThroughTheMachineTable) {
  // MACHINE in place of a URL leads Open away from the internet road. No site is started and no
  // dialog is queued; the name of the machine has to come back in the error text.
  ComPtr<IPropertySet> set = MakeProperties({{u"MACHINE", Text(u"nowhere")}});
  ComPtr<ILTVServerConnection> connection;
  EXPECT_EQ(Open(set.Get(), connection), MakeHresult(0x800706BA));
  EXPECT_EQ(TakeThreadError().description,
            u"Access Denied: The SOM machine nowhere is unreachable.");
}

// ---- Federation -------------------------------------------------------------------------------

class FederationTest : public InternetConnectTest {
 protected:
  // Three sites play together. m_local is the site of the server this process runs in and holds
  // the secret key, m_portal exchanges that key for a server token, and m_target is the federated
  // site to be reached. The environment entries tie the first two to the process.
  void SetUp() override {
    InternetConnectTest::SetUp();
    // The server this process runs in: its own site holds the portal secret key.
    m_local.SetPortalSecretKey("k3y");
    // The portal accepts the key "k3y" and the token "request-token", lists the address of
    // m_target as its one federated server, and gives out "server-token". A server that isn't in
    // this list is not federated.
    m_portal.SetFederation("k3y", "request-token", {m_target.Url("/admin")}, "server-token");
    ComPtr<IPropertySet> entries = MakeProperties(
        {{u"SoapURL", Text(U16(m_local.Url("/services")).c_str())},
         {u"AdminUser", Text(u"siteadmin")},
         {u"AdminUserPassword", Text(u"pw")},
         {u"AdminTokenURL", Text(U16(m_local.Url("/admin/generateToken")).c_str())},
         {u"RestURL", Text(U16(m_local.Url("/rest")).c_str())},
         {u"AdminURL", Text(U16(m_local.Url("/admin")).c_str())},
         {u"OwningSystemPrivateURL", Text(U16(m_portal.Url("")).c_str())},
         {u"requestProperties", Text(u"{\"token\":\"request-token\",\"referer\":\"app\"}")}});
    // Keeps a second reference before `entries` is moved into the environment. Tests can then
    // change the entries afterwards, and the environment sees the change because both share one
    // set.
    m_entries = entries;
    // The portal requests of the process trust the test authority through its environment.
    setenv("LTV_CA_FILE", TestCertificates::Get().authority.certificate.c_str(), 1);
    platform::HxCoreUtil::SetServerEnvironment(
        MakeObject<TestServerEnvironment>(std::move(entries)).Get());
  }
  void TearDown() override {
    // The environment and the variable belong to the process, so they are removed here, or later
    // tests would run as if inside a federated server.
    platform::HxCoreUtil::SetServerEnvironment(nullptr);
    unsetenv("LTV_CA_FILE");
    ComPtr<ILTVServerConnectionFactory> factory =
        CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
    if (factory) factory.TryAs<ILTVServerConnectionFactoryImpl3>()->ClearConnectionCache();
  }
  // `wanted` is a Variant and not a bool so that a test can also pass a value of the wrong type.
  ComPtr<ILTVServerConnection4> Target(const std::string& url, const Variant& wanted) {
    return Connection(MakeProperties({{u"URL", Text(U16(url).c_str())},
                                      {u"ConnectWithRequestIdentity", wanted},
                                      {u"LTV_CA_FILE", Text(CaFile().c_str())}})
                          .Get());
  }

  // The sites are members and not locals of the tests, so they are running before SetUp asks for
  // their addresses and still answer while TearDown clears the cache.
  LocalTestSite m_local{ServerTls::None, "/local"};
  LocalTestSite m_portal{ServerTls::CaSigned, "/portal"};
  LocalTestSite m_target{ServerTls::CaSigned, "/site"};
  ComPtr<IPropertySet> m_entries;
};

TEST_F(FederationTest, AFederatedSiteIsReachedWithTheServerToken) {
  ComPtr<ILTVServerConnection4> connection = Target(m_target.Url("/services"), Bool(true));
  // Run on its own before Connect, so that what it leaves in the working set can be checked apart
  // from the rest of the connect.
  ASSERT_EQ(Inside(connection)->ResolveFederatedIdentity(), S_OK);
  ComPtr<IPropertySet> working = Working(connection);
  EXPECT_EQ(TextOf(working.Get(), u"externalToken"), u"server-token");
  // The referer comes from the JSON in the requestProperties entry, next to the request's token.
  // It travels with the server token as a pair.
  EXPECT_EQ(TextOf(working.Get(), u"externalReferer"), u"app");
  EXPECT_FALSE(HasProperty(working.Get(), u"AcceptInvalidCert"));
  // The secret key went in the body of a POST, never in a URL.
  const auto asked = m_portal.Server().RequestsTo("/portal/sharing/rest/portals/self/servers");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].method, "POST");
  EXPECT_EQ(asked[0].query.find("k3y"), std::string::npos);
  EXPECT_EQ(asked[0].body, "f=json&serverkey=k3y");
  const auto token = m_portal.Server().RequestsTo("/portal/sharing/rest/generateToken");
  ASSERT_EQ(token.size(), 1u);
  // The portal's token service reads "serverUrl" before "f".
  const NameValues tokenFields = {
      {"serverUrl", m_target.Url("/services")}, {"f", "json"}, {"expiration", "1440"}};
  EXPECT_EQ(token[0].fields, tokenFields);
  // The whole connect then runs with the token.
  ASSERT_EQ(Connect(connection), S_OK);
}

TEST_F(FederationTest, WhereItDoesNotApplyNothingChanges) {
  // Not a boolean, a server at another port of the same host, no environment.
  ComPtr<ILTVServerConnection4> text = Target(m_target.Url("/services"), Text(u"true"));
  // The text "true" is not converted: only a real boolean asks for federation. S_FALSE means that
  // nothing was done, which is not a failure.
  EXPECT_EQ(Inside(text)->ResolveFederatedIdentity(), S_FALSE);
  // Same host name and same path "/site", but a port of its own. The portal lists m_target, so
  // this shows that the port is part of the comparison.
  LocalTestSite elsewhere(ServerTls::CaSigned, "/site");
  ComPtr<ILTVServerConnection4> otherPort = Target(elsewhere.Url("/services"), Bool(true));
  EXPECT_EQ(Inside(otherPort)->ResolveFederatedIdentity(), S_FALSE);
  EXPECT_FALSE(HasProperty(Working(otherPort).Get(), u"externalToken"));
  m_portal.Server().Answer("/portal/sharing/rest/portals/self/servers", 200, "{}");
  // An answer without a list of servers is an error, unlike a list that doesn't contain the
  // server. The same connection gives a new result, so the portal is asked again on each call.
  EXPECT_EQ(Inside(otherPort)->ResolveFederatedIdentity(), E_UNEXPECTED);
  platform::HxCoreUtil::SetServerEnvironment(nullptr);
  // The portal's answer is still the broken one, so S_FALSE shows that the missing environment is
  // noticed before the portal is asked.
  EXPECT_EQ(Inside(otherPort)->ResolveFederatedIdentity(), S_FALSE);
}

TEST_F(FederationTest, ThePortalSecretTravelsOnlyOverHttps) {
  LocalTestSite plainPortal(ServerTls::None, "/portal");
  // Changes the set the environment was built with in SetUp, which works because m_entries refers
  // to that same set.
  SetProperty(m_entries.Get(), u"OwningSystemPrivateURL", Text(U16(plainPortal.Url("")).c_str()));
  ComPtr<ILTVServerConnection4> connection = Target(m_target.Url("/services"), Bool(true));
  EXPECT_EQ(Inside(connection)->ResolveFederatedIdentity(), E_ACCESSDENIED);
  EXPECT_TRUE(plainPortal.Server().Requests().empty());
  // The local site wasn't asked for anything either. The scheme of the portal is checked before
  // the secret key is even fetched, and not just before it is sent.
  EXPECT_TRUE(m_local.Server().Requests().empty());
}

// ---- Opening a server object name through the factory -------------------------------------

class ServerObjectNameOpenTest : public InternetOpenTest {
 protected:
  // A name of Parcels/MapServer at `url` reached through a connection name of `properties`.
  static ComPtr<IName> NameOn(IPropertySet* properties, const std::string& url,
                              ComPtr<ILTVServerConnectionName>& outConnectionName) {
    // The connection name goes back through the out parameter because tests look at its properties
    // after the open. The object name refers to it, and no request is made until the caller opens
    // the returned name.
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnectionName, outConnectionName), S_OK);
    EXPECT_EQ(outConnectionName->put_ConnectionProperties(properties), S_OK);
    ComPtr<ILTVServerObjectName> name;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerObjectName, name), S_OK);
    name->put_ServerConnectionName(outConnectionName.Get());
    name->put_Name(Bstr(u"Parcels").Get());
    name->put_Type(Bstr(u"MapServer").Get());
    name->put_URL(Bstr(U16(url)).Get());
    return name.TryAs<IName>();
  }
  // A name of `service` on `site`, which refuses it without a login, through a connection name
  // that asks for the authentication probe.
  static ComPtr<IName> ProbedName(LocalTestSite& site, const std::string& service,
                                  ComPtr<ILTVServerConnectionName>& outConnectionName) {
    site.Server().Answer(service, 401, R"({"error":{"code":401}})");
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(U16(site.Url("/rest/services")).c_str())},
                        {u"checkForAuthentication", Bool(true)}});
    // `service` already starts with "/site", so the address is built on the bare host. site.Url()
    // would add the base path a second time.
    return NameOn(set.Get(), site.Server().Url(service), outConnectionName);
  }
  // Tells whether the request for a probe is still stored in the connection name. Opening has to
  // remove it, or each later open would probe again.
  static bool HoldsCheck(ILTVServerConnectionName* connectionName) {
    ComPtr<IPropertySet> properties;
    connectionName->get_ConnectionProperties(properties.Put());
    return HasProperty(properties.Get(), u"checkForAuthentication");
  }
};

TEST_F(ServerObjectNameOpenTest, RefusedProbeAsksForALoginOnceAndTheKeyIsConsumed) {
  LocalTestSite site(ServerTls::None, "/site");
  const std::string service = "/site/rest/services/Parcels/MapServer";
  ComPtr<ILTVServerConnectionName> connectionName;
  ComPtr<IName> name = ProbedName(site, service, connectionName);
  ExpectLogin(U16(site.Url("/rest/services")), u"ann", u"right");
  ComPtr<IUnknown> object;
  // The result is not checked, because without a proxy class the open can't deliver an object. The
  // probe and the login come earlier and are what counts here.
  name->Open(object.Put());  // no proxy class is registered for the type
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  // One request to the service: the probe that was refused. After the login the service is not
  // probed a second time.
  EXPECT_EQ(site.Server().RequestsTo(service).size(), 1u);
  EXPECT_FALSE(HoldsCheck(connectionName.Get()));

  // The key is gone from the connection name, so the second open neither probes nor asks. Only one
  // login was queued, and the counts must stay as they were.
  name->Open(object.Put());
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  EXPECT_EQ(site.Server().RequestsTo(service).size(), 1u);
  ForgetConnections();
}

TEST_F(ServerObjectNameOpenTest, ProbeRunsOnlyWhenAskedAndNeverPromptsAnAnonymousCaller) {
  struct Case {
    bool check;
    std::optional<bool> anonymous;
    bool otherHost;
    size_t probes;
  };
  // Without the key there is no probe. An anonymous caller is probed once, but the 401 must not
  // lead to a dialog. For a service on the other site no probe is sent at all.
  const Case cases[] = {
      {false, std::nullopt, false, 0},
      {true, true, false, 1},
      // The connection's request object goes to the connection's own host only.
      {true, std::nullopt, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.check) + std::to_string(c.otherHost));
    LocalTestSite site(ServerTls::None, "/site");
    LocalTestSite other(ServerTls::None, "/site");
    const std::string service = "/site/rest/services/Parcels/MapServer";
    // The connection stays on `site` in all cases and only the service moves. The 401 is set up
    // where the service lives, so an unwanted probe would be seen and counted.
    LocalTestSite& target = c.otherHost ? other : site;
    target.Server().Answer(service, 401, R"({"error":{"code":401}})");
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Text(U16(site.Url("/rest/services")).c_str())},
                        {u"checkForAuthentication", Bool(c.check)}});
    if (c.anonymous) SetProperty(set.Get(), u"ANONYMOUS", Bool(*c.anonymous));
    ComPtr<ILTVServerConnectionName> connectionName;
    ComPtr<IName> name = NameOn(set.Get(), target.Server().Url(service), connectionName);
    ComPtr<IUnknown> object;
    name->Open(object.Put());
    EXPECT_EQ(m_driver->DialogCount(), 0u);
    EXPECT_EQ(target.Server().RequestsTo(service).size(), c.probes);
    // Holds for all three cases: the key is taken out even if its value was false or no probe was
    // sent.
    EXPECT_FALSE(HoldsCheck(connectionName.Get()));
    ForgetConnections();
  }
}


// A proxy of the internet road that records the connection it was made for and the name it
// was told.
struct OpenedProxyLog {
  int made = 0;
  // Plain pointers without a reference. They may be followed only while the connection and the
  // name are alive, so tests read them before ForgetConnections.
  ILTVServerConnection4* connection = nullptr;
  IName* name = nullptr;
  int names = 0;
};
// Global because the proxy is created by a class factory deep inside the open, where a test can't
// hand in anything of its own. SetUp resets it for each test.
OpenedProxyLog g_opened;

// Carries just the interfaces the open needs: Initialize stores the connection it was made for and
// putref_Name the name it was told. The rest answers S_OK without doing anything, so that no other
// call can make the open fail.
class RecordingProxy final : public ComObject<RecordingProxy, IServerObjectProxy, IMessageProxy,
                                              IServerObjectProxyInit, INamedObject> {
 public:
  static constexpr const OLECHAR* kClassName = u"RecordingProxy";
  RecordingProxy() { ++g_opened.made; }
  HRESULT get_Channel(IMessageChannel** out) override {
    *out = nullptr;
    return S_OK;
  }
  HRESULT put_Channel(IMessageChannel*) override { return S_OK; }
  HRESULT get_URL(BSTR* out) override { return Bstr(u"").CopyTo(out); }
  HRESULT put_URL(BSTR) override { return S_OK; }
  HRESULT put_Namespace(BSTR) override { return S_OK; }
  HRESULT Initialize(ILTVServerConnection4* connection) override {
    g_opened.connection = connection;
    return S_OK;
  }
  HRESULT putref_Name(IName* name) override {
    g_opened.name = name;
    ++g_opened.names;
    return S_OK;
  }

 private:
  // Private, so a proxy can't be put on the stack or deleted directly; its life is meant to end
  // through its reference count.
  ~RecordingProxy() override = default;
};

// The two ids differ only in their first field. They must stay distinct, because both classes are
// registered in the same process at the same time.
constexpr CLSID kRecordingTypeClass = {0x71A00021, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kRecordingProxyClass = {0x71A00022, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// "MapServer" with the recording proxy on the internet road.
class RecordingProxyType final : public ComObject<RecordingProxyType, IServerObjectProxyType> {
 public:
  static constexpr const OLECHAR* kClassName = u"RecordingProxyType";
  HRESULT get_TypeName(BSTR* out) override { return Bstr(u"MapServer").CopyTo(out); }
  HRESULT GetProxyClass(LONG kind, IUidValue** out) override {
    *out = nullptr;
    // For any other kind the answer is S_OK with a null class, which says "no proxy for this road"
    // and is not an error.
    return kind == 2 ? Uid(kRecordingProxyClass).CopyTo(out) : S_OK;
  }

 private:
  ~RecordingProxyType() override = default;
};

// Opening with a proxy class registered for the type, so that Open reaches the server object.
class ProxiedOpenTest : public ServerObjectNameOpenTest {
 protected:
  void SetUp() override {
    ServerObjectNameOpenTest::SetUp();
    // Reset before the classes are registered, so that counts and pointers left by an earlier test
    // don't show up in this one.
    g_opened = OpenedProxyLog{};
    for (auto [clsid, factory] : {std::pair{&kRecordingTypeClass, &m_typeFactory},
                                  std::pair{&kRecordingProxyClass, &m_proxyFactory}}) {
      DWORD cookie = 0;
      ASSERT_EQ(CoRegisterClassObject(*clsid, factory, CLSCTX_INPROC_SERVER, 0, &cookie), S_OK);
      // The cookie is the one handle by which the registration can be revoked again, so it is
      // stored as soon as the call succeeds.
      m_cookies.push_back(cookie);
    }
    ComPtr<ICatRegister> categories;
    ASSERT_EQ(BqCreateInstance(CLSID_StdComponentCategoriesMgr, categories.Put()), S_OK);
    CATID category = CATID_ServerObjectProxies;
    // Registering the class alone is not enough: the category marks it as a proxy type, so that
    // the open can find it for "MapServer" without knowing its id.
    ASSERT_EQ(categories->RegisterClassImplCategories(kRecordingTypeClass, 1, &category), S_OK);
  }
  void TearDown() override {
    // The base goes first: it lets go of the factory and its connections while the proxy classes
    // are still registered. Revoking comes next and has to happen here, because the class
    // factories are members and are destroyed soon after.
    ServerObjectNameOpenTest::TearDown();
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
  }
  static String UserOf(ILTVServerConnection4* connection) {
    ComPtr<IPropertySet> working;
    TryAs<ILTVServerConnectionImpl>(connection)->get_ConnectionProperties(working.Put());
    // `user` stays empty when the connection has no USER property, and the test of the failed
    // reopen relies on that.
    String user;
    ReadTextProperty(working.Get(), u"USER", user);
    return user;
  }

  // First among the members, so it is in place before SetUp registers the category and is
  // destroyed after the class factories.
  TempRegistry m_registry;
  TestClassFactory m_typeFactory = Making<RecordingProxyType>();
  TestClassFactory m_proxyFactory = Making<RecordingProxy>();
  std::vector<DWORD> m_cookies;
};

TEST_F(ProxiedOpenTest, TheReopenedConnectionServesAndTheObjectLearnsItsName) {
  LocalTestSite site(ServerTls::None, "/site");
  const std::string service = "/site/rest/services/Parcels/MapServer";
  ComPtr<ILTVServerConnectionName> connectionName;
  ComPtr<IName> name = ProbedName(site, service, connectionName);
  ExpectLogin(U16(site.Url("/rest/services")), u"ann", u"right");
  ComPtr<IUnknown> object;
  // Here the result does count: a proxy class is registered for the type, so the open must deliver
  // an object, unlike in the tests above.
  ASSERT_EQ(name->Open(object.Put()), S_OK);
  ASSERT_TRUE(object);
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  ASSERT_TRUE(g_opened.connection);
  // The proxy belongs to the connection of the second open, the one with the user's login.
  EXPECT_EQ(UserOf(g_opened.connection), u"ann");
  // Compares the pointers, so the object must be told the very name that was opened and not a
  // copy. The count below makes sure that this happens once, although the connection was opened
  // twice.
  EXPECT_EQ(g_opened.name, name.Get());
  EXPECT_EQ(g_opened.names, 1);
  ForgetConnections();
}

TEST_F(ProxiedOpenTest, AFailedReopenLeavesTheFirstConnectionInUse) {
  LocalTestSite site(ServerTls::None, "/site");
  const std::string service = "/site/rest/services/Parcels/MapServer";
  ComPtr<ILTVServerConnectionName> connectionName;
  ComPtr<IName> name = ProbedName(site, service, connectionName);
  // The same login dialog, this time cancelled, so the second open gets no login and fails. The
  // contents of its fields are not checked here.
  m_driver->Expect({101, {}, {}, std::nullopt, {platform::DialogAction::ClickOn(IDCANCEL)}});
  ComPtr<IUnknown> object;
  // Cancelling the login is not an error for the caller: the connection made before the probe is
  // still there and serves the object.
  ASSERT_EQ(name->Open(object.Put()), S_OK);
  ASSERT_TRUE(g_opened.connection);
  // The empty user shows that the proxy was made for the first connection, the one without a
  // login.
  EXPECT_EQ(UserOf(g_opened.connection), u"");
  EXPECT_EQ(g_opened.name, name.Get());
  ForgetConnections();
}

}  // namespace
}  // namespace ltv::test
