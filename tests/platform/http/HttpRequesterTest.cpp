// HttpRequester through activation, against the local servers: the result table, fields on the
// wire, redirects, certificates, tokens, multipart ranges, downloads, time-outs, cancellation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "RequesterTestSupport.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IDownloadLimit.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IJsonResponse.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRequestMessageChannel.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/IRESTParameters.h"
#include "platform/http/IRequestTimeout.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"
#include "platform/http/ServiceUtilities.h"
#include "support/LocalHttpServer.h"
#include "support/LocalProxy.h"
#include "support/TestCertificates.h"

namespace ltv::platform {
namespace {

using http::BstrHolder;
using http::Ref;
using test::LocalHttpServer;
using test::ServerTls;

// A failed activation is recorded with EXPECT, since the ASSERT macros need a function that
// returns void. The test goes on with the reference as it is, so a crash right after such a
// message has its cause here.
template <class I>
Ref<I> Create(const CLSID& clsid) {
  Ref<I> out;
  EXPECT_EQ(BqCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), out.PutVoid()),
            S_OK);
  return out;
}

// The pairs are added in the order written, and the wire test relies on that order. The list
// belongs to the returned reference: in a call such as Send(url, 1, Fields({}).Get()) the
// temporary lives until the whole expression ends, so the raw pointer holds for the call but must
// not be kept after it.
Ref<IRequestParameterList> Fields(
    std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) {
  auto list = Create<IRequestParameterList>(CLSID_RequestParameterList);
  for (const auto& [name, value] : pairs) {
    BstrHolder n(name), v(value);
    list->AddString(n.Get(), v.Get());
  }
  return list;
}

using test_support::ErrorDescription;
using test_support::SetBool;
using test_support::SetText;

// A requester wired to a property set, trusting the test CA.
struct Requester {
  Ref<IRestRequester> rest = Create<IRestRequester>(CLSID_HttpRequester);
  Ref<IPropertySet> props = Create<IPropertySet>(CLSID_PropertySet);
  // The set stays connected after construction: tests change `props` between two sends, and the
  // next send goes by the new values. The CA file is put on the requester itself and not in the
  // set, so a test about the set's own CA property has to build its requester by hand.
  Requester() {
    rest.TryAs<IMessageChannel>()->put_Properties(props.Get());
    BstrHolder ca(Utf8ToUtf16(test::TestCertificates::Get().authority.certificate));
    rest.TryAs<IHttpRequesterOptions>()->put_CaCertificateFile(ca.Get());
  }
  // A `read` of 1 sends a GET and 0 a POST. `out` may stay null where a test needs only the result
  // code.
  HRESULT Send(const std::string& url, LONG read, IRequestParameterList* fields,
               IJsonObject** out = nullptr) {
    BstrHolder u(Utf8ToUtf16(url));
    return rest->Send(u.Get(), read, fields, out);
  }
};

// The servers are static because starting them for each test would be wasteful. The parameterized
// suites derived from this class run the suite set-up and tear-down again, one suite after the
// other, so each suite starts with new servers in the same two pointers.
class HttpRequesterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_plain = new LocalHttpServer();
    s_secure = new LocalHttpServer(ServerTls::CaSigned);
  }
  static void TearDownTestSuite() {
    delete s_plain;
    delete s_secure;
  }
  // Clearing the log forgets the recorded requests but keeps the routes, so request counts start
  // at zero in each test while paths registered earlier in the suite still answer. A test that
  // needs a different answer registers its path again or takes one of its own.
  void SetUp() override {
    s_plain->ClearLog();
    s_secure->ClearLog();
  }
  static LocalHttpServer* s_plain;
  static LocalHttpServer* s_secure;
};
LocalHttpServer* HttpRequesterTest::s_plain = nullptr;
LocalHttpServer* HttpRequesterTest::s_secure = nullptr;

// The expected code also picks the further checks: a success must hand back a JSON object, a
// failure must hand back none and leave a description. With `secure` the same answer is served
// over https, where it can map to another code.
struct ResultRow {
  const char* name;
  int status;
  std::string body;
  bool secure;
  HRESULT expected;
  std::u16string description;  // empty: not checked
};
class HttpRequesterResults : public HttpRequesterTest,
                             public ::testing::WithParamInterface<ResultRow> {};

