// LTVServerConnection: the URLs of a service, item information and metadata, and the cache of
// answers.
#include <gtest/gtest.h>

#include <string>

#include "ConnectionTestSupport.h"
#include "FakeServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerObjectName2.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "connection/LTVServerConnection.h"
#include "frame/EnumeratorFamilies.h"
#include "model/LHBPortalValues.h"
#include "model/LHBServerObjectConfiguration.h"
#include "platform/com/ComApi.h"
#include "platform/data/IItemInfo.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv::test {
namespace {

using platform::String;

// Exercises how a server connection builds the URL of a service, which error it leaves when it
// cannot, and how it keeps answers for reuse. The base URLs are mostly the single letters S, R and
// A, so an expected string shows at once which property the connection started from. Site cases
// need only the connection's properties, while portal cases must first bind a fake administration
// object and then read the portal description. The later tests drive the cache with a hand-moved
// clock, then count the requests that reach a fake or a local web site to prove that repeated
// questions are answered from memory.
String U16(const std::string& text) { return String::FromUtf8(text); }

// The connection is configured but not connected: Connect is not called, so the URLs asked of it
// come from these properties alone. The checks are EXPECT and not ASSERT because an ASSERT can
// return only from a void function.
ComPtr<ILTVServerConnection4> SiteConnection(LONG serverType, const char16_t* soap,
                                             const char16_t* rest, const char16_t* admin) {
  ComPtr<ILTVServerConnection4> connection;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"http://h/site")},
                                             {u"SERVERTYPE", Int(serverType)},
                                             {u"SoapUrl", Text(soap)},
                                             {u"restUrl", Text(rest)},
                                             {u"AdminUrl", Text(admin)}});
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get()), S_OK);
  return connection;
}

// The cast has no runtime check, so it holds only for objects created as
// CLSID_LTVServerConnection. The result is a borrowed pointer that adds no reference: the caller's
// ComPtr must outlive its use.
LTVServerConnection* Inside(const ComPtr<ILTVServerConnection4>& connection) {
  return static_cast<LTVServerConnection*>(connection.Get());
}

// Kind selects the base URL: 0 the SOAP one, 1 the REST one, 2 the admin one. The text is copied
// out before the BSTR is freed, and outUrl is overwritten on failure too, so a URL from an earlier
// call cannot pass for this one's result.
HRESULT Url(const ComPtr<ILTVServerConnection4>& connection, LONG kind, const char16_t* name,
            const char16_t* type, const char16_t* parent, std::u16string& outUrl) {
  Bstr url;
  const HRESULT hr =
      Inside(connection)
          ->GetServiceUrl(kind, Bstr(name).Get(), Bstr(type).Get(), Bstr(parent).Get(), url.Put());
  outUrl = std::u16string(url.View());
  return hr;
}

