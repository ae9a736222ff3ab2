// The tests' local servers themselves: how routes are picked, how JSON answers escape, and the
// test site's modules behind one host.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/http/CurlTransport.h"
#include "support/JsonReply.h"
#include "support/LocalTestSite.h"
#include "support/RouteTable.h"

namespace ltv::test {
namespace {

// Checks request routing at two levels: directly on a route table, and through real HTTP exchanges
// with servers the tests create in their own process. The table cases tell routes apart by the
// body each handler returns, so Named builds a handler that ignores its arguments and answers with
// its own label. JSON texts are compared either literally or by parsing them back. The server
// tests go through Send, which runs one CurlTransport exchange and hands back status and body.
// Each test builds its own table, server or site, so none depends on another's order.
CapturingHandler Named(std::string name) {
  return [name](const RecordedRequest&, const Captures&) { return Reply{200, name, "", {}, 0}; };
}

// One lookup and its expected outcome. An empty route means that no handler comes back, in which
// case otherMethod tells a path known only under another method from an unknown path.
struct RouteCase {
  const char* method;
  const char* path;
  const char* route;  // the route's name; "" none
  bool otherMethod;
  Captures captures;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// RouteCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.method << " " << c.path; }

class RouteTableRules : public ::testing::TestWithParam<RouteCase> {};

// All routes are registered for every case, so a case also proves that the other patterns do not
// interfere. An empty method in Add accepts any method.
TEST_P(RouteTableRules, PicksTheRouteAndItsCaptures) {
  RouteTable table;
  table.Add("", "/a/b", Named("exact-any"));
  // A route for the exact method beats one for any method: POST /a/b gives exact-post, while GET
  // falls back to exact-any.
  table.Add("POST", "/a/b", Named("exact-post"));
  table.Add("", "/services/{folder}/{rest}", Named("generic"));
  table.Add("", "/services/{folder}/{name}.{type}/start", Named("start"));
  table.Add("", "/items/{id}", Named("any-item"));
  table.Add("POST", "/items/{id}", Named("post-item"));
  // Added after /items/{id}, which also fits /items/special, yet the literal path must win, so
  // registration order does not decide.
  table.Add("", "/items/special", Named("special"));
  table.Add("DELETE", "/only-delete", Named("delete"));
  table.Add("PUT", "/put/{id}", Named("put"));
  table.Add("", "/replaced", Named("first"));
  // Adding the same method and pattern again replaces the earlier handler, hence "second" is
  // expected.
  table.Add("", "/replaced", Named("second"));

  const RouteCase& c = GetParam();
  const RouteTable::Found found = table.Find(c.method, c.path);
  // The handler is tested before the call because a failed lookup leaves it empty, and calling it
  // then would not yield a body to compare.
  EXPECT_EQ(found.handler ? found.handler({}, {}).body : "", c.route);
  EXPECT_EQ(found.otherMethod, c.otherMethod);
  EXPECT_EQ(found.captures, c.captures);
}

// For a.b.MapServer the name takes "a.b" and the type "MapServer", as the split falls at the last
// dot. GET on /put/1 fits only a PUT route, so otherMethod is true and the captures stay empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteTableRules,
    ::testing::Values(
        RouteCase{"GET", "/a/b", "exact-any", false, {}},
        RouteCase{"POST", "/a/b", "exact-post", false, {}},
        RouteCase{"GET",
                  "/services/Maps/Roads.MapServer/start",
                  "start",
                  false,
                  {{"folder", "Maps"}, {"name", "Roads"}, {"type", "MapServer"}}},
        // A capture takes the longest text that lets the rest match.
        RouteCase{"GET",
                  "/services/Maps/a.b.MapServer/start",
                  "start",
                  false,
                  {{"folder", "Maps"}, {"name", "a.b"}, {"type", "MapServer"}}},
        RouteCase{"GET", "/services/Maps/Roads", "generic", false,
                  {{"folder", "Maps"}, {"rest", "Roads"}}},
        // Captures never span a '/' and are never empty.
        RouteCase{"GET", "/services/Maps/Roads/start", "", false, {}},
        RouteCase{"GET", "/services//x.y/start", "", false, {}},
        RouteCase{"GET", "/services/Maps/.MapServer/start", "", false, {}},
        RouteCase{"POST", "/items/7", "post-item", false, {{"id", "7"}}},
        RouteCase{"GET", "/items/7", "any-item", false, {{"id", "7"}}},
        RouteCase{"GET", "/items/special", "special", false, {}},
        RouteCase{"GET", "/items/7/more", "", false, {}},
        RouteCase{"GET", "/only-delete", "", true, {}},
        RouteCase{"GET", "/put/1", "", true, {}},
        RouteCase{"GET", "/replaced", "second", false, {}},
        RouteCase{"GET", "/nowhere", "", false, {}}));

TEST(RouteTable, RefusesMalformedPatterns) {
  RouteTable table;
  // The three faults are a capture without a name, two captures with no text between them to mark
  // where the first ends, and a brace that is never closed.
  for (const char* pattern : {"/x/{}", "/x/{a}{b}", "/x/{open"}) {
    EXPECT_THROW(table.Add("", pattern, Named("x")), std::invalid_argument) << pattern;
  }
}

TEST(JsonQuoted, EscapesWhatJsonRequires) {
  const struct {
    std::string text;
    std::string quoted;
  } cases[] = {
      {"plain", R"("plain")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"a\nb\tc\x01", R"("a\nb\tc\u0001")"},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac\""},
      {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuoted(c.text), c.quoted) << c.text;
}

TEST(JsonReply, ErrorAnswersEscapeTheirTexts) {
  const Reply reply = JsonErrorReply(403, "no \"access\"\\", {"line\none"});
  // The error code travels in the JSON body while the HTTP status stays 200, so a client has to
  // read the body to notice the failure.
  EXPECT_EQ(reply.status, 200);
  const JsonValue parsed = JsonValue::parse(reply.body);
  EXPECT_EQ(parsed["error"]["code"], 403);
  EXPECT_EQ(parsed["error"]["message"], "no \"access\"\\");
  EXPECT_EQ(parsed["error"]["details"][0], "line\none");
  EXPECT_EQ(NotFoundReply().status, 404);
}

struct Answer {
  int status = 0;
  std::string body;
};

// Returns whatever status the server gave: a 404 or 405 still counts as a successful exchange, and
// only a transport failure trips the expectation. That expectation does not stop the test, so the
// caller's own checks still run afterwards.
Answer Send(const std::string& url, const std::string& method = "GET",
            std::vector<platform::HttpHeader> headers = {}) {
  platform::HttpRequest request;
  request.url = url;
  request.method = method;
  request.headers = std::move(headers);
  // The limits keep a server that does not answer from hanging the test run: two seconds to
  // connect, five for the whole exchange.
  request.connectTimeout = std::chrono::milliseconds(2000);
  request.totalTimeout = std::chrono::milliseconds(5000);
  platform::MemorySink sink;
  platform::HttpResponseHead head;
  EXPECT_EQ(platform::CurlTransport().Send(request, sink, head), S_OK) << url;
  return {head.status, sink.Text()};
}

TEST(LocalHttpServer, HandsCapturesToTheHandlerAndRefusesOtherMethods) {
  LocalHttpServer server;
  server.Route("POST", "/services/{folder}/{name}.{type}/start",
               [](const RecordedRequest&, const Captures& captures) {
                 return JsonReply(JsonValue{{"folder", captures.at("folder")},
                                            {"name", captures.at("name")},
                                            {"type", captures.at("type")}});
               });
  const Answer started = Send(server.Url("/services/Maps/Roads.MapServer/start"), "POST");
  EXPECT_EQ(started.status, 200);
  EXPECT_EQ(started.body, R"({"folder":"Maps","name":"Roads","type":"MapServer"})");
  // Same path but GET, the default method of Send: the path is known, so the answer is 405. The
  // next path lacks the name and type segment, fits no route and gives 404.
  EXPECT_EQ(Send(server.Url("/services/Maps/Roads.MapServer/start")).status, 405);
  EXPECT_EQ(Send(server.Url("/services/Maps/start")).status, 404);
}

TEST(LocalTestSite, TextsInItsJsonAnswersAreEscaped) {
  LocalTestSite site;
  // Holds a quote, a backslash and a control character, each of which would break the JSON answer
  // if it were inserted raw.
  const std::string token = "to\"k\\en\x01";
  site.SetAdminLogin("user", "pass", token);
  site.SetPortalSecretKey("key \"quoted\"");
  site.AddFolder("Fold\"er");
  const Answer tokens =
      Send(site.Url("/admin/generateToken?username=user&password=pass"), "POST");
  EXPECT_EQ(JsonValue::parse(tokens.body)["token"], token);
  EXPECT_EQ(JsonValue::parse(Send(site.Url("/admin/security/config/"), "POST")
                                 .body)["portalProperties"]["portalSecretKey"],
            "key \"quoted\"");
  EXPECT_EQ(JsonValue::parse(Send(site.Url("/rest/services")).body)["folders"][0], "Fold\"er");
}

TEST(LocalTestSite, ModulesServeUnderTheBasePathAndResetToANewSite) {
  LocalTestSite site(ServerTls::None, "/inst");
  // Compares addresses, so the template lookup and the named accessor must yield the same object
  // and not merely equal ones.
  EXPECT_EQ(&site.Module<CatalogModule>(), &site.Catalog());
  site.Catalog().AddService("Transport", {"Transport/Roads", "FeatureServer", "", "", "", ""});
  site.RestCatalog().SetInfo(R"({"currentVersion":12})");
  site.AdminRoot().SetRootAnswer(R"({"serverType":"X"})");
  site.Portal().SetSelf(R"({"isPortal":false})");
  site.SpatialDataServer().SetRootAnswer(R"({"serverType":"Native"})");
  site.SetAdminLogin("user", "pass", "token");
  // One answer joins two modules: the version comes from the text given to RestCatalog, the
  // service list from Catalog.
  EXPECT_EQ(Send(site.Url("/rest/services/Transport")).body,
            R"({"currentVersion":12,"folders":[],"services":[{"name":"Transport/Roads",)"
            R"("type":"FeatureServer"}]})");
  // With a login set, a request without a token gets error 499 instead of the root answer
  // configured above.
  EXPECT_EQ(Send(site.Url("/admin")).body, R"({"error":{"code":499,"message":"Token Required",)"
                                           R"("details":[]}})");
  // Server().Url leaves out the /inst prefix that site.Url adds, and nothing is served there.
  EXPECT_EQ(Send(site.Server().Url("/admin")).status, 404);
  EXPECT_EQ(Send(site.Url("/vdp/admin/"), "GET", {{"Authorization", "Bearer token"}}).body,
            R"({"serverType":"Native"})");

  site.Reset();
  // Looked at before any further request is sent, so that only the effect of Reset is seen.
  EXPECT_TRUE(site.Server().Requests().empty());
  EXPECT_EQ(Send(site.Url("/rest/services/Transport")).status, 404);
  EXPECT_EQ(Send(site.Url("/rest/info")).body, R"({"currentVersion":11.1})");
  // Sent without a token: getting the default answer rather than error 499 shows that Reset
  // dropped the login as well as the root answer.
  EXPECT_EQ(Send(site.Url("/admin")).body, R"({"currentVersion":11.1})");
  EXPECT_EQ(Send(site.Url("/vdp/admin")).body, R"({"currentVersion":11.1})");
  EXPECT_EQ(JsonValue::parse(Send(site.Url("/sharing/portals/self")).body)["isPortal"], true);
  EXPECT_TRUE(site.Catalog().Folders().empty());
}

}  // namespace
}  // namespace ltv::test