TEST_P(HttpRequesterResults, MapsTheAnswer) {
  const ResultRow& row = GetParam();
  LocalHttpServer& server = row.secure ? *s_secure : *s_plain;
  server.Answer("/r", row.status, row.body);
  Requester requester;
  Ref<IJsonObject> json;
  // Clears the thread's error object, so that a description left by an earlier failure cannot pass
  // for this one's.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(requester.Send(server.Url("/r"), 1, Fields({{u"f", u"json"}}).Get(), json.Put()),
            row.expected);
  if (SUCCEEDED(row.expected)) {
    EXPECT_TRUE(json);
  } else {
    EXPECT_FALSE(json);
    const std::u16string description = ErrorDescription();
    EXPECT_FALSE(description.empty());
    if (!row.description.empty()) {
      EXPECT_EQ(description, row.description);
    }
  }
}
// An error object in the body counts even under HTTP status 200: codes 498, 499 and 401 all give
// E_UNAUTHORIZED. A body with "status":"error" but no error object is an ordinary answer. The two
// "SSL Required" rows have the same status and body: over plain http the result asks for https,
// over https it is a denied access. Details are joined to the message, so "Bad" with "field x"
// reads "Bad: field x".
INSTANTIATE_TEST_SUITE_P(
    Table, HttpRequesterResults,
    ::testing::Values(
        ResultRow{"Json", 200, R"({"a":1})", false, S_OK, u""},
        ResultRow{"StatusError", 200, R"({"status":"error","messages":["x"]})", false, S_OK, u""},
        ResultRow{"Unauthorized", 401, "", false, E_UNAUTHORIZED, u""},
        ResultRow{"JsonInvalidToken", 200, R"({"error":{"code":498,"message":"Invalid Token"}})",
                  false, E_UNAUTHORIZED, u"Invalid Token"},
        ResultRow{"JsonTokenRequired", 200, R"({"error":{"code":499,"message":"Token Required"}})",
                  false, E_UNAUTHORIZED, u""},
        ResultRow{"JsonUnauthorized", 200, R"({"error":{"code":401,"message":"No"}})", false,
                  E_UNAUTHORIZED, u""},
        ResultRow{"ProxyStatus", 407, "", false, E_HTTP_PROXY_AUTHENTICATION_REQUIRED, u""},
        ResultRow{"HttpsRequired", 403, R"({"error":{"code":403,"message":"SSL Required"}})", false,
                  E_HTTP_HTTPS_REQUIRED, u"SSL Required"},
        ResultRow{"Forbidden", 403, R"({"error":{"code":403,"message":"SSL Required"}})", true,
                  E_HTTP_ACCESS_DENIED, u""},
        ResultRow{"NotFound", 404, "", false, E_HTTP_NOT_FOUND, u""},
        ResultRow{"NotJson", 200, "<html>catalog</html>", false, E_HTTP_ENDPOINT_UNSUPPORTED, u""},
        ResultRow{"MethodNotAllowed", 405, "", false, E_HTTP_ENDPOINT_UNSUPPORTED, u""},
        ResultRow{"OtherClientError", 400,
                  R"({"error":{"code":400,"message":"Bad","details":["field x"]}})", false,
                  E_HTTP_REQUEST_REJECTED, u"Bad: field x"},
        ResultRow{"ServerError", 503, "busy", false, E_HTTP_SERVER_ERROR, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer's text reads as its UTF-16 form would: ASCII and other UTF-8 alike, ill-formed bytes
// as U+FFFD, and a broken text fails the same whatever its characters.
struct AnswerText {
  const char* name;
  std::string body;
  HRESULT expected;
  std::u16string value;  // of member "a" when expected succeeds
};
class HttpRequesterAnswerText : public HttpRequesterTest,
                                public ::testing::WithParamInterface<AnswerText> {};

// The request goes out with a null field list, which Send takes as no fields. Rows that expect a
// failure end after the result code, since there is no object to read member "a" from.
TEST_P(HttpRequesterAnswerText, ReadsTheTextAsItsUtf16Form) {
  s_plain->Answer("/t", 200, GetParam().body);
  Requester requester;
  Ref<IJsonObject> json;
  ASSERT_EQ(requester.Send(s_plain->Url("/t"), 1, nullptr, json.Put()), GetParam().expected);
  if (FAILED(GetParam().expected)) return;
  ASSERT_TRUE(json);
  BstrHolder name(u"a"), value;
  VARIANT_BOOL found = VARIANT_FALSE;
  ASSERT_EQ(json->GetString(name.Get(), value.Put(), &found), S_OK);
  EXPECT_TRUE(found);
  EXPECT_EQ(value.Text(), GetParam().value);
}
// The number of U+FFFD follows the ill-formed pieces, not the bytes: E2 82 is the start of a valid
// sequence cut short and gives one, while ED A0 80 gives three, because A0 may not follow ED and
// each byte then stands alone. In the last row the object is complete, but the text after it makes
// the whole answer fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, HttpRequesterAnswerText,
    ::testing::Values(
        AnswerText{"AsciiEscape", R"({"a":"caf\u00e9"})", S_OK, u"caf\u00e9"},
        AnswerText{"Utf8", "{\"a\":\"caf\xC3\xA9\"}", S_OK, u"caf\u00e9"},
        AnswerText{"Utf8BeyondTheBmp", "{\"a\":\"\xF0\x9F\x98\x80\"}", S_OK, u"\U0001F600"},
        AnswerText{"IllFormedByte", "{\"a\":\"x\xFFy\"}", S_OK, u"x\uFFFDy"},
        AnswerText{"TruncatedSequence", "{\"a\":\"x\xE2\x82\"}", S_OK, u"x\uFFFD"},
        AnswerText{"SurrogateBytes", "{\"a\":\"\xED\xA0\x80\"}", S_OK, u"\uFFFD\uFFFD\uFFFD"},
        AnswerText{"BrokenAscii", R"({"a":)", E_HTTP_ENDPOINT_UNSUPPORTED, u""},
        AnswerText{"BrokenUtf8", "{\"a\":\"\xC3\xA9", E_HTTP_ENDPOINT_UNSUPPORTED, u""},
        AnswerText{"ArrayAtTheTop", R"(  {"a":1} [)", E_HTTP_ENDPOINT_UNSUPPORTED, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case fails at a different stage: no listener on the port, a connection that ends without an
// answer, and a name that cannot be resolved, since the top-level domain "invalid" is reserved for
// that. Each must leave a description as well as its code.
TEST_F(HttpRequesterTest, TransportFailuresHaveCodesOfTheirOwn) {
  test::DroppingServer dropping;
  const struct {
    std::string url;
    HRESULT expected;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(test::UnusedLocalPort()) + "/x", E_HTTP_CANNOT_CONNECT},
      {dropping.Url("/x"), E_HTTP_CONNECTION_LOST},
      {"http://host.invalid/x", E_HTTP_HOST_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Requester requester;
    EXPECT_EQ(requester.Send(c.url, 1, Fields({}).Get()), c.expected);
    EXPECT_FALSE(ErrorDescription().empty());
  }
}

// A failure that says nothing answers at a URL, or that the server has nothing there, names the
// URL by scheme, host, port and path: never the user information, query or fragment, which may
// carry credentials. Other failures name no URL.
TEST_F(HttpRequesterTest, FailuresAboutTheAddressNameItWithoutCredentials) {
  const std::string deadRoot = "http://127.0.0.1:" + std::to_string(test::UnusedLocalPort());
  s_plain->Answer("/gone", 404, R"({"error":{"code":404,"message":"Not found"}})");
  s_plain->Answer("/busy", 503, "busy");
  const std::u16string gone = Utf8ToUtf16(s_plain->Url("/gone"));
  // The first URL carries a login, a query and a fragment, and its text must show none of them.
  // For the 404 the server's own message comes first and the address follows; for the 503 the
  // server did answer, so the text gives the status and no URL.
  const struct {
    std::string url;
    HRESULT expected;
    std::u16string text;
  } cases[] = {
      {"http://ann:secret@" + deadRoot.substr(7) + "/site/rest/info?token=t0k#top",
       E_HTTP_CANNOT_CONNECT,
       u"A connection to the server could not be made. Nothing answers at \"" +
           Utf8ToUtf16(deadRoot) + u"/site/rest/info\"."},
      {s_plain->Url("/gone") + "?token=t0k", E_HTTP_NOT_FOUND,
       u"Not found. The server has nothing at \"" + gone + u"\"."},
      {s_plain->Url("/busy"), E_HTTP_SERVER_ERROR,
       u"The server failed to process the request. (HTTP status 503)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    Requester requester;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(requester.Send(c.url, 1, Fields({{u"f", u"json"}}).Get()), c.expected);
    EXPECT_EQ(ErrorDescription(), c.text);
  }
  // A download that finds nothing says where.
  auto downloader = Create<IFileDownloader>(CLSID_HttpRequester);
  BstrHolder url(gone + u"?token=t0k");
  // The process id in the file name keeps test processes that run at the same time from using each
  // other's files; the other file tests here do the same.
  BstrHolder target(Utf8ToUtf16(
      (std::filesystem::temp_directory_path() / ("ltv-gone-" + std::to_string(::getpid())))
          .string()));
  EXPECT_EQ(downloader->Download(url.Get(), target.Get()), E_HTTP_NOT_FOUND);
  EXPECT_EQ(ErrorDescription(), u"Not found. The server has nothing at \"" + gone + u"\".");
}

// The same list is sent twice, as a GET and then as a POST, so a send must not use it up or change
// its order. The pair already in the URL comes before the list's fields in both.
TEST_F(HttpRequesterTest, KeepsFieldOrderAndEncodingOnTheWire) {
  s_plain->Answer("/p", 200, "{}");
  Requester requester;
  auto fields = Fields({{u"f", u"json"}, {u"z", u"a b&c=d"}, {u"a", u"\u00e9/?"}});
  BstrHolder flag(u"flag");
  fields->AddBoolean(flag.Get(), VARIANT_TRUE);
  BstrHolder num(u"num");
  fields->AddDouble(num.Get(), 0.1);
  for (LONG read : {1, 0}) {
    SCOPED_TRACE(read);
    s_plain->ClearLog();
    ASSERT_EQ(requester.Send(s_plain->Url("/p?x=1"), read, fields.Get()), S_OK);
    const auto seen = s_plain->RequestsTo("/p");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, read ? "GET" : "POST");
    // VARIANT_TRUE travels as the word "true", not as its number -1, and 0.1 as its short form
    // without the digits of its binary value.
    const test::NameValues expected = {{"x", "1"},          {"f", "json"},    {"z", "a b&c=d"},
                                       {"a", "\xc3\xa9/?"}, {"flag", "true"}, {"num", "0.1"}};
    EXPECT_EQ(seen[0].fields, expected);
    if (read) {
      // The raw query is compared as well, because decoded fields do not show how they were
      // written: a space is %20 and not a plus sign, "/" and "?" are escaped too, and U+00E9 goes
      // out as its two UTF-8 bytes, %C3%A9.
      EXPECT_EQ(seen[0].query, "x=1&f=json&z=a%20b%26c%3Dd&a=%C3%A9%2F%3F&flag=true&num=0.1");
    }
  }
}

// A request message of the caller's own: only its text counts.
class ForeignMessage final : public ComponentObject<ForeignMessage, IRequestMessage> {
 public:
  // The interface has no setter for the whole text, so the test fills this member through the
  // concrete class before the message is sent.
  std::u16string text;
  HRESULT put_MethodName(BSTR) override { return S_OK; }
  HRESULT put_Namespace(BSTR) override { return S_OK; }
  // Refuses on purpose: a requester that built the body from the parameters instead of the text
  // would fail on this message.
  HRESULT get_Parameters(IXMLSerializeData** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT get_MessageText(BSTR* out) override { return http::CopyOut(text, out); }

 private:
  friend class ComponentObject<ForeignMessage, IRequestMessage>;
  // The private destructor leaves destruction to the befriended base, so the object cannot be put
  // on the stack or deleted by hand while references to it are held.
  ~ForeignMessage() override = default;
};

// Catalog messages and a caller's own go out as the UTF-8 of their text; the answer's bytes,
// broken sequences included, read as their UTF-16 form reads.
TEST_F(HttpRequesterTest, RequestMessagesTravelAsTheUtf8OfTheirText) {
  // The lone FF between two valid sequences must become one U+FFFD without disturbing its
  // neighbours, so the value reads "café", the replacement character and U+1F600, with single
  // spaces between them.
  const std::string answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><R><V>"
      "caf\xC3\xA9 \xFF \xF0\x9F\x98\x80</V></R></s:Body></s:Envelope>";
  s_plain->Answer("/soap", 200, answer, "text/xml; charset=utf-8");
  Requester requester;
  auto channel = requester.rest.TryAs<IRequestMessageChannel>();
  ASSERT_TRUE(channel);
  Ref<IRequestMessage> own;
  ASSERT_EQ(channel->CreateRequestMessage(own.Put()), S_OK);
  // The value mixes two-byte and three-byte UTF-8 characters with "<", "&" and ">", so both the
  // encoding and the XML escaping have a part in the message text.
  BstrHolder method(u"Find"), space(u"urn:x"), name(u"Name"), value(u"\u00FC\u65E5 <&>");
  ASSERT_EQ(own->put_MethodName(method.Get()), S_OK);
  ASSERT_EQ(own->put_Namespace(space.Get()), S_OK);
  Ref<IXMLSerializeData> parameters;
  ASSERT_EQ(own->get_Parameters(parameters.Put()), S_OK);
  ASSERT_EQ(parameters->WriteString(name.Get(), value.Get()), S_OK);
  Ref<IRequestMessage> foreign;
  ASSERT_EQ(CreateComponent<ForeignMessage>(IID_IRequestMessage, foreign.PutVoid()), S_OK);
  static_cast<ForeignMessage*>(foreign.Get())->text =
      u"<x>\u00E9" + std::u16string(1, 0xDC00) + u"</x>";
  BstrHolder url(Utf8ToUtf16(s_plain->Url("/soap")));
  // Both kinds of message take the same path. The body is compared with the UTF-8 of the text the
  // message itself reports, so this loop ties the wire to get_MessageText and not to a fixed
  // envelope.
  for (IRequestMessage* message : {own.Get(), foreign.Get()}) {
    s_plain->ClearLog();
    BstrHolder text;
    ASSERT_EQ(message->get_MessageText(text.Put()), S_OK);
    Ref<IResponseMessage> read;
    ASSERT_EQ(channel->SendRequestMessage(url.Get(), message, read.Put()), S_OK);
    const auto seen = s_plain->RequestsTo("/soap");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, Utf16ToUtf8(text.Text()));
    EXPECT_EQ(seen[0].Header("Content-Type"), "text/xml; charset=utf-8");
    // The action is sent as an empty quoted string for both messages, although one of them names a
    // method.
    EXPECT_EQ(seen[0].Header("SOAPAction"), "\"\"");
    Ref<IXMLSerializeData> data;
    ASSERT_EQ(read->GetParameters(nullptr, data.Put()), S_OK);
    BstrHolder got;
    ASSERT_EQ(data->GetString(0, got.Put()), S_OK);
    EXPECT_EQ(got.Text(), u"caf\u00E9 \uFFFD \U0001F600");
  }
  // The same answer through SendMessage and the UTF-16 reader.
  BstrHolder type(u"text/xml; charset=utf-8"), body(u"<x/>"), wide;
  // SendMessage hands back the answer unparsed, so here the whole envelope is compared, with the
  // FF byte replaced in the same way as by the reader above.
  ASSERT_EQ(requester.rest.TryAs<IMessageChannel>()->SendMessage(url.Get(), type.Get(),
                                                                 body.Get(), wide.Put()),
            S_OK);
  EXPECT_EQ(wide.Text(), Utf8ToUtf16(answer));
}

// The first half follows the redirect without the caller noticing: one call, the JSON of the new
// address and one request there. The second half asks for the redirect itself, which needs the
// lower-level sender, since that one gives access to status and headers.
TEST_F(HttpRequesterTest, RedirectsFollowedOrHandedBack) {
  s_plain->Redirect("/old", 302, s_plain->Url("/new"));
  s_plain->Answer("/new", 200, R"({"moved":true})");
  Requester requester;
  Ref<IJsonObject> json;
  EXPECT_EQ(requester.Send(s_plain->Url("/old"), 1, Fields({{u"f", u"json"}}).Get(), json.Put()),
            S_OK);
  EXPECT_TRUE(json);
  EXPECT_EQ(s_plain->RequestsTo("/new").size(), 1u);

  // Switched off: the redirection status and its Location line reach the caller.
  auto sender = Create<IHttpSender>(CLSID_HttpRequester);
  // The option is reached through another interface of the same object, so it applies to the
  // sender used below and not to the requester above.
  sender.TryAs<IHttpRequesterOptions>()->put_FollowRedirects(0);
  auto request = Create<IHttpRequest>(CLSID_HttpRequest);
  BstrHolder url(Utf8ToUtf16(s_plain->Url("/old")));
  request->put_Url(url.Get());
  request->put_ReadRequest(1);
  Ref<IHttpResponse> response;
  // At this level a 302 is no failure: Send returns S_OK once there is an answer, and the caller
  // has to read the status.
  ASSERT_EQ(sender->Send(request.Get(), 0, response.Put()), S_OK);
  LONG status = 0;
  response->get_StatusCode(&status);
  EXPECT_EQ(status, 302);
  EXPECT_TRUE(ServiceUtilities::IsRedirection(status));
  Ref<IHttpHeaders> headers;
  ASSERT_EQ(response->get_Headers(headers.Put()), S_OK);
  Ref<IHttpHeader> location;
  // The lookup ignores case: "location" finds the header that the server wrote as "Location", and
  // GetText gives the full line with the name in the server's spelling.
  BstrHolder name(u"location");
  ASSERT_EQ(headers->GetHeader(name.Get(), location.Put()), S_OK);
  BstrHolder line;
  location->GetText(0, line.Put());
  EXPECT_EQ(line.Utf8(), "Location: " + s_plain->Url("/new"));
}

// The set's added CA file is trusted on every https exchange of a send, also on one that a plain
// http request was redirected to, and it is the only trust such a requester has.
TEST_F(HttpRequesterTest, TrustsTheAddedCaFileOnARedirectToHttps) {
  // The request starts at the plain server and only its second exchange uses TLS, so trust that
  // was set up from the first URL's scheme alone would be missing when it is needed.
  s_secure->Answer("/final", 200, R"({"a":1})");
  s_plain->Redirect("/start", 302, s_secure->Url("/final"));
  for (const bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "with the added CA file" : "without it");
    s_secure->ClearLog();
    // Built by hand because the Requester struct puts the test CA on every requester it makes, and
    // the pass without the file would then succeed too.
    auto rest = Create<IRestRequester>(CLSID_HttpRequester);
    auto props = Create<IPropertySet>(CLSID_PropertySet);
    if (trusted)
      SetText(props.Get(), u"LTV_CA_FILE", test::TestCertificates::Get().authority.certificate);
    rest.TryAs<IMessageChannel>()->put_Properties(props.Get());
    BstrHolder url(Utf8ToUtf16(s_plain->Url("/start")));
    Ref<IJsonObject> json;
    EXPECT_EQ(rest->Send(url.Get(), 1, nullptr, json.Put()),
              trusted ? S_OK : E_HTTP_CERTIFICATE_ERROR);
    // Without trust the exchange ends before the HTTP request is sent, so the secure server must
    // have recorded nothing.
    EXPECT_EQ(s_secure->RequestsTo("/final").size(), trusted ? 1u : 0u);
  }
}

TEST_F(HttpRequesterTest, RedirectLimitsHold) {
  s_plain->Redirect("/loop", 302, "/loop");
  s_secure->Redirect("/down", 302, s_plain->Url("/new"));
  s_plain->Answer("/new", 200, "{}");
  // The target is the same plain server under the name "localhost". The port does not change, so
  // the host name alone must be enough to count as another host.
  s_plain->Route("/away", [](const test::RecordedRequest&) {
    return test::Reply{
        307,
        "",
        "text/plain",
        {{"Location", "http://localhost:" + std::to_string(s_plain->Port()) + "/new"}},
        0};
  });
  Requester requester;
  EXPECT_EQ(requester.Send(s_plain->Url("/loop"), 1, Fields({}).Get()), E_HTTP_TOO_MANY_REDIRECTS);
  // Eleven requests are the first one and ten followed redirects; the redirect in the eleventh
  // answer is the one that goes over the limit.
  EXPECT_EQ(s_plain->RequestsTo("/loop").size(), 11u);
  // A step down from https to http is refused before the target is asked, so the log of "/new"
  // stays empty. The last check of this test needs that too, because it reads the first entry of
  // that log.
  EXPECT_EQ(requester.Send(s_secure->Url("/down"), 1, Fields({}).Get()), E_HTTP_INSECURE_REDIRECT);
  EXPECT_TRUE(s_plain->RequestsTo("/new").empty());
  // Another host gets no credentials.
  SetText(requester.props.Get(), u"externalToken", "secret-token");
  SetBool(requester.props.Get(), u"ALLOWINSECURETOKENURL", true);
  EXPECT_EQ(requester.Send(s_plain->Url("/away"), 1, Fields({}).Get()), S_OK);
  // The external token goes out as a Bearer header to the host that was asked for. After the
  // redirect the request still succeeds, but without the header.
  EXPECT_EQ(s_plain->RequestsTo("/away")[0].Header("Authorization"), "Bearer secret-token");
  EXPECT_FALSE(s_plain->RequestsTo("/new")[0].HasHeader("Authorization"));
}

TEST_F(HttpRequesterTest, AcquiresTokensAndSendsThemInAHeader) {
  // The password holds "@" and a space, so the login works only if the form encoding brings both
  // through unchanged.
  s_secure->ServeTokens("/tokens", "ann", "p@ss word", "tok1");
  s_secure->RequireToken("/data", "tok1", R"({"ok":true})");
  Requester requester;
  SetText(requester.props.Get(), u"USER", "ann");
  SetText(requester.props.Get(), u"PASSWORD", "p@ss word");
  SetText(requester.props.Get(), u"TOKENSERVICEURL", s_secure->Url("/tokens"));
  SetText(requester.props.Get(), u"REFERER", "https://app.example");
  // Two sends must cost one login: the token from the first is kept and used again for the second,
  // which the count of token requests below proves.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(requester.Send(s_secure->Url("/data"), 1, Fields({{u"f", u"json"}}).Get()), S_OK);
  }
  const auto tokenRequests = s_secure->RequestsTo("/tokens");
  ASSERT_EQ(tokenRequests.size(), 1u);
  EXPECT_EQ(tokenRequests[0].method, "POST");
  EXPECT_EQ(tokenRequests[0].Field("client"), "referer");
  EXPECT_EQ(tokenRequests[0].Field("referer"), "https://app.example");
  for (const auto& request : s_secure->RequestsTo("/data")) {
    // The token must not show up in the query, where it could end up in logs and addresses; the
    // data route is satisfied without it being there.
    EXPECT_EQ(request.query.find("tok1"), std::string::npos);
    EXPECT_EQ(request.Header("Referer"), "https://app.example");
  }
  // A refused login.
  SetText(requester.props.Get(), u"PASSWORD", "wrong");
  // With another user in the set, the kept token no longer serves and a new login is made. The
  // service refuses it, and its reason is added to the requester's own text after a colon.
  SetText(requester.props.Get(), u"USER", "bob");
  EXPECT_EQ(requester.Send(s_secure->Url("/data"), 1, Fields({}).Get()), E_UNAUTHORIZED);
  EXPECT_EQ(ErrorDescription(), u"Unable to generate token.: Invalid username or password.");
}

// Whatever expiry a token answer names (far future, past, not a number), the token is used and
// kept without its lifetime overflowing the clock.
TEST_F(HttpRequesterTest, AnyTokenExpiryIsHeldWithinTheClock) {
  // 9.2e18 lies just below 9223372036854775807, the largest signed 64-bit value, so it would
  // convert but leave little room for adding to it. 1e300 and -1e300 are beyond that type
  // altogether, 0 lies in the past, and the last one is a string instead of a number.
  const char* expiries[] = {"1e300", "9.2e18", "-1e300", "0", "\"soon\""};
  for (std::size_t i = 0; i < std::size(expiries); ++i) {
    SCOPED_TRACE(expiries[i]);
    // Each expiry gets its own token and data paths, so no case can pass with a token that was
    // fetched for another.
    const std::string tokens = "/tokens-x" + std::to_string(i);
    const std::string data = "/data-x" + std::to_string(i);
    s_secure->Answer(tokens, 200, std::string(R"({"token":"tokx","expires":)") + expiries[i] + "}");
    s_secure->RequireToken(data, "tokx", "{}");
    Requester requester;
    SetText(requester.props.Get(), u"USER", "ann");
    SetText(requester.props.Get(), u"PASSWORD", "pw");
    SetText(requester.props.Get(), u"TOKENSERVICEURL", s_secure->Url(tokens));
    EXPECT_EQ(requester.Send(s_secure->Url(data), 1, Fields({}).Get()), S_OK);
    EXPECT_EQ(requester.Send(s_secure->Url(data), 1, Fields({}).Get()), S_OK);
    // Only a lower bound is checked: a token that counts as expired may be fetched again for the
    // second send, one with a far expiry need not be.
    EXPECT_GE(s_secure->RequestsTo(tokens).size(), 1u);
  }
}

TEST_F(HttpRequesterTest, EncryptedPasswordIsDecryptedForTheTokenRequest) {
  // The key is process-wide state. It must be set before EncryptString and stay set until Send
  // returns, because the password is decrypted only when the token request is made. It is removed
  // at the end so that later tests run without it.
  setenv(kEncryptKeyVariable, "000819304d06603ce44daf5fc05ed62e689b1ee62bc7f7831c7e8cec6557a7c0", 1);
  // The service accepts only the plain password, so a successful send means that the requester
  // decrypted the value from the set.
  s_secure->ServeTokens("/tokens-e", "ann", "s3cret", "tok3");
  s_secure->RequireToken("/data-e", "tok3", "{}");
  Requester requester;
  SetText(requester.props.Get(), u"USER", "ann");
  VARIANT encrypted;
  VariantInit(&encrypted);
  ASSERT_EQ(Encrypt().EncryptString(u"s3cret", &encrypted), S_OK);
  BstrHolder name(u"PASSWORD");
  ASSERT_EQ(requester.props->SetProperty(name.Get(), encrypted), S_OK);
  // The variant is cleared before the send, so the set has to hold the encrypted value on its own.
  VariantClear(&encrypted);
  SetText(requester.props.Get(), u"TOKENSERVICEURL", s_secure->Url("/tokens-e"));
  EXPECT_EQ(requester.Send(s_secure->Url("/data-e"), 1, Fields({}).Get()), S_OK);
  ASSERT_EQ(s_secure->RequestsTo("/tokens-e").size(), 1u);
  unsetenv(kEncryptKeyVariable);
}

TEST_F(HttpRequesterTest, NoCredentialsOverPlainHttpUnlessAllowed) {
  s_plain->ServeTokens("/tokens", "ann", "pw", "tok2");
  s_plain->RequireToken("/data", "tok2", "{}");
  Requester requester;
  SetText(requester.props.Get(), u"USER", "ann");
  SetText(requester.props.Get(), u"PASSWORD", "pw");
  SetText(requester.props.Get(), u"TOKENSERVICEURL", s_plain->Url("/tokens"));
  // The refusal comes before the login: the token path has seen no request, so the password never
  // left. Allowing it in the set is enough for the same requester to succeed on its next send.
  EXPECT_EQ(requester.Send(s_plain->Url("/data"), 1, Fields({}).Get()), E_HTTP_HTTPS_REQUIRED);
  EXPECT_TRUE(s_plain->RequestsTo("/tokens").empty());
  SetBool(requester.props.Get(), u"ALLOWINSECURETOKENURL", true);
  EXPECT_EQ(requester.Send(s_plain->Url("/data"), 1, Fields({}).Get()), S_OK);
}

TEST(HttpRequesterCertificates, PinsTheAcceptedCertificateOnly) {
  // The port and the requester live outside the block because both are needed after the first
  // server is gone: the second server takes over the same port with another certificate, and the
  // requester still has its pin.
  int port = 0;
  Requester requester;
  {
    LocalHttpServer server(ServerTls::SelfSigned);
    port = server.Port();
    server.Answer("/x", 200, "{}");
    // This refusal has to come first. It gives the requester a certificate to show, and that is
    // the one pinned when the set later says false.
    EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()), E_HTTP_CERTIFICATE_ERROR);
    BstrHolder shown;
    requester.rest.TryAs<IHttpRequesterOptions>()->get_RefusedCertificate(shown.Put());
    EXPECT_EQ(shown.Text().size(), 64u);
    // The user accepts: SSLVERIFYPEER false pins the certificate shown.
    SetBool(requester.props.Get(), u"SSLVERIFYPEER", false);
    EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()), S_OK);
  }
  LocalHttpServer other(ServerTls::OtherSelfSigned, port);
  other.Answer("/x", 200, "{}");
  // Address and port match the pinned server but the certificate does not, so the pin must not
  // help, and the request must not reach the new server.
  EXPECT_EQ(requester.Send(other.Url("/x"), 1, Fields({}).Get()), E_HTTP_CERTIFICATE_ERROR);
  EXPECT_TRUE(other.Requests().empty());
  // A set that says false without a pin for this server still verifies.
  LocalHttpServer fresh(ServerTls::WrongHost);
  fresh.Answer("/x", 200, "{}");
  // A new requester has had no certificate refused, so there is nothing for the false value to pin
  // and verification stays on. The code differs from the one for the self-signed certificate.
  Requester second;
  SetBool(second.props.Get(), u"SSLVERIFYPEER", false);
  EXPECT_EQ(second.Send(fresh.Url("/x"), 1, Fields({}).Get()), E_HTTP_CERTIFICATE_ERROR2);
}