TEST(ServiceUrlTest, SiteUrlsOfEveryKind) {
  struct Case {
    LONG serverType;
    LONG kind;
    const char16_t* name;
    const char16_t* type;
    const char16_t* parent;
    HRESULT expected;
    // Null where the call must fail. It is compared as an empty string, so a failing call must
    // also leave the output empty.
    const char16_t* url;
  };
  // Server type 1 puts "/services" after the REST base and type 0 does not:
  // R/services/Parcels/MapServer against R/Parcels/MapServer. An extension goes below its parent
  // as "/exts/MySoe", but FeatureServer takes the place of its parent MapServer. Admin URLs join
  // name and type with a dot. A slash in the name stays a folder separator while other characters
  // are escaped as UTF-8, so "í" becomes %C3%AD; a ".." in the name or type is refused, since it
  // would climb out of the services path.
  const Case cases[] = {
      {1, 1, u"Parcels", u"MapServer", nullptr, S_OK, u"R/services/Parcels/MapServer"},
      {1, 1, u"Parcels", u"MySoe", u"MapServer", S_OK, u"R/services/Parcels/MapServer/exts/MySoe"},
      {1, 1, u"Parcels", u"FeatureServer", u"MapServer", S_OK, u"R/services/Parcels/FeatureServer"},
      {1, 2, u"Parcels", u"MapServer", nullptr, S_OK, u"A/services/Parcels.MapServer"},
      {1, 2, u"Roads", u"geocodeserver", nullptr, S_OK, u"A/services/Roads.geocodeserver"},
      {1, 2, u"Parcels", u"FeatureServer", nullptr, S_OK, u"A/services/Parcels.FeatureServer"},
      {1, 2, u"Parcels", u"WMSServer", u"MapServer", E_INVALIDARG, nullptr},
      {1, 0, u"Parcels", u"MapServer", nullptr, S_OK, u"S/Parcels/MapServer"},
      {1, 0, u"Parcels", u"WMSServer", u"MapServer", S_OK, u"S/Parcels/MapServer/WMSServer"},
      {1, 1, u"Base Maps/Río", u"MapServer", nullptr, S_OK,
       u"R/services/Base%20Maps/R%C3%ADo/MapServer"},
      {1, 1, u"../admin", u"MapServer", nullptr, E_INVALIDARG, nullptr},
      {1, 1, u"Parcels", u"..", u"MapServer", E_INVALIDARG, nullptr},
      {1, 3, u"Parcels", u"MapServer", nullptr, E_INVALIDARG, nullptr},
      {1, 1, u"", u"MapServer", nullptr, E_INVALIDARG, nullptr},
      {0, 1, u"Parcels", u"MapServer", nullptr, S_OK, u"R/Parcels/MapServer"},
      {0, 1, u"Parcels", u"MySoe", u"MapServer", S_OK, u"R/Parcels/MapServer/exts/MySoe"},
      {0, 2, u"Parcels", u"MapServer", nullptr, E_INVALIDARG, nullptr},
      {2, 0, u"Parcels", u"MapServer", nullptr, S_FALSE, u""},
      {2, 1, u"Parcels", u"MySoe", nullptr, S_OK, u"R/Parcels/MySoe"},
      {2, 2, u"Parcels", u"MapServer", nullptr, S_OK, u"A/services/Parcels.MapServer"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same two checks below.
    SCOPED_TRACE(platform::Utf16ToUtf8(std::u16string(c.name) + u"/" + c.type + u" kind " +
                                       String::Format(u"%d type %d", c.kind, c.serverType)));
    // A new connection for each row, so that no row can depend on what an earlier one left behind.
    ComPtr<ILTVServerConnection4> connection = SiteConnection(c.serverType, u"S", u"R", u"A");
    std::u16string url;
    EXPECT_EQ(Url(connection, c.kind, c.name, c.type, c.parent, url), c.expected);
    EXPECT_EQ(url, c.url ? c.url : u"");
  }
}

// The three rejected calls return the same E_INVALIDARG, so only the description in the COM error
// object tells a caller which rule was broken.
TEST(ServiceUrlTest, ArgumentErrorsCarryTheirTexts) {
  struct Case {
    LONG serverType;
    LONG kind;
    const char16_t* type;
    const char16_t* parent;
    const char16_t* text;
  };
  // The first row fails for want of a parent type: server type 1 cannot place MySoe without one,
  // although server type 2 accepts the same arguments in the table of the previous test. The last
  // row has a parent and is refused because kind 2 has no URL for an extension.
  const Case cases[] = {
      {1, 1, u"MySoe", nullptr,
       u"Lintra Server requires a service type (ParentType) and a server object extension type "
       u"(Type)."},
      {0, 2, u"MapServer", nullptr,
       u"Lintra Server 10.0 and older doesn't support administration of services via HTTP (no "
       u"admin URL for service)."},
      {1, 2, u"KmlServer", u"MapServer", u"Server object extensions don't have an admin URL."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.type));
    // Without any base URL: the argument check comes before any URL is read.
    ComPtr<ILTVServerConnection4> connection = SiteConnection(c.serverType, u"", u"", u"");
    std::u16string url;
    // With valid arguments the same empty base URLs give E_UNEXPECTED, as the next test shows, so
    // this code proves the order of the two checks.
    EXPECT_EQ(Url(connection, c.kind, u"Parcels", c.type, c.parent, url), E_INVALIDARG);
    ComPtr<IErrorInfo> error;
    // GetErrorInfo hands over the thread's error object and clears it, so each round reads the
    // error of its own call. It must be an ASSERT because the object is used right below.
    ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
    Bstr description;
    error->GetDescription(description.Put());
    EXPECT_EQ(description.ToUtf8(), platform::Utf16ToUtf8(c.text));
  }
}

