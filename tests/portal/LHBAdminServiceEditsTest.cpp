// A hosted service's JSON and edits on the hosting server: the edit URL, the scale-range modes,
// the tile export values, the refresh, and where the user's credentials may be sent.
#include <gtest/gtest.h>

#include "frame/Variant.h"
#include "platform/core/ServiceConstants.h"
#include "portal/HostingSiteFixture.h"

namespace ltv::test {
namespace {

// Runs the admin object's calls on hosted services against a recording test server and compares
// what was sent with the expected method, path and fields. A test builds a service configuration,
// passes it to m_admin, then reads the request back from the hosting server's log. That log is
// shared by the calls within a test, so loops clear it before each case; otherwise the check for a
// single request would count earlier ones. Refused calls are checked the other way round, by an
// error code and a log that stays empty.
class ServiceEditsTest : public HostingSiteTest {
 protected:
  // The size check does not stop the test, so an empty log yields a blank request whose fields
  // then fail the caller's comparisons instead of indexing an empty vector. With several requests
  // the first is returned and the failure is already recorded.
  RecordedRequest OnlyHostingRequest() {
    const std::vector<RecordedRequest> sent = HostingRequests();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? RecordedRequest{} : sent[0];
  }
};

TEST_F(ServiceEditsTest, EditsGoToTheAdminFormOfTheServiceUrl) {
  struct Case {
    std::string type;
    std::string path;
  };
  // The edit path depends on the type: a map service is joined to its name with a dot
  // (Roads.MapServer), a feature service with a slash (Roads/FeatureServer).
  for (const Case& c :
       {Case{"MapServer", "/hosting/lintra/admin/services/Hosted/Roads.MapServer/edit"},
        Case{"FeatureServer", "/hosting/lintra/admin/services/Hosted/Roads/FeatureServer/edit"}}) {
    SCOPED_TRACE(c.type);
    m_hosting.Server().ClearLog();
    ASSERT_EQ(
        m_admin->SetServiceScaleRange(
            Configuration("Roads", c.type, ServiceUrl("Roads", c.type)).Get(), 0, 500, nullptr),
        S_OK);
    const RecordedRequest edit = OnlyHostingRequest();
    EXPECT_EQ(edit.method, "POST");
    EXPECT_EQ(edit.path, c.path);
    EXPECT_EQ(edit.Header("Authorization"), std::string("Bearer ") + kUserToken);
  }
}

// A call either names a source item or gives both scales. The source form needs -1 for both
// scales, and the scale form needs an empty or null source; mixtures are refused without a
// request.
TEST_F(ServiceEditsTest, ScaleRangeModes) {
  struct Case {
    double minimum;
    double maximum;
    const char16_t* source;
    HRESULT expected;
    NameValues fields;
  };
  // In the refused rows, -1 with 500 gives only one scale, 0 and 0 with src1 gives scales and a
  // source together, and -1 with -1 and no source gives nothing to set. Zero is a real scale value
  // and is sent as "0".
  const Case cases[] = {
      {-1, -1, u"src1", S_OK, {{"f", "json"}, {"sourceItemId", "src1"}}},
      {0, 0, u"", S_OK, {{"f", "json"}, {"minScale", "0"}, {"maxScale", "0"}}},
      {1000.5, 50, nullptr, S_OK, {{"f", "json"}, {"minScale", "1000.5"}, {"maxScale", "50"}}},
      {-1, 500, u"", E_INVALIDARG, {}},
      {0, 0, u"src1", E_INVALIDARG, {}},
      {-1, -1, u"", E_INVALIDARG, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minimum << " " << c.maximum);
    m_hosting.Server().ClearLog();
    // The temporary Bstr lives until the whole comparison is evaluated, so its pointer stays valid
    // during the call. A null source in the table reaches the method as null, while u"" arrives as
    // an empty string.
    EXPECT_EQ(m_admin->SetServiceScaleRange(Roads().Get(), c.minimum, c.maximum,
                                            c.source ? Bstr(c.source).Get() : nullptr),
              c.expected);
    if (c.expected == S_OK) {
      EXPECT_EQ(OnlyHostingRequest().fields, c.fields);
    } else {
      EXPECT_TRUE(HostingRequests().empty());
    }
  }
  // The last accepted scales are what the service now reads back through its admin URL.
  m_hosting.Server().ClearLog();
  // -7 is a marker that no case sends, so a value left unwritten shows up. The expected 1000.5 and
  // 50 come from the third row, because the three rows after it are refused and change nothing.
  double minimum = -7;
  double maximum = -7;
  ASSERT_EQ(m_admin->GetServiceScaleRange(Roads().Get(), &minimum, &maximum), S_OK);
  EXPECT_EQ(minimum, 1000.5);
  EXPECT_EQ(maximum, 50);
  EXPECT_EQ(OnlyHostingRequest().path, "/hosting/lintra/admin/services/Roads.MapServer");
}

TEST_F(ServiceEditsTest, AScaleRangeWithoutMaximumWritesOnlyTheMinimum) {
  // With minScale present and maxScale absent, the call stores 2500 in the minimum and only then
  // fails, so callers must not take E_FAIL to mean that both outputs are untouched.
  Hosting().SetServiceJson({{"minScale", 2500}});
  double minimum = -7;
  double maximum = -7;
  EXPECT_EQ(m_admin->GetServiceScaleRange(Roads().Get(), &minimum, &maximum), E_FAIL);
  EXPECT_EQ(minimum, 2500);
  EXPECT_EQ(maximum, -7);
  // A failing request writes neither.
  m_hostingConnection->failure = E_UNEXPECTED;
  // Only the minimum needs resetting; the maximum still holds -7 from the call above.
  minimum = -7;
  EXPECT_EQ(m_admin->GetServiceScaleRange(Roads().Get(), &minimum, &maximum), E_UNEXPECTED);
  EXPECT_EQ(minimum, -7);
  EXPECT_EQ(m_admin->GetServiceScaleRange(Roads().Get(), nullptr, &maximum), E_POINTER);
}

TEST_F(ServiceEditsTest, TileExportValuesFromTheServiceProperties) {
  namespace constants = platform::ServiceConstants;
  struct Case {
    const char* name;
    Variant allowed;
    Variant count;
    std::string sentAllowed;
    std::string sentCount;
  };
  // The two properties are read by different rules. Allowed is true only for text, in either
  // letter case, so a boolean true is sent as "false". The count accepts a 32-bit integer or text,
  // where text without a number gives 0; a missing count or a double falls back to 10000.
  const Case cases[] = {
      {"text TRUE, number", Variant::FromString(u"TRUE"), Variant::FromInt32(250), "true", "250"},
      {"boolean true, text", Variant::FromBool(true), Variant::FromString(u"4000"), "false",
       "4000"},
      {"text false, no number", Variant::FromString(u"false"), Variant::FromString(u"abc"), "false",
       "0"},
      {"neither", Variant(), Variant(), "false", "10000"},
      {"other type of count", Variant::FromString(u"true"), Variant::FromDouble(5), "true",
       "10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_hosting.Server().ClearLog();
    ComPtr<IServerObjectConfiguration> roads = Roads();
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
    // An empty variant stands for a property that is absent, so it is left out of the set rather
    // than stored as an empty value.
    if (c.allowed.vt != VT_EMPTY) {
      properties->SetProperty(Bstr(constants::c_exportTilesAllowed).Get(), c.allowed);
    }
    if (c.count.vt != VT_EMPTY) {
      properties->SetProperty(Bstr(constants::c_maxExportTilesCount).Get(), c.count);
    }
    ASSERT_EQ(roads->put_Properties(properties.Get()), S_OK);
    ASSERT_EQ(m_admin->SetExportTilesSettings(roads.Get()), S_OK);
    const RecordedRequest edit = OnlyHostingRequest();
    EXPECT_EQ(edit.path, "/hosting/lintra/admin/services/Hosted/Roads.MapServer/edit");
    EXPECT_EQ(edit.fields, (NameValues{{"f", "json"},
                                       {"exportTilesAllowed", c.sentAllowed},
                                       {"maxExportTilesCount", c.sentCount}}));
  }
}

TEST_F(ServiceEditsTest, RefreshAndServiceJsonAddresses) {
  ASSERT_EQ(m_admin->RefreshHostedService(Roads().Get()), S_OK);
  RecordedRequest sent = OnlyHostingRequest();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/hosting/lintra/rest/services/Hosted/Roads/MapServer/refresh");
  EXPECT_EQ(sent.fields, (NameValues{{"f", "json"}, {"serviceDefinition", "true"}}));
  // Only VARIANT_TRUE reads through the admin URL; any other flag reads the service URL.
  struct Case {
    // VARIANT_TRUE is -1, so the value 1 in the second case is nonzero yet does not count as true.
    VARIANT_BOOL flag;
    std::string path;
  };
  for (const Case& c :
       {Case{VARIANT_TRUE, "/hosting/lintra/admin/services/Roads.MapServer"},
        Case{1, "/hosting/lintra/rest/services/Hosted/Roads/MapServer"},
        Case{VARIANT_FALSE, "/hosting/lintra/rest/services/Hosted/Roads/MapServer"}}) {
    SCOPED_TRACE(c.flag);
    m_hosting.Server().ClearLog();
    ComPtr<IJsonObject> json;
    ASSERT_EQ(m_admin->GetServiceJson(Roads().Get(), c.flag, json.Put()), S_OK);
    EXPECT_TRUE(json);
    EXPECT_EQ(OnlyHostingRequest().path, c.path);
  }
  m_hosting.Server().ClearLog();
  ComPtr<IJsonObject> description;
  // The description takes no flag and is read from the same admin address as GetServiceJson with
  // VARIANT_TRUE.
  ASSERT_EQ(m_admin->GetServiceDescriptionJson(Roads().Get(), description.Put()), S_OK);
  EXPECT_EQ(OnlyHostingRequest().path, "/hosting/lintra/admin/services/Roads.MapServer");
}

TEST_F(ServiceEditsTest, CredentialsGoOnlyToThePortalOrAServerItListsOverHttps) {
  // The portal's own origin needs no listing.
  const std::string onPortal = m_site.Url("/lintra/rest/services/Hosted/Roads/MapServer");
  ASSERT_EQ(m_admin->RefreshHostedService(Configuration("Roads", "MapServer", onPortal).Get()),
            S_OK);
  // The listed server over http, a host the portal does not list, and a user part that would
  // name another host: refused before anything is sent.
  std::string overHttp = ServiceUrl();
  // Replacing the five characters of "https" with "http" keeps host, port and path, so the scheme
  // is the only reason for refusal.
  overHttp.replace(0, 5, "http");
  // In the last address, everything before the @ is user information and the host is
  // elsewhere.invalid, so the check has to use the parsed host and not the text that follows the
  // scheme.
  const std::string refused[] = {
      overHttp, "https://elsewhere.invalid/lintra/rest/services/A/MapServer",
      "https://127.0.0.1@elsewhere.invalid/lintra/rest/services/A/MapServer"};
  // Refresh, edit and read are each tried, since all three would carry the user's credentials.
  for (const std::string& url : refused) {
    SCOPED_TRACE(url);
    ComPtr<IServerObjectConfiguration> configuration = Configuration("A", "MapServer", url);
    EXPECT_EQ(m_admin->RefreshHostedService(configuration.Get()), E_ACCESSDENIED);
    EXPECT_EQ(m_admin->SetServiceScaleRange(configuration.Get(), 0, 1, nullptr), E_ACCESSDENIED);
    ComPtr<IJsonObject> json;
    EXPECT_EQ(m_admin->GetServiceJson(configuration.Get(), VARIANT_FALSE, json.Put()),
              E_ACCESSDENIED);
  }
  // The log has not been cleared in this test, so this also shows that the first refresh went to
  // the portal's own server and not to the hosting server.
  EXPECT_TRUE(HostingRequests().empty());
  // Once the portal stops listing the hosting server, its own URLs are refused too.
  Content().SetServersAnswer(R"({"servers":[]})");
  // The same configuration is accepted in the other tests; only the portal's answer differs, so a
  // listing obtained earlier must not keep the server accepted.
  EXPECT_EQ(m_admin->RefreshHostedService(Roads().Get()), E_ACCESSDENIED);
  EXPECT_TRUE(HostingRequests().empty());
}

// The error code depends on the method: a null configuration gives E_FAIL from GetServiceJson but
// E_POINTER from GetServiceDescriptionJson. Callers that tell these codes apart rely on the
// difference.
TEST_F(ServiceEditsTest, ArgumentFailures) {
  ComPtr<IJsonObject> json;
  EXPECT_EQ(m_admin->GetServiceJson(nullptr, VARIANT_TRUE, json.Put()), E_FAIL);
  EXPECT_EQ(m_admin->GetServiceJson(Roads().Get(), VARIANT_TRUE, nullptr), E_POINTER);
  EXPECT_EQ(m_admin->GetServiceDescriptionJson(nullptr, json.Put()), E_POINTER);
  EXPECT_EQ(m_admin->SetServiceScaleRange(nullptr, 0, 0, nullptr), E_FAIL);
  EXPECT_EQ(m_admin->SetExportTilesSettings(nullptr), E_FAIL);
  // An empty address and a bare "Roads" without scheme or host fail as bad input with E_FAIL, not
  // with the E_ACCESSDENIED given to a well-formed address that is refused.
  EXPECT_EQ(m_admin->RefreshHostedService(Configuration("A", "MapServer", "").Get()), E_FAIL);
  EXPECT_EQ(m_admin->GetServiceJson(Configuration("A", "MapServer", "Roads").Get(), VARIANT_TRUE,
                                    json.Put()),
            E_FAIL);
  // The counter shows that the connection was not even asked, which an empty server log alone
  // would not prove.
  EXPECT_EQ(m_hostingConnection->asked, 0);
  EXPECT_TRUE(HostingRequests().empty());
}

}  // namespace
}  // namespace ltv::test