TEST_F(HttpRequesterTest, TimeoutAndCancellation) {
  // The answer takes 5 s, far longer than the 1 s time-out. The bound of 1.9 s leaves room for a
  // slow machine but would catch a time-out that is rounded up to 2 s.
  s_plain->AnswerSlowly("/slow", 5000, "{}");
  Requester requester;
  requester.rest.TryAs<IRequestTimeout>()->put_Timeout(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(requester.Send(s_plain->Url("/slow"), 1, Fields({}).Get()), E_HTTP_TIMEOUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));

  // The time-out is now longer than the 5 s answer, so neither it nor an early answer can explain
  // a send that ends as cancelled.
  requester.rest.TryAs<IRequestTimeout>()->put_Timeout(30);
  // Fetched before the thread starts, which uses it by reference; the variable must stay alive
  // until the join.
  auto options = requester.rest.TryAs<IHttpRequesterOptions>();
  std::thread canceller([&] {
    // The pause gives Send on the main thread time to start, so that Cancel meets a request under
    // way.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    options->Cancel();
  });
  EXPECT_EQ(requester.Send(s_plain->Url("/slow"), 1, Fields({}).Get()), E_HTTP_REQUEST_CANCELLED);
  // Must run before the end of the test: destroying a std::thread that was not joined ends the
  // process.
  canceller.join();
}