TEST(ServiceUrlTest, MissingBaseUrlIsUnexpected) {
  ComPtr<ILTVServerConnection4> connection = SiteConnection(1, u"", u"", u"");
  // The same name and type succeed for all three kinds once the bases are set, so the failure here
  // can come only from the empty base URL.
  for (LONG kind : {0, 1, 2}) {
    std::u16string url;
    EXPECT_EQ(Url(connection, kind, u"Parcels", u"MapServer", nullptr, url), E_UNEXPECTED);
  }
}

// A portal connection bound to a fake whose configuration names the hosted service's URL.
struct PortalConnection {
  ComPtr<ILTVServerConnection4> connection;
  // Holds the fake for as long as the connection bound to it is in use.
  ComPtr<IRESTServerObjectAdminImpl> admin;
};

// Builds a portal in the order the calls need: fill the script, move it into the fake, bind the
// fake, read the description. Anything put into the script after the move would not reach the
// fake. The flag chooses between a portal on the premises and an online one through the "isPortal"
// value of the description.
PortalConnection Portal(bool onPremises, const char16_t* serviceUrl,
                        const char16_t* hostingAdminUrl) {
  RegisterLibraryClasses();
  FakeAdminScript script;
  script.portal = true;
  script.rest = false;
  script.portalSelf = onPremises ? u"{\"isPortal\":true}" : u"{\"isPortal\":false}";
  ComPtr<ILHBServerObjectConfiguration> configuration;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LHBServerObjectConfiguration, configuration), S_OK);
  configuration->put_ServiceURL(Bstr(serviceUrl).Get());
  script.configuration = configuration.TryAs<IServerObjectConfiguration>();
  ComPtr<CEnumLHBFederatedServerInfo> servers;
  EXPECT_EQ(MakeAtlObject(servers), S_OK);
  // The server that is not hosting comes first, with "OTHER" as its admin URL. Code that took the
  // first server instead of the one marked as hosted would give a URL starting with OTHER.
  for (bool hosted : {false, true}) {
    ComPtr<ILHBFederatedServerInfo> server;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LHBFederatedServerInfo, server), S_OK);
    server->put_AdminURL(Bstr(hosted ? hostingAdminUrl : u"OTHER").Get());
    server->put_IsHosted(hosted ? VARIANT_TRUE : VARIANT_FALSE);
    servers->Add(server.Get(), false);
  }
  servers->QueryInterface(IID_IEnumLHBFederatedServerInfo,
                          reinterpret_cast<void**>(script.federated.Put()));
  PortalConnection made;
  made.connection = SiteConnection(3, u"S", u"R", u"A");
  made.admin = MakeObject<FakeServerObjectAdmin>(std::move(script));
  EXPECT_EQ(Inside(made.connection)->BindServerObjectAdmin(made.admin.Get()), S_OK);
  // Must follow the binding, because the description comes from the bound administration object.
  EXPECT_EQ(Inside(made.connection)->ReadPortalDescription(), S_OK);
  return made;
}

