// GetResponseJson over answers of the request component from the local test site (HTTP and
// HTTPS), and over answers that misbehave.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>

#include "CatalogTestSupport.h"
#include "ConnectionTestSupport.h"
#include "LTVClient/ResultCodes.h"
#include "connection/ResponseJson.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpRequest.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IMessageChannel.h"
#include "support/LocalTestSite.h"
#include "support/TestCertificates.h"

namespace ltv::test {
namespace {

// A fixed error object for the thread, to see whether a call replaced it.
void InstallStaleError() {
  // The creator object also implements IErrorInfo, the interface SetErrorInfo needs to make it the
  // thread's current error.
  ComPtr<ICreateErrorInfo> creator;
  ASSERT_EQ(CreateErrorInfo(creator.Put()), S_OK);
  // SetDescription takes a non-const pointer, hence the cast on the literal.
  creator->SetDescription(const_cast<LPOLESTR>(u"stale"));
  SetErrorInfo(0, creator.TryAs<IErrorInfo>().Get());
}

struct AnswerCase {
  const char* label;
  int status;
  const char* body;
  HRESULT hr;
  // the thread's error text afterwards, "{url}" standing for the URL asked; nullptr: a JSON
  // object came
  const char16_t* error;
};

// The answer of the request component to a read request for `url`.
static ComPtr<IHttpResponse> AnswerTo(const std::string& url) {
  ComPtr<IHttpSender> sender;
  EXPECT_EQ(BqCreateInstance(CLSID_HttpRequester, sender.Put()), S_OK);
  ComPtr<IMessageChannel> channel = sender.TryAs<IMessageChannel>();
  // The test authority's certificate has to be in the properties before Send, or the HTTPS site's
  // certificate could not be verified. Plain HTTP requests get it as well, which keeps one path
  // for both.
  channel->put_Properties(
      MakeProperties({{u"LTV_CA_FILE",
                       Text(Bstr::FromUtf8(TestCertificates::Get().authority.certificate).Get())}})
          .Get());
  ComPtr<IHttpRequest> request;
  EXPECT_EQ(BqCreateInstance(CLSID_HttpRequest, request.Put()), S_OK);
  request->put_Url(Bstr::FromUtf8(url).Get());
  request->put_ReadRequest(1);
  ComPtr<IHttpResponse> response;
  // Send succeeds even when the site answers 404: an HTTP error is part of the response, and
  // GetResponseJson is what turns it into a result code.
  EXPECT_EQ(sender->Send(request.Get(), 0, response.Put()), S_OK);
  return response;
}

using ResponseJsonOverTransport = SitePerTransport<std::tuple<ServerTls, AnswerCase>>;

// Each case runs over both transports with the same expectations, so the result must not depend on
// TLS.
TEST_P(ResponseJsonOverTransport, GivesTheJsonOrTheAnswersError) {
  const auto& [tls, c] = GetParam();
  LocalTestSite& site = SiteFor(tls);
  site.Server().Answer("/probe", c.status, c.body);
  const ComPtr<IHttpResponse> response = AnswerTo(site.Server().Url("/probe"));
  ASSERT_TRUE(response);

  // Installed after the request and right before the call under test, so a text other than "stale"
  // must have been set by GetResponseJson and not by the transport.
  InstallStaleError();
  ComPtr<IJsonObject> json;
  EXPECT_EQ(GetResponseJson(response.TryAs<IJsonResponse>().Get(), json.Put()), c.hr);
  if (c.error) {
    EXPECT_FALSE(json);
    std::u16string expected = c.error;
    // The site's address is known only at run time, so the table holds a placeholder; 5 is the
    // length of "{url}". Cases without it are compared as they stand.
    if (const std::size_t at = expected.find(u"{url}"); at != std::u16string::npos) {
      expected.replace(at, 5, platform::Utf8ToUtf16(site.Server().Url("/probe")));
    }
    EXPECT_EQ(ThreadErrorText(), expected);
  } else {
    ASSERT_TRUE(json);
    VARIANT_BOOL found = VARIANT_FALSE;
    Bstr value;
    EXPECT_EQ(json->GetString(Bstr(u"key").Get(), value.Put(), &found), S_OK);
    EXPECT_EQ(value.View(), u"value");
  }
}

// Status 200 alone is not success: a body with an "error" member fails with a code taken from it,
// here 498 giving E_UNAUTHORIZED, and a body that is not JSON counts as a service the server does
// not offer.
const AnswerCase kAnswers[] = {
    {"json", 200, R"({"key":"value"})", S_OK, nullptr},
    {"json error", 200, R"({"error":{"code":498,"message":"Invalid Token","details":[]}})",
     E_UNAUTHORIZED, u"Invalid Token"},
    {"http status", 404, "", E_HTTP_NOT_FOUND,
     u"The requested resource was not found on the server. (HTTP status 404) The server has "
     u"nothing at \"{url}\"."},
    {"not json", 200, "<html/>", E_HTTP_ENDPOINT_UNSUPPORTED,
     u"The server does not offer this service at the URL."},
};

// Two transports times four answers give eight tests.
INSTANTIATE_TEST_SUITE_P(Answers, ResponseJsonOverTransport,
                         ::testing::Combine(::testing::Values(ServerTls::None, ServerTls::CaSigned),
                                            ::testing::ValuesIn(kAnswers)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param) == ServerTls::None
                                                  ? "Http_"
                                                  : "Https_";
                           // Test names may hold only letters, digits and underscores, so "json
                           // error" over plain HTTP becomes "Http_json_error".
                           for (const char* p = std::get<1>(info.param).label; *p; ++p) {
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           }
                           return name;
                         });

// A server's own "not found" names the URL that had nothing, by scheme, host, port and path:
// never the login, query or fragment the caller's URL carried.
TEST(ResponseJsonTest, NotFoundNamesTheUrlWithoutItsLoginQueryOrFragment) {
  LocalTestSite site(ServerTls::None, "/instance");
  site.Server().Answer("/gone", 404, R"({"error":{"code":404,"message":"Not found"}})");
  const std::string url = site.Server().Url("/gone");
  std::string asked = url + "?token=t0k#top";
  asked.insert(asked.find("://") + 3, "ann:secret@");
  const ComPtr<IHttpResponse> response = AnswerTo(asked);
  ASSERT_TRUE(response);
  ComPtr<IJsonObject> json;
  EXPECT_EQ(GetResponseJson(response.TryAs<IJsonResponse>().Get(), json.Put()), E_HTTP_NOT_FOUND);
  // The server's own message comes first and replaces the general text with the status number that
  // an empty 404 body gets.
  EXPECT_EQ(ThreadErrorText(),
            u"Not found. The server has nothing at \"" + platform::Utf8ToUtf16(url) + u"\".");
}

// Reads a number from a real answer over HTTPS, where the other transport tests look only at a
// text member.
TEST(ResponseJsonTest, TheSitesInfoAnswerReadsAsJson) {
  LocalTestSite site(ServerTls::CaSigned, "/instance");
  site.SetInfo(R"({"currentVersion":10.91,"owningSystemUrl":"https://portal.test/p"})");
  ComPtr<IHttpSender> sender;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequester, sender.Put()), S_OK);
  sender.TryAs<IMessageChannel>()->put_Properties(
      MakeProperties({{u"LTV_CA_FILE",
                       Text(Bstr::FromUtf8(TestCertificates::Get().authority.certificate).Get())}})
          .Get());
  ComPtr<IHttpRequest> request;
  ASSERT_EQ(BqCreateInstance(CLSID_HttpRequest, request.Put()), S_OK);
  request->put_Url(Bstr::FromUtf8(site.Url("/rest/info")).Get());
  ComPtr<IHttpResponse> response;
  ASSERT_EQ(sender->Send(request.Get(), 0, response.Put()), S_OK);
  ComPtr<IJsonObject> json;
  ASSERT_EQ(GetResponseJson(response.TryAs<IJsonResponse>().Get(), json.Put()), S_OK);
  double version = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(json->GetDouble(Bstr(u"currentVersion").Get(), &version, &found), S_OK);
  EXPECT_EQ(version, 10.91);
}