TEST_F(HttpRequesterTest, UploadsPartsWithAFileRange) {
  s_plain->Answer("/upload", 200, R"({"success":true})");
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-parts-" + std::to_string(::getpid())))
          .string();
  std::string content;
  // The bytes run through the values 0 to 250 in a cycle of 251. As 100000 is no multiple of 251,
  // the range starts within a cycle, at 100000 % 251 = 102, where the byte is 102 * 7 % 251 = 212
  // and not the 0 at the start of the file. A part read from a wrong offset therefore differs.
  for (int i = 0; i < 300000; ++i) content += static_cast<char>(i * 7 % 251);
  std::ofstream(path, std::ios::binary) << content;
  auto parts = Create<IPropertySetArray>(CLSID_PropertySetArray);
  BstrHolder f(u"f"), json(u"json"), file(u"file"), p(Utf8ToUtf16(path)),
      type(u"application/octet-stream"), chunk(u"part2.bin"), whole(u"whole");
  ASSERT_EQ(LTVClientUtils::AddValuePart(parts.Get(), f.Get(), json.Get()), S_OK);
  // The range covers bytes 100000 to 249999 of 300000, so it touches neither end of the file:
  // ignoring the offset or the length would each give other content.
  ASSERT_EQ(LTVClientUtils::AddFileRangePart(parts.Get(), file.Get(), chunk.Get(), p.Get(), 100000,
                                             150000, type.Get()),
            S_OK);
  ASSERT_EQ(LTVClientUtils::AddFilePart(parts.Get(), whole.Get(), p.Get(), type.Get()), S_OK);
  Requester requester;
  BstrHolder url(Utf8ToUtf16(s_plain->Url("/upload")));
  Ref<IJsonObject> answer;
  ASSERT_EQ(requester.rest->SendMultipart(url.Get(), parts.Get(), answer.Put()), S_OK);
  // The file may go only after SendMultipart has returned, because both file parts are read from
  // it.
  std::filesystem::remove(path);
  const auto seen = s_plain->RequestsTo("/upload");
  ASSERT_EQ(seen.size(), 1u);
  // With an Expect header the client would wait for the server's "100 Continue" before it sends
  // the body.
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
  ASSERT_EQ(seen[0].parts.size(), 3u);
  EXPECT_EQ(seen[0].parts[0].name, "f");
  EXPECT_EQ(seen[0].parts[0].content, "json");
  EXPECT_EQ(seen[0].parts[1].filename, "part2.bin");
  EXPECT_EQ(seen[0].parts[1].content, content.substr(100000, 150000));
  // The whole-file part is compared by size and checksum instead of by its bytes.
  EXPECT_EQ(seen[0].parts[2].size, content.size());
  EXPECT_EQ(seen[0].parts[2].checksum, test::Fnv1a64(content));
}