// For a portal the base URLs S, R and A of the connection do not appear in the result; the "S"
// expected below is the hosting server's admin URL.
TEST(ServiceUrlTest, HostedServiceUrlsOfAPortal) {
  const char16_t* hosted = u"P/rest/services/Hosted/Roads/FeatureServer";
  std::u16string url;
  PortalConnection online = Portal(false, hosted, u"S");
  EXPECT_EQ(Url(online.connection, 1, u"Roads", u"FeatureServer", nullptr, url), S_OK);
  EXPECT_EQ(url, hosted);
  EXPECT_EQ(Url(online.connection, 2, u"Roads", u"FeatureServer", nullptr, url), S_OK);
  // An online portal derives the admin URL from the service URL by inserting "admin" after "rest";
  // the slash before the type stays.
  EXPECT_EQ(url, u"P/rest/admin/services/Hosted/Roads/FeatureServer");
  // S_FALSE and not an error: the request is valid, but a hosted service has no URL of kind 0.
  EXPECT_EQ(Url(online.connection, 0, u"Roads", u"FeatureServer", nullptr, url), S_FALSE);

  PortalConnection onPremises = Portal(true, hosted, u"S");
  EXPECT_EQ(Url(onPremises.connection, 2, u"Roads", u"FeatureServer", nullptr, url), S_OK);
  // On the premises the path starts from the hosting server's admin URL, here "S", and ends in the
  // dotted form. The folder "Hosted" is taken from the service URL, since the call passes only
  // "Roads".
  EXPECT_EQ(url, u"S/admin/services/Hosted/Roads.FeatureServer");

  // This service URL has no "rest" part, so the path needed for the admin URL cannot be cut out of
  // it.
  PortalConnection noRest = Portal(true, u"P/services/Roads/FeatureServer", u"S");
  EXPECT_EQ(Url(noRest.connection, 2, u"Roads", u"FeatureServer", nullptr, url), E_UNEXPECTED);
  // The hosting server has an empty admin URL. The call must fail and not fall back to the other
  // server's "OTHER".
  PortalConnection noHostingAdmin = Portal(true, hosted, u"");
  EXPECT_EQ(Url(noHostingAdmin.connection, 2, u"Roads", u"FeatureServer", nullptr, url),
            E_UNEXPECTED);
}

TEST(ServiceUrlTest, ServerObjectUrlTakesTheNamesParts) {
  RegisterLibraryClasses();
  ComPtr<ILTVServerObjectName2> name;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerObjectName, name), S_OK);
  name->put_Name(Bstr(u"Parcels").Get());
  name->put_Type(Bstr(u"MySoe").Get());
  name->put_ParentType(Bstr(u"MapServer").Get());
  // Differs from anything the connection could build, so the result shows whether the stored URL
  // or the parts were used.
  name->put_URL(Bstr(u"http://stored/url").Get());
  ComPtr<ILTVServerConnection4> site = SiteConnection(1, u"S", u"R", u"A");
  Bstr url;
  ASSERT_EQ(site->GetServerObjectUrl(1, name.Get(), url.Put()), S_OK);
  // A site builds the URL from name, type and parent type and ignores the stored one.
  EXPECT_EQ(url.View(), u"R/services/Parcels/MapServer/exts/MySoe");
  EXPECT_EQ(site->GetServerObjectUrl(1, nullptr, url.Put()), E_POINTER);

  // A portal hands out the URL the name holds.
  PortalConnection portal = Portal(false, u"P/rest/services/Parcels/MapServer", u"S");
  ASSERT_EQ(portal.connection->GetServerObjectUrl(1, name.Get(), url.Put()), S_OK);
  // Neither the parts nor the service URL in the fake's configuration are used here.
  EXPECT_EQ(url.View(), u"http://stored/url");
}

// ---- The cache of answers ---------------------------------------------------------------------

TEST(AnswerCacheTest, KeysJoinTheGivenParts) {
  struct Case {
    const char16_t* category;
    const char16_t* p1;
    const char16_t* p2;
    const char16_t* p3;
    const char16_t* key;
  };
  // A null part is left out together with its underscore, while an empty part still adds one:
  // "c_Metadata_Parcels_MapServer" and "c_Metadata_Parcels_MapServer_" are two different entries.
  // Storing and looking up must therefore agree on null or empty. Parts are joined unescaped, and
  // without a category the key is empty whatever the parts are.
  const Case cases[] = {
      {u"c_Metadata", u"Parcels", u"MapServer", nullptr, u"c_Metadata_Parcels_MapServer"},
      {u"c_Metadata", u"Parcels", u"MapServer", u"", u"c_Metadata_Parcels_MapServer_"},
      {u"c_Status", nullptr, u"Folder/A B", nullptr, u"c_Status_Folder/A B"},
      {u"c", nullptr, nullptr, nullptr, u"c"},
      {nullptr, u"Parcels", u"MapServer", nullptr, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.key));
    EXPECT_EQ(MakeResponseCacheKey(c.category, c.p1, c.p2, c.p3), c.key);
  }
}