// An answer whose questions give what the test sets.
class ScriptedResponse final : public platform::ComponentObject<ScriptedResponse, IJsonResponse> {
 public:
  // The defaults describe an error answer that fails with E_FAIL. The test changes these fields
  // between calls, so each check starts from the state the previous one left.
  HRESULT isErrorResult = S_OK;
  VARIANT_BOOL isError = VARIANT_TRUE;
  HRESULT code = E_FAIL;  // written through GetError's in-out code
  HRESULT get_IsError(VARIANT_BOOL* outIsError) override {
    *outIsError = isError;
    return isErrorResult;
  }
  HRESULT GetError(IErrorInfo** outError, HRESULT* inOutCode) override {
    *outError = nullptr;
    // GetResponseJson must pass E_FAIL in, so an answer that leaves the code alone still ends as a
    // failure.
    EXPECT_EQ(*inOutCode, E_FAIL);
    *inOutCode = code;
    return E_UNEXPECTED;  // not looked at
  }
  HRESULT get_Json(IJsonObject** outJson) override {
    *outJson = nullptr;
    return E_NOTIMPL;
  }

 private:
  // The destructor is private, so a test cannot delete the object directly; the base class needs
  // the friendship to do so.
  friend class platform::ComponentObject<ScriptedResponse, IJsonResponse>;
  ~ScriptedResponse() override = default;
};

TEST(ResponseJsonTest, MisbehavingAnswers) {
  ComPtr<IJsonResponse> response;
  ASSERT_EQ(platform::CreateComponent<ScriptedResponse>(IID_IJsonResponse, response.PutVoid()),
            S_OK);
  // The cast is valid because the object was created as a ScriptedResponse just above. `response`
  // owns it, so `script` must not outlive that pointer.
  auto* script = static_cast<ScriptedResponse*>(response.Get());
  ComPtr<IJsonObject> json;
  EXPECT_EQ(GetResponseJson(response.Get(), nullptr), E_POINTER);
  EXPECT_EQ(GetResponseJson(nullptr, json.Put()), E_POINTER);

  // When the question itself fails, its result is returned as it is, even though the answer has
  // also set its error flag.
  script->isErrorResult = E_OUTOFMEMORY;
  EXPECT_EQ(GetResponseJson(response.Get(), json.Put()), E_OUTOFMEMORY);

  // An error without an error object clears the thread's, and returns the answer's code.
  script->isErrorResult = S_OK;
  script->code = E_HTTP_ACCESS_DENIED;
  InstallStaleError();
  EXPECT_EQ(GetResponseJson(response.Get(), json.Put()), E_HTTP_ACCESS_DENIED);
  // The stale text must be gone: keeping it would pair the new code with the message of an
  // unrelated earlier error.
  EXPECT_EQ(ThreadErrorText(), u"<none>");

  // An error answer is never a success, whatever code it names.
  script->code = S_OK;
  EXPECT_EQ(GetResponseJson(response.Get(), json.Put()), E_FAIL);

  // With the error flag off the JSON is asked for, and the failure of get_Json comes back
  // unchanged with no object.
  script->isError = VARIANT_FALSE;
  EXPECT_EQ(GetResponseJson(response.Get(), json.Put()), E_NOTIMPL);
  EXPECT_FALSE(json);
}

}  // namespace
}  // namespace ltv::test