TEST_F(HttpRequesterTest, DownloadsLeaveNoFileOnError) {
  s_plain->Answer("/file.xml", 200, "<xml/>", "text/xml");
  auto downloader = Create<IFileDownloader>(CLSID_HttpRequester);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-download-" + std::to_string(::getpid())))
          .string();
  BstrHolder target(Utf8ToUtf16(path));
  BstrHolder good(Utf8ToUtf16(s_plain->Url("/file.xml"))), bad(Utf8ToUtf16(s_plain->Url("/none")));
  // The failing download runs first, while no file exists at the target, so a file found
  // afterwards could only come from it.
  EXPECT_EQ(downloader->Download(bad.Get(), target.Get()), E_HTTP_NOT_FOUND);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(downloader->Download(good.Get(), target.Get()), S_OK);
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<xml/>");
  std::filesystem::remove(path);
  // Looks for leftovers next to the target: neither the failed nor the finished download may leave
  // a file whose name continues the target's with ".part".
  const auto folder = std::filesystem::temp_directory_path();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().find("ltv-download-" + std::to_string(::getpid()) +
                                                    ".part"),
              std::string::npos);
  }
}

TEST_F(HttpRequesterTest, DownloadsStopAtTheirLimit) {
  const std::string body(3 * 1024 * 1024, 'x');
  s_plain->Answer("/big.bin", 200, body, "application/octet-stream");
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-capped-" + std::to_string(::getpid())))
          .string();
  BstrHolder target(Utf8ToUtf16(path)), url(Utf8ToUtf16(s_plain->Url("/big.bin")));
  struct Case {
    LONG limit;
    HRESULT expected;
  };
  // A limit of 0 means no limit, and a body exactly as large as the limit is still taken. One byte
  // less, 3145727 for a body of 3145728, fails, and 65536 is passed long before the body ends.
  const Case cases[] = {{0, S_OK},
                        {static_cast<LONG>(body.size()), S_OK},
                        {static_cast<LONG>(body.size()) - 1, E_HTTP_DOWNLOAD_TOO_LARGE},
                        {64 * 1024, E_HTTP_DOWNLOAD_TOO_LARGE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // Each case gets a new downloader, so it starts without a limit left by the case before.
    auto downloader = Create<IFileDownloader>(CLSID_HttpRequester);
    Ref<IDownloadLimit> limit;
    ASSERT_EQ(downloader->QueryInterface(IidOf<IDownloadLimit>(), limit.PutVoid()), S_OK);
    ASSERT_EQ(limit->put_DownloadLimit(c.limit), S_OK);
    // Removes the file of an earlier successful case, which would otherwise make the check that no
    // file exists fail. Removing a file that is not there is no error.
    std::filesystem::remove(path);
    EXPECT_EQ(downloader->Download(url.Get(), target.Get()), c.expected);
    if (SUCCEEDED(c.expected)) {
      EXPECT_EQ(std::filesystem::file_size(path), body.size());
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(ErrorDescription(), u"The download was larger than allowed.");
    // The search uses the bare name without a suffix, so it finds the target as well as any
    // partial file beside it.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path())) {
      EXPECT_EQ(entry.path().filename().string().find("ltv-capped-" + std::to_string(::getpid())),
                std::string::npos);
    }
  }
  std::filesystem::remove(path);
  Ref<IDownloadLimit> limit;
  auto downloader = Create<IFileDownloader>(CLSID_HttpRequester);
  ASSERT_EQ(downloader->QueryInterface(IidOf<IDownloadLimit>(), limit.PutVoid()), S_OK);
  // A negative limit is refused when it is set, not when the download runs.
  EXPECT_EQ(limit->put_DownloadLimit(-1), E_INVALIDARG);
}

TEST(HttpRequesterProxy, UsesTheStoreOnceAccepted) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.Answer("/x", 200, "{}");
  test::LocalProxy proxy("pu", "pp");
  // The requester is never handed this store, yet its sends go by it: the store's content is
  // shared within the process. That is why the test has to empty it at the end, or later tests
  // would go through a proxy that is gone.
  auto store = Create<IProxyCredentialsStore>(CLSID_ProxyCredentialsStore);
  BstrHolder proxyUrl(Utf8ToUtf16(proxy.Url())), user(u"pu"), password(u"pp"), none(u"");
  store->put_ProxyServer(proxyUrl.Get());
  Requester requester;
  EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()),
            E_HTTP_PROXY_AUTHENTICATION_REQUIRED);
  // These credentials are the right ones, but until they are marked as accepted the send fails
  // just as it did without any.
  store->put_User(user.Get());
  store->put_Password(password.Get());
  EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()),
            E_HTTP_PROXY_AUTHENTICATION_REQUIRED);
  // Credentials a proxy refused are dropped (the user is asked again) unless remembered.
  BstrHolder left;
  store->get_User(left.Put());
  EXPECT_EQ(left.Text(), u"");
  // The failed send emptied the store's user, so the credentials must be put in again before they
  // are accepted.
  store->put_User(user.Get());
  store->put_Password(password.Get());
  store->put_Accepted(VARIANT_TRUE);
  EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()), S_OK);
  // The https request travels through a tunnel, and only the accepted attempt may have opened one.
  EXPECT_EQ(proxy.Tunnels(), 1);
  store->put_ProxyServer(none.Get());
  store->Clear();
}