TEST(AnswerCacheTest, HandsOutStoredObjectsUntilTheyExpire) {
  LONGLONG now = 100;
  // The clock reads the local variable by reference, so the test ages entries by adding to it
  // instead of waiting.
  platform::CExpiringCache cache([&now] { return now; }, 16);
  ComPtr<IPropertySet> object = MakeProperties({});
  CacheResponse(cache, Variant::FromUnknown(object.Get()), u"c_Types", u"a", nullptr, nullptr);
  // Only objects can be handed out. The text here and the null object below have valid keys, yet
  // asking for them later must report a miss.
  CacheResponse(cache, Variant::FromString(u"text"), u"c_Types", u"b", nullptr, nullptr);
  CacheResponse(cache, Variant::FromUnknown(nullptr), u"c_Types", u"c", nullptr, nullptr);

  ComPtr<IUnknown> out;
  // The last argument is the greatest age accepted; the entry has age 0 here. The value -1 used
  // below sets no limit, so those misses cannot be due to age.
  ASSERT_TRUE(GetCachedResponse(cache, u"c_Types", u"a", nullptr, nullptr, out.Put(), 30));
  // COM guarantees a stable pointer only for IUnknown, so identity is compared through that
  // interface.
  EXPECT_EQ(out.Get(), object.TryAs<IUnknown>().Get());
  EXPECT_FALSE(GetCachedResponse(cache, u"c_Types", u"b", nullptr, nullptr, out.Put(), -1));
  EXPECT_FALSE(GetCachedResponse(cache, u"c_Types", u"c", nullptr, nullptr, out.Put(), -1));
  // The empty second part makes the key "c_Types_a_", which is not the stored "c_Types_a".
  EXPECT_FALSE(GetCachedResponse(cache, u"c_Types", u"a", u"", nullptr, out.Put(), -1));
  EXPECT_FALSE(GetCachedResponse(cache, nullptr, u"a", nullptr, nullptr, out.Put(), -1));
  EXPECT_FALSE(GetCachedResponse(cache, u"c_Types", u"a", nullptr, nullptr, nullptr, -1));

  // The clock goes from 100 to 131, so the entry is 31 old, one more than the 30 allowed.
  now += 31;
  // A marker that is compared but not dereferenced. It is a raw pointer because a ComPtr would try
  // to release it; its survival shows that a miss leaves the output alone.
  IUnknown* untouched = reinterpret_cast<IUnknown*>(0x1);
  EXPECT_FALSE(GetCachedResponse(cache, u"c_Types", u"a", nullptr, nullptr, &untouched, 30));
  EXPECT_EQ(untouched, reinterpret_cast<IUnknown*>(0x1));
  // The entry is still there: the failed lookup judged its age for that call only and did not
  // remove it.
  EXPECT_TRUE(GetCachedResponse(cache, u"c_Types", u"a", nullptr, nullptr, out.Put(), -1));
}

// ---- Item information and metadata ------------------------------------------------------------

