// The request component against hostile answers of the local test site: drips bounded by the
// time-out, tokens and caller texts that would add headers, answers that are not HTTP and
// heads too large to take.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "RequesterTestSupport.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/IRequestTimeout.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"
#include "support/HostileRoutes.h"
#include "support/LocalProxy.h"
#include "support/LocalTestSite.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::platform {
namespace {

using http::BstrHolder;
using http::Ref;
using test::HostileRoutes;
using test::LocalTestSite;
using Clock = std::chrono::steady_clock;

using test_support::ErrorDescription;
using test_support::SetBool;
using test_support::SetText;

// A requester with a time-out of `seconds`, reading a property set of its own.
struct Requester {
  explicit Requester(LONG seconds = 2) {
    BqCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER, IidOf<IRestRequester>(),
                     rest.PutVoid());
    BqCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IidOf<IPropertySet>(),
                     props.PutVoid());
    rest.TryAs<IMessageChannel>()->put_Properties(props.Get());
    BstrHolder name(u"HTTPTIMEOUT");
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I4;
    value.lVal = seconds;
    props->SetProperty(name.Get(), value);
  }
  // A GET of `url` with "f" = "json"; the result, with the error object's text.
  HRESULT Get(const std::string& url) {
    Ref<IRequestParameterList> fields;
    BqCreateInstance(CLSID_RequestParameterList, nullptr, CLSCTX_INPROC_SERVER,
                     IidOf<IRequestParameterList>(), fields.PutVoid());
    BstrHolder f(u"f"), json(u"json"), u(Utf8ToUtf16(url));
    fields->AddString(f.Get(), json.Get());
    SetErrorInfo(0, nullptr);
    Ref<IJsonObject> answer;
    return rest->Send(u.Get(), 1, fields.Get(), answer.Put());
  }
  // Logs in at the site's token service, over plain http as the test site speaks it.
  void LogInAt(const std::string& tokenUrl) {
    SetText(props.Get(), u"TOKENSERVICEURL", tokenUrl);
    SetText(props.Get(), u"USER", "ann");
    SetText(props.Get(), u"PASSWORD", "secret");
    SetBool(props.Get(), u"ALLOWINSECURETOKENURL", true);
  }
  Ref<IRestRequester> rest;
  Ref<IPropertySet> props;
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class HostileAnswerTest : public ::testing::Test {
 protected:
  LocalTestSite m_site;
  HostileRoutes m_hostile{m_site};
};

// Every byte of a drip moves in time, so only a limit on the whole exchange stops it: a plain
// request, a token request and a download alike stop at the time-out of 2 s, long before the
// answer's 60 s.
TEST_F(HostileAnswerTest, ADripIsStoppedByTheTimeOutAsAWhole) {
  const std::string slow = std::string(300, ' ') + "{}";
  m_hostile.Drip("/slow", slow, 200);
  m_hostile.Drip(HostileRoutes::kToken, slow, 200);
  m_site.Server().Answer("/data", 200, "{}");
  const test::TempEnvironmentFolder temporary{"TMPDIR", "ltv-hostile-drip"};
  enum class Road { Plain, Token, Download };
  for (const Road road : {Road::Plain, Road::Token, Road::Download}) {
    SCOPED_TRACE(static_cast<int>(road));
    Requester requester;
    HRESULT hr = S_OK;
    const auto start = Clock::now();
    if (road == Road::Plain) {
      hr = requester.Get(m_site.Url("/slow"));
    } else if (road == Road::Token) {
      requester.LogInAt(m_site.Url(HostileRoutes::kToken));
      hr = requester.Get(m_site.Url("/data"));
    } else {
      BstrHolder url(Utf8ToUtf16(m_site.Url("/slow")));
      BstrHolder path(Utf8ToUtf16(temporary.Path() + "/slow.json"));
      hr = requester.rest.TryAs<IFileDownloader>()->Download(url.Get(), path.Get());
    }
    const double seconds = SecondsSince(start);
    EXPECT_EQ(hr, E_HTTP_TIMEOUT);
    EXPECT_EQ(ErrorDescription(), u"The request timed out.");
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 5.0);
  }
}

// A raised time-out, as an administration call puts it for its requests, bounds the whole
// exchange just the same.
TEST_F(HostileAnswerTest, ARaisedTimeOutBoundsTheWholeExchange) {
  m_hostile.Drip(HostileRoutes::kAdminRoot, std::string(300, ' ') + "{}", 200);
  Requester requester(60);
  requester.rest.TryAs<IRequestTimeout>()->put_Timeout(1);
  const auto start = Clock::now();
  EXPECT_EQ(requester.Get(m_site.Url(HostileRoutes::kAdminRoot)), E_HTTP_TIMEOUT);
  EXPECT_LT(SecondsSince(start), 4.0);
}