TEST(HttpRequesterProxy, AProxyThatDoesNotAnswerIsNamedWithoutItsLogin) {
  // The target itself is up and would answer, so a requester that went around the dead proxy would
  // succeed and fail this test.
  LocalHttpServer server;
  server.Answer("/x", 200, "{}");
  // Kept without scheme or login, so the same text serves for the proxy address with "pu:pp@" and
  // for the expected description without it.
  const std::string proxyRoot = "127.0.0.1:" + std::to_string(test::UnusedLocalPort());
  auto store = Create<IProxyCredentialsStore>(CLSID_ProxyCredentialsStore);
  BstrHolder proxyUrl(Utf8ToUtf16("http://pu:pp@" + proxyRoot)), none(u"");
  store->put_ProxyServer(proxyUrl.Get());
  Requester requester;
  EXPECT_EQ(requester.Send(server.Url("/x"), 1, Fields({}).Get()), E_HTTP_CANNOT_CONNECT);
  EXPECT_EQ(ErrorDescription(),
            u"A connection to the server could not be made. Nothing answers at \"" +
                Utf8ToUtf16(server.Url("/x")) + u"\" through the proxy \"http://" +
                Utf8ToUtf16(proxyRoot) + u"\".");
  store->put_ProxyServer(none.Get());
  store->Clear();
}

