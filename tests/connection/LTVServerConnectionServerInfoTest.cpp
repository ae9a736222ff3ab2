// LTVServerConnection against a local test site: the REST information ("%s/info") and the site
// mode ("%s/mode") through the request component.
#include <gtest/gtest.h>

#include <memory>

#include "ConnectionTestSupport.h"
#include "connection/LTVServerConnection.h"
#include "support/LocalHttpServer.h"

namespace ltv::test {
namespace {

// Runs a connection against an HTTP server inside the test process. Each test scripts an answer
// for one path, builds a connection whose property set points there, calls it, and then counts the
// requests in the server's log to tell a cached answer from a fresh one. The static server and its
// log are shared by the tests of a suite, so the log is cleared before each test, and every plain
// test uses a path prefix of its own.
class ServerInfoTest : public ::testing::Test {
 protected:
  // SiteMode inherits these two functions, and gtest runs them once per suite, so each suite
  // starts a server of its own and drops it before the next suite begins.
  static void SetUpTestSuite() { s_server = std::make_unique<LocalHttpServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  // The mode cases all ask the same path and expect exactly two requests, so entries left by an
  // earlier case would break their count.
  void SetUp() override { s_server->ClearLog(); }

  // A connection whose working set carries the URLs the way a site connect writes them.
  static ComPtr<ILTVServerConnectionImpl2> SiteConnection(const char* site) {
    // For "/a" the RestURL below ends in "/a/rest"; the connection appends "/info", which gives
    // the path "/a/rest/info" that the tests script.
    const std::string base = s_server->Url(site);
    ComPtr<ILTVServerConnectionImpl2> connection;
    // ASSERT_EQ needs a function returning void, so this helper records failures with EXPECT_EQ
    // and goes on.
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
    ComPtr<IPropertySet> set =
        MakeProperties({{u"URL", Variant::FromString(Bstr::FromUtf8(base).Get())},
                        {u"RestURL", Variant::FromString(Bstr::FromUtf8(base + "/rest").Get())},
                        {u"AdminURL", Variant::FromString(Bstr::FromUtf8(base + "/admin").Get())},
                        {u"HTTPTIMEOUT", Int(10)}});
    EXPECT_EQ(connection->SetConnectionProperties(set.Get()), S_OK);
    return connection;
  }
  static HRESULT Info(const ComPtr<ILTVServerConnectionImpl2>& connection, Bstr& owning,
                      double& version) {
    // The cast reaches the overload that also gives the version; it holds because the object was
    // created from the class id of this very class.
    return static_cast<LTVServerConnection*>(connection.Get())
        ->GetServerInfo(owning.Put(), &version);
  }

  static inline std::unique_ptr<LocalHttpServer> s_server;
};

TEST_F(ServerInfoTest, AsksTheSiteOnceAndAnswersFromTheCaches) {
  s_server->Answer("/a/rest/info", 200,
                   R"({"currentVersion":11.1,"owningSystemUrl":"https://portal.test/p"})");
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/a");
  Bstr owning;
  double version = 0;
  ASSERT_EQ(Info(connection, owning, version), S_OK);
  EXPECT_EQ(owning.View(), u"https://portal.test/p");
  // The doubles are compared exactly, so parsing must yield the same double as the literal 11.1.
  EXPECT_EQ(version, 11.1);
  // The one-argument form must be served from what the first call stored, hence the single request
  // counted below.
  ASSERT_EQ(connection->GetServerInfo(owning.Put()), S_OK);
  EXPECT_EQ(owning.View(), u"https://portal.test/p");

  const auto requests = s_server->RequestsTo("/a/rest/info");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Field("f"), "json");
}

// A missing owner is remembered too: the first call, which asks the site, hands out a null string,
// the second an empty but allocated one, with no second request.
TEST_F(ServerInfoTest, SiteWithoutOwnerGivesNullThenEmptyText) {
  s_server->Answer("/b/rest/info", 200, R"({"currentVersion":10.9})");
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/b");
  Bstr owning;
  double version = 0;
  ASSERT_EQ(Info(connection, owning, version), S_OK);
  EXPECT_EQ(owning.Get(), nullptr);
  EXPECT_EQ(version, 10.9);
  ASSERT_EQ(Info(connection, owning, version), S_OK);
  ASSERT_NE(owning.Get(), nullptr);
  EXPECT_TRUE(owning.Empty());
  EXPECT_EQ(version, 10.9);
  EXPECT_EQ(s_server->RequestsTo("/b/rest/info").size(), 1u);
}

TEST_F(ServerInfoTest, AnswerWithoutVersionFails) {
  s_server->Answer("/c/rest/info", 200, R"({"owningSystemUrl":"https://portal.test/p"})");
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/c");
  Bstr owning;
  double version = 0;
  // Clears the thread's error object, so that the one read below can only come from this call.
  SetErrorInfo(0, nullptr);
  BSTR handedOut = nullptr;
  EXPECT_EQ(
      static_cast<LTVServerConnection*>(connection.Get())->GetServerInfo(&handedOut, &version),
      E_FAIL);
  EXPECT_EQ(handedOut, nullptr);
  // The variable started at 0, so -1 shows that the failing call wrote it.
  EXPECT_EQ(version, -1.0);
  ComPtr<IErrorInfo> error;
  // GetErrorInfo returns S_FALSE when no error object is set, so S_OK proves that the call left
  // one.
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  Bstr text;
  error->GetDescription(text.Put());
  EXPECT_EQ(text.View(), u"The server's information does not give its version.");
}

TEST_F(ServerInfoTest, AnAnswerThatIsNoObjectFailsWithItsText) {
  // Valid JSON, but the outermost value is an array; the object inside it must not be picked out.
  s_server->Answer("/e/rest/info", 200, R"([{"currentVersion":11.1}])");
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/e");
  Bstr owning;
  double version = 0;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(Info(connection, owning, version), E_FAIL);
  EXPECT_EQ(owning.Get(), nullptr);
  ComPtr<IErrorInfo> error;
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  Bstr text;
  error->GetDescription(text.Put());
  EXPECT_EQ(text.View(), u"The server's answer holds no JSON object.");
}

TEST_F(ServerInfoTest, FailingSiteLeavesTheCachesAlone) {
  s_server->Answer("/d/rest/info", 500, R"({"error":{"code":500,"message":"down"}})");
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/d");
  Bstr owning;
  double version = 0;
  SetErrorInfo(0, nullptr);
  EXPECT_TRUE(FAILED(Info(connection, owning, version)));
  EXPECT_EQ(owning.Get(), nullptr);
  // The request component's error object stays installed for the caller.
  ComPtr<IErrorInfo> error;
  EXPECT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  EXPECT_TRUE(error);
  EXPECT_TRUE(FAILED(Info(connection, owning, version)));
  // Both calls reached the site, so a failure is not remembered and a later call can still
  // succeed.
  EXPECT_EQ(s_server->RequestsTo("/d/rest/info").size(), 2u);
}

struct ModeCase {
  const char* label;
  int status;
  const char* body;
  VARIANT_BOOL readOnly;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SiteMode : public ServerInfoTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(SiteMode, ReadOnlyOnlyWhenTheSiteSaysSo) {
  s_server->Answer("/m/admin/mode", GetParam().status, GetParam().body);
  ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection("/m");
  // Starts at the opposite of the expected value: VARIANT_TRUE is -1, so -1 - (-1) = 0 and -1 - 0
  // = -1. A call that left the flag unwritten would fail the check.
  VARIANT_BOOL readOnly = VARIANT_TRUE - GetParam().readOnly;
  for (int call = 0; call < 2; ++call) {
    EXPECT_EQ(connection->get_IsSiteReadOnly(&readOnly), S_OK);
    EXPECT_EQ(readOnly, GetParam().readOnly);
  }
  const auto requests = s_server->RequestsTo("/m/admin/mode");
  // Two calls give two requests: unlike the server information, the mode is asked anew each time.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Field("f"), "json");
}

// The mode is compared without regard to letter case. A missing mode and a failing site both count
// as not read-only, and the accessor still returns S_OK.
INSTANTIATE_TEST_SUITE_P(
    Answers, SiteMode,
    ::testing::Values(ModeCase{"ReadOnly", 200, R"({"siteMode":"READ_ONLY"})", VARIANT_TRUE},
                      ModeCase{"ReadOnlyLowerCase", 200, R"({"siteMode":"read_only"})",
                               VARIANT_TRUE},
                      ModeCase{"Editable", 200, R"({"siteMode":"EDITABLE"})", VARIANT_FALSE},
                      ModeCase{"NoMode", 200, R"({})", VARIANT_FALSE},
                      ModeCase{"Failing", 503, R"({"error":{"code":503}})", VARIANT_FALSE}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace ltv::test