TEST(ServiceMetadataTest, AdministrationAnswersAreCachedPerConnection) {
  RegisterLibraryClasses();
  // Gives each connection its own fake and returns that fake as a raw pointer, so that the test
  // can count the requests it received.
  auto admin = [](ComPtr<IPropertySet> metadata, ComPtr<ILTVServerConnection4>& outConnection) {
    FakeAdminScript script;
    script.metadata = std::move(metadata);
    FakeServerObjectAdmin* fake = nullptr;
    outConnection = ConnectionWithFake(std::move(script), 1, 1, &fake);
    return fake;
  };

  // Two distinct sets, so that comparing pointers tells which fake an answer came from.
  ComPtr<IPropertySet> first = MakeProperties({{u"who", Text(u"first")}});
  ComPtr<IPropertySet> second = MakeProperties({{u"who", Text(u"second")}});
  ComPtr<ILTVServerConnection4> a, b;
  FakeServerObjectAdmin* fakeA = admin(first, a);
  FakeServerObjectAdmin* fakeB = admin(second, b);

  ComPtr<IPropertySet> answer;
  ASSERT_EQ(a->GetServiceMetadata(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), nullptr,
                                  answer.Put()),
            S_OK);
  EXPECT_EQ(answer.Get(), first.Get());
  ASSERT_EQ(a->GetServiceMetadata(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), nullptr,
                                  answer.Put()),
            S_OK);
  EXPECT_EQ(answer.Get(), first.Get());
  // The count is the real proof of caching: the fake hands out the same object on each request, so
  // equal pointers alone would not show it.
  EXPECT_EQ(fakeA->metadataRequests.size(), 1u);
  // Another connection (another user) asks its own site.
  ASSERT_EQ(b->GetServiceMetadata(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), nullptr,
                                  answer.Put()),
            S_OK);
  EXPECT_EQ(answer.Get(), second.Get());
  // Name and type equal those asked of the first connection. A cache shared between connections
  // would have returned "first" and left this count at 0.
  EXPECT_EQ(fakeB->metadataRequests.size(), 1u);

  // An empty name is refused with the code for a missing pointer.
  EXPECT_EQ(a->GetServiceMetadata(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr, answer.Put()),
            E_POINTER);
  ComPtr<IItemInfo> info;
  EXPECT_EQ(
      a->GetServiceItemInfo(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(), nullptr, info.Put()),
      E_NOTIMPL);  // the fake's answer
}

TEST(ServiceMetadataTest, ConsumerReadsTheRestCatalogOnce) {
  RegisterLibraryClasses();
  LocalTestSite site(ServerTls::None, "/site");
  // One service answers with metadata and the other with status 500, so that success and failure
  // can be compared by their request counts.
  site.SetServiceInfo("Parcels", "MapServer", "metadata", 200,
                      "<?xml version=\"1.0\"?><metadata><title>Parcels</title></metadata>",
                      "text/xml");
  site.SetServiceInfo("Broken", "MapServer", "metadata", 500, "no");
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  // The converted URL is a temporary that lives until the end of this statement, so its character
  // pointer stays valid throughout the MakeProperties call.
  ComPtr<IPropertySet> set =
      MakeProperties({{u"URL", Text(U16(site.Url("/rest/services")).c_str())}});
  ComPtr<ILTVServerConnectionImpl> impl = connection.TryAs<ILTVServerConnectionImpl>();
  ASSERT_EQ(impl->SetConnectionProperties(set.Get()), S_OK);
  ASSERT_EQ(impl->Connect(0), S_OK);

  const std::string path = site.ServiceInfoPath("Parcels", "MapServer", "metadata");
  ComPtr<IPropertySet> first, again;
  ASSERT_EQ(connection->GetServiceMetadata(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(),
                                           nullptr, first.Put()),
            S_OK);
  ASSERT_EQ(connection->GetServiceMetadata(Bstr(u"Parcels").Get(), Bstr(u"MapServer").Get(),
                                           nullptr, again.Put()),
            S_OK);
  EXPECT_EQ(first.Get(), again.Get());
  // Two calls, one request: the second was answered without going to the site.
  EXPECT_EQ(site.Server().RequestsTo(path).size(), 1u);

  // A failure is not kept: the next call asks again.
  const std::string broken = site.ServiceInfoPath("Broken", "MapServer", "metadata");
  ComPtr<IPropertySet> none;
  EXPECT_TRUE(FAILED(connection->GetServiceMetadata(Bstr(u"Broken").Get(), Bstr(u"MapServer").Get(),
                                                    nullptr, none.Put())));
  EXPECT_TRUE(FAILED(connection->GetServiceMetadata(Bstr(u"Broken").Get(), Bstr(u"MapServer").Get(),
                                                    nullptr, none.Put())));
  // Two failed calls must give two requests. A cached failure would leave 1 and hide a service
  // that has recovered.
  EXPECT_EQ(site.Server().RequestsTo(broken).size(), 2u);
}

}  // namespace
}  // namespace ltv::test