TEST(HttpRequesterObjects, JsonResponseReportsTheError) {
  LocalHttpServer server;
  server.Answer("/e", 200, R"({"error":{"code":403,"message":"Denied here"}})");
  auto sender = Create<IHttpSender>(CLSID_HttpRequester);
  // The prepared object is filled through one interface and sent through another, IHttpRequest, so
  // what Set stored must be what the sender reads.
  auto prepared = Create<IRESTParameters>(CLSID_RestRequest);
  BstrHolder url(Utf8ToUtf16(server.Url("/e")));
  ASSERT_EQ(prepared->Set(url.Get(), 1, Fields({{u"f", u"json"}}).Get()), S_OK);
  auto request = prepared.TryAs<IHttpRequest>();
  Ref<IHttpRequestParameters> parameters;
  ASSERT_EQ(request->get_Parameters(parameters.Put()), S_OK);
  // The "&" in the value would start a new pair if it were appended as it is. EncodePair escapes
  // it, AppendEncoded adds the ready text, and the server must read the value back as "k&1".
  BstrHolder key(u"serverkey"), secret(u"k&1"), pair;
  ASSERT_EQ(parameters->EncodePair(key.Get(), secret.Get(), pair.Put()), S_OK);
  ASSERT_EQ(parameters->AppendEncoded(pair.Get()), S_OK);
  Ref<IHttpResponse> response;
  // The send succeeds because the exchange did; the error is in the body and shows only when the
  // response is asked for it as JSON.
  ASSERT_EQ(sender->Send(request.Get(), 0, response.Put()), S_OK);
  EXPECT_EQ(server.Requests().at(0).Field("serverkey"), "k&1");
  auto json = response.TryAs<IJsonResponse>();
  VARIANT_BOOL isError = VARIANT_FALSE;
  ASSERT_EQ(json->get_IsError(&isError), S_OK);
  EXPECT_EQ(isError, VARIANT_TRUE);
  Ref<IErrorInfo> error;
  // Starts as a code that the check does not accept, so a GetError that leaves it untouched is
  // noticed.
  HRESULT code = E_FAIL;
  json->GetError(error.Put(), &code);
  // Code 403 over plain http gives a denied access here, whereas the result table has the same
  // code ask for https when the message is "SSL Required": the text decides between them.
  EXPECT_EQ(code, E_HTTP_ACCESS_DENIED);
  ASSERT_TRUE(error);
  BstrHolder description;
  error->GetDescription(description.Put());
  EXPECT_EQ(description.Text(), u"Denied here");
}