// A token that holds a control character would carry headers of the server's choosing into
// the next request: the token request fails with its own code, and nothing more is sent.
TEST_F(HostileAnswerTest, ATokenWithAControlCharacterIsRefused) {
  m_site.Server().Answer("/data", 200, "{}");
  for (const std::string& token : {std::string("tok\r\nX-Injected: yes"), std::string("tok\nX: 1"),
                                  std::string("tok\0x", 5), std::string("tok\x7f")}) {
    SCOPED_TRACE(token);
    m_site.ClearLog();
    m_hostile.ServeToken(token);
    Requester requester;
    requester.LogInAt(m_site.Url(HostileRoutes::kToken));
    EXPECT_EQ(requester.Get(m_site.Url("/data")), E_HTTP_BAD_TOKEN);
    EXPECT_EQ(ErrorDescription(), u"The token service answered with a token that is not valid.");
    EXPECT_TRUE(m_site.Server().RequestsTo("/data").empty());
  }
}

// A header value from the caller's texts (a referer, an external token) is refused before
// anything is sent when it holds a control character.
TEST_F(HostileAnswerTest, ACallersHeaderTextWithAControlCharacterIsRefused) {
  m_site.Server().Answer("/data", 200, "{}");
  struct Case {
    const char16_t* name;
    std::string value;
  };
  const Case cases[] = {{u"REFERER", "https://app.test\r\nX-Injected: yes"},
                        {u"REFERER", "https://app.test\tx"},
                        {u"externalToken", "tok\nX-Injected: yes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    m_site.ClearLog();
    Requester requester;
    SetText(requester.props.Get(), c.name, c.value);
    SetBool(requester.props.Get(), u"ALLOWINSECURETOKENURL", true);
    EXPECT_EQ(requester.Get(m_site.Url("/data")), E_HTTP_BAD_HEADER_VALUE);
    EXPECT_EQ(ErrorDescription(), u"A request header would hold a control character.");
    EXPECT_TRUE(m_site.Server().Requests().empty());
  }
}

// A proxy credential that holds a control character goes to no proxy.
TEST_F(HostileAnswerTest, AProxyCredentialWithAControlCharacterIsRefused) {
  m_site.Server().Answer("/data", 200, "{}");
  test::LocalProxy proxy("pu", "pp");
  Ref<IProxyCredentialsStore> store;
  ASSERT_EQ(BqCreateInstance(CLSID_ProxyCredentialsStore, nullptr, CLSCTX_INPROC_SERVER,
                             IidOf<IProxyCredentialsStore>(), store.PutVoid()),
            S_OK);
  BstrHolder proxyUrl(Utf8ToUtf16(proxy.Url())), user(u"pu"), password(u"pp\r\nX-Injected: yes"),
      none(u"");
  store->put_ProxyServer(proxyUrl.Get());
  store->put_User(user.Get());
  store->put_Password(password.Get());
  store->put_Accepted(VARIANT_TRUE);
  Requester requester;
  EXPECT_EQ(requester.Get(m_site.Url("/data")), E_HTTP_BAD_HEADER_VALUE);
  EXPECT_EQ(ErrorDescription(), u"A request header would hold a control character.");
  EXPECT_EQ(proxy.Refusals() + proxy.Tunnels() + proxy.Forwarded(), 0);
  EXPECT_TRUE(m_site.Server().Requests().empty());
  store->put_ProxyServer(none.Get());
  store->Clear();
}

// What the server sent says what went wrong: an answer that is not HTTP, a head too large.
TEST_F(HostileAnswerTest, AnAnswerThatIsNotHttpOrTooLargeSaysSo) {
  struct Case {
    const char* name;
    std::string answer;
    HRESULT expected;
    std::u16string text;
  };
  const std::string huge(10u << 20, 'a');
  const Case cases[] = {
      {"garbage status line", "GARBAGE 200 OK\r\nContent-Length: 2\r\n\r\n{}", E_HTTP_NOT_HTTP,
       u"The server's answer is not HTTP."},
      {"HTTP/0.9 body", "{\"currentVersion\":11}", E_HTTP_NOT_HTTP,
       u"The server's answer is not HTTP."},
      {"10 MiB header", "HTTP/1.1 200 OK\r\nX-Big: " + huge + "\r\nContent-Length: 2\r\n\r\n{}",
       E_HTTP_HEADER_TOO_LARGE, u"A header of the server's answer is too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawAnswerServer server(c.answer);
    Requester requester;
    EXPECT_EQ(requester.Get(server.Url("/x")), c.expected);
    EXPECT_EQ(ErrorDescription(), c.text);
  }
}

TEST_F(HostileAnswerTest, ATooLargeTokenSaysSo) {
  m_site.Server().Answer("/data", 200, "{}");
  m_hostile.ServeToken(std::string(10u << 20, 't'));
  Requester requester;
  requester.LogInAt(m_site.Url(HostileRoutes::kToken));
  EXPECT_EQ(requester.Get(m_site.Url("/data")), E_HTTP_BAD_TOKEN);
  EXPECT_EQ(ErrorDescription(), u"The token service answered with a token that is too large.");
  EXPECT_TRUE(m_site.Server().RequestsTo("/data").empty());
}

}  // namespace
}  // namespace ltv::platform