TEST(ServiceUtilities, HttpsUrlAndRedirection) {
  // Port 80 is the default of http and would be wrong after the change of scheme, so it is
  // dropped, while 8080 was chosen explicitly and stays. The scheme is matched without regard to
  // case, an https URL comes back unchanged, and anything else gives an empty text.
  const struct {
    std::u16string in;
    std::u16string out;
  } urls[] = {
      {u"http://host/site/rest", u"https://host/site/rest"},
      {u"http://host:80/site", u"https://host/site"},
      {u"HTTP://host:8080", u"https://host:8080"},
      {u"https://host/x", u"https://host/x"},
      {u"ftp://host/x", u""},
      {u"not a url", u""},
  };
  for (const auto& c : urls) {
    SCOPED_TRACE(Utf16ToUtf8(c.in));
    EXPECT_EQ(ServiceUtilities::GetServerHttpsUrl(c.in), c.out);
  }
  for (int status : {300, 301, 302, 303, 307, 308})
    EXPECT_TRUE(ServiceUtilities::IsRedirection(status));
  // 304 and 305 are in the 3xx range but do not count, so a test for 300 to 399 would be wrong.
  for (int status : {200, 304, 305, 400}) EXPECT_FALSE(ServiceUtilities::IsRedirection(status));
}

TEST(ServiceUtilities, ParseAndBuildUrl) {
  // The parts are scheme, host, port, path and the rest. The rest keeps its "?" and the fragment,
  // an IPv6 host keeps its brackets, and a missing port stays empty instead of becoming 80.
  // Nothing is lost, so BuildUrl can restore the exact URL.
  const struct {
    std::u16string url;
    bool parsed;
    std::u16string parts[5];
  } cases[] = {
      {u"https://host:6443/arcgis/rest?f=json#top", true,
       {u"https", u"host", u"6443", u"/arcgis/rest", u"?f=json#top"}},
      {u"http://host", true, {u"http", u"host", u"", u"", u""}},
      {u"http://[::1]:8080/a", true, {u"http", u"[::1]", u"8080", u"/a", u""}},
      {u"http://[::1]/a", true, {u"http", u"[::1]", u"", u"/a", u""}},
      {u"http:///nohost", false, {}},
      {u"no scheme", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.url));
    std::u16string parts[5];
    EXPECT_EQ(ServiceUtilities::ParseUrl(c.url, parts[0], parts[1], parts[2], parts[3], parts[4]),
              c.parsed);
    // Runs for the refused URLs too, whose five parts must all be empty.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(parts[i], c.parts[i]) << i;
    if (c.parsed) {
      EXPECT_EQ(ServiceUtilities::BuildUrl(parts[0], parts[1], parts[2], parts[3], parts[4]), c.url);
    }
  }
  EXPECT_EQ(ServiceUtilities::BuildUrl(u"https", u"", u"1", u"/x", u""), u"");
}

TEST(ServiceUtilities, PathSegmentsAreEncodedAndKeptInPlace) {
  // A "/" separates segments and stays, while everything special within a segment is escaped. The
  // percent sign is escaped too: "a%2F.." becomes "a%252F..", so the server decodes it to the
  // literal text and not to a slash followed by a parent step. Only segments that are exactly "."
  // or ".." are refused, at any place in the path; "..." is an ordinary name.
  const struct {
    std::u16string path;
    bool encoded;
    std::u16string out;
  } cases[] = {
      {u"Maps/Roads", true, u"Maps/Roads"},
      {u"My Maps/a?b#c", true, u"My%20Maps/a%3Fb%23c"},
      {u"caf\u00e9", true, u"caf%C3%A9"},
      {u"a%2F..", true, u"a%252F.."},
      {u"..", false, u""},
      {u"Maps/../admin", false, u""},
      {u"./x", false, u""},
      {u"x/.", false, u""},
      {u"...", true, u"..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.path));
    // Filled beforehand so that a refused path must be seen to clear the output and not merely to
    // leave it alone.
    std::u16string out = u"left";
    EXPECT_EQ(ServiceUtilities::EncodePathSegments(c.path, out), c.encoded);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace ltv::platform
