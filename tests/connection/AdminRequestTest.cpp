// The administrations' one request path: the URL and fields it sends, what it refuses, the
// time-out around the send, the error object of a failure and the three answer kinds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "LTVClient/ResultCodes.h"
#include "connection/AdminRequest.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpResponse.h"
#include "platform/http/IRequestTimeout.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"

namespace ltv::test {
namespace {

// Hands every request to a real request object and notes the time-out in force at each send.
class TimeoutWatchingRequester final
    : public ComObject<TimeoutWatchingRequester, IRestRequester, IRequestTimeout> {
 public:
  explicit TimeoutWatchingRequester(ComPtr<IRestRequester> inner) : m_inner(std::move(inner)) {}

  HRESULT Send(BSTR url, LONG read, IRequestParameterList* fields, IJsonObject** out) override {
    // Noted before forwarding, so the list has one entry per send in call order, even for a send
    // that then fails. The inner requester is never told this time-out and works under its own.
    seen.push_back(m_timeout);
    return m_inner->Send(url, read, fields, out);
  }
  // The admin calls tested here go through Send; one that took either of these two ways would fail
  // with E_NOTIMPL instead of passing unnoticed.
  HRESULT SendRaw(BSTR, LONG, IRequestParameterList*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT SendMultipart(BSTR, IPropertySetArray*, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT put_Timeout(LONG seconds) override {
    m_timeout = seconds;
    return S_OK;
  }
  HRESULT get_Timeout(LONG* outSeconds) override {
    *outSeconds = m_timeout;
    return S_OK;
  }

  std::vector<LONG> seen;

 private:
  ~TimeoutWatchingRequester() override = default;
  ComPtr<IRestRequester> m_inner;
  // Differs from the 600 and 1800 the test passes in, so a 45 seen later can only be the
  // requester's own value.
  LONG m_timeout = 45;
};

class AdminRequestTest : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests may use m_requester
  // without checking it.
  void SetUp() override {
    RegisterLibraryClasses();
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
    ASSERT_EQ(CreateRequester(properties.Get(), m_requester), S_OK);
    // The error object belongs to the thread and outlives a test; clearing it keeps an earlier one
    // from satisfying a later check.
    SetErrorInfo(0, nullptr);
  }
  // Ends without a slash, so the separators in the expected paths, the final one of "/admin/"
  // included, come from the code under test.
  platform::String Base() const { return platform::Utf8ToUtf16(m_server.Url("/admin")); }

  LocalHttpServer m_server;
  ComPtr<IRestRequester> m_requester;
};

// A segment marked true is a path value: its "/" stays a separator while the other special
// characters are encoded. The server logs the decoded path, so a "#" or "?" sent raw would cut the
// path off after "x" and the comparison would fail.
TEST_F(AdminRequestTest, EncodesEachSegmentAndSendsJsonFirst) {
  m_server.Answer("/admin/services/a b/x#?%/start", 200, R"({"status":"success"})");
  const AdminCall call{.path = {u"services", {u"a b/x#?%", true}, u"start"},
                       .access = AdminAccess::Change,
                       .fields = {{u"b", u"2"}, {u"a", u"1 & 3"}}};
  ComPtr<IJsonObject> answer;
  ASSERT_EQ(SendAdminCall(m_requester.Get(), Base(), 0, call, answer), S_OK);
  EXPECT_TRUE(answer);
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/admin/services/a b/x#?%/start");
  // The call does not list "f"; it is added in front. The others keep the order given, b before a,
  // and an unencoded "&" would have split the value "1 & 3" into two fields.
  const NameValues expected = {{"f", "json"}, {"b", "2"}, {"a", "1 & 3"}};
  EXPECT_EQ(requests[0].fields, expected);
}

// A call that names no access is sent as GET, and an empty path with trailingSlash gives the base
// URL plus "/".
TEST_F(AdminRequestTest, ReadingCallsGetTheRootWithItsSlash) {
  m_server.Answer("/admin/", 200, R"({"currentVersion":11})");
  ComPtr<IJsonObject> answer;
  ASSERT_EQ(SendAdminCall(m_requester.Get(), Base(), 0, {.trailingSlash = true}, answer), S_OK);
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].Field("f"), "json");
}

TEST_F(AdminRequestTest, RefusesUnsafeSegmentsBeforeAnyRequest) {
  // Dot segments are refused both as whole segments and between the slashes of a path value. A
  // slash is refused only in a segment not marked as a path value.
  const std::vector<AdminPathSegment> cases[] = {
      {u"services", u".."},
      {u".", u"start"},
      {u"services", platform::String(u"a/b")},  // a single value holding "/"
      {{u"a/../b", true}},                      // a path value with ".."
      {{u"a/./b", true}},
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(path[0].text));
    // Without this, the text left by the previous case would pass the description check for this
    // one.
    SetErrorInfo(0, nullptr);
    ComPtr<IJsonObject> answer;
    EXPECT_EQ(SendAdminCall(m_requester.Get(), Base(), 0, {.path = path}, answer), E_INVALIDARG);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  // One check after the loop covers all the cases, since a single request sent by any of them
  // would still be in the log.
  EXPECT_TRUE(m_server.Requests().empty());
}

// The third argument is the administration's time-out. A call's own timeoutSeconds wins over it,
// and 0 with no value in the call leaves the requester's setting alone.
TEST_F(AdminRequestTest, SendsUnderTheCallsTimeoutAndRestoresTheRequesters) {
  m_server.Answer("/admin/x", 200, R"({"ok":true})");
  ComPtr<IRestRequester> requester = MakeObject<TimeoutWatchingRequester>(m_requester);
  // The cast holds because requester was made as this very class just above; the ComPtr keeps
  // ownership, so the raw pointer must not outlive it.
  auto* watching = static_cast<TimeoutWatchingRequester*>(requester.Get());
  ComPtr<IJsonObject> answer;
  ASSERT_EQ(SendAdminCall(requester.Get(), Base(), 600, {.path = {u"x"}}, answer), S_OK);
  ASSERT_EQ(
      SendAdminCall(requester.Get(), Base(), 600, {.path = {u"x"}, .timeoutSeconds = 1800}, answer),
      S_OK);
  ASSERT_EQ(SendAdminCall(requester.Get(), Base(), 0, {.path = {u"x"}}, answer), S_OK);
  // The final 45 also shows that the value was put back after the 1800 send, not only at the end.
  EXPECT_EQ(watching->seen, (std::vector<LONG>{600, 1800, 45}));
  LONG after = 0;
  watching->get_Timeout(&after);
  EXPECT_EQ(after, 45);
}

// The source still names the request component, which shows that the admin layer passes the error
// object on instead of putting its own in place.
TEST_F(AdminRequestTest, KeepsTheRequestComponentsErrorObject) {
  m_server.Answer("/admin/x", 500, R"({"error":{"code":500,"message":"Broken here."}})");
  ComPtr<IJsonObject> answer;
  EXPECT_TRUE(FAILED(SendAdminCall(m_requester.Get(), Base(), 0, {.path = {u"x"}}, answer)));
  EXPECT_FALSE(answer);
  const ThreadError error = TakeThreadError();
  EXPECT_EQ(error.source, u"HttpRequester");
  EXPECT_NE(error.description.find(u"Broken here."), std::u16string::npos);
}

TEST_F(AdminRequestTest, ReadsTheAnswerAsTheCallSays) {
  struct Case {
    AdminAnswer kind;
    const char* body;
    HRESULT result;
    bool answered;
    const char16_t* description;
  };
  // Json hands over the body even when its status is "error", and None drops it. CheckedStatus
  // returns only a verdict: messages "A" and "B" are joined with a comma, a line break and a space
  // after "ERROR: ", while a body with no status gives plain E_FAIL and no error object.
  const Case cases[] = {
      {AdminAnswer::Json, R"({"status":"error"})", S_OK, true, nullptr},
      {AdminAnswer::None, R"({"a":1})", S_OK, false, nullptr},
      {AdminAnswer::CheckedStatus, R"({"status":"Success"})", S_OK, false, nullptr},
      {AdminAnswer::CheckedStatus, R"({"status":"error","messages":["A","B"]})",
       E_LTV_SERVER_REQUEST_FAILED, false, u"ERROR: A,\n B"},
      {AdminAnswer::CheckedStatus, R"({"code":1})", E_FAIL, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    m_server.Answer("/admin/x", 200, c.body);
    SetErrorInfo(0, nullptr);
    ComPtr<IJsonObject> answer;
    EXPECT_EQ(
        SendAdminCall(m_requester.Get(), Base(), 0,
                      {.path = {u"x"}, .access = AdminAccess::Change, .answer = c.kind}, answer),
        c.result);
    EXPECT_EQ(static_cast<bool>(answer), c.answered);
    const ThreadError error = TakeThreadError();
    // A null description stands for no error object at all, so a success that leaves one behind
    // fails here too.
    EXPECT_EQ(error.present, c.description != nullptr);
    if (c.description) {
      EXPECT_EQ(error.description, c.description);
    }
  }
}

TEST_F(AdminRequestTest, NeedsARequester) {
  ComPtr<IJsonObject> answer;
  EXPECT_EQ(SendAdminCall(nullptr, Base(), 0, {.path = {u"x"}}, answer), E_FAIL);
  EXPECT_TRUE(m_server.Requests().empty());
}

// ---- Calls sent as prepared requests of their own ---------------------------------------------

// Sends `call` below Base() as a prepared request; the result, and whether it was handed over.
struct PreparedSend {
  // Starts as a failure that was not sent, so a default-made value cannot pass for a completed
  // call.
  HRESULT result = E_FAIL;
  // Tells apart two kinds of failure: false when the call was stopped beforehand, true when the
  // send itself failed.
  bool sent = false;
  ComPtr<IHttpResponse> response;
  // 0 is no HTTP status, so a missing response cannot match an expected one.
  LONG Status() const {
    LONG status = 0;
    if (response) response->get_StatusCode(&status);
    return status;
  }
};

PreparedSend SendPrepared(const platform::String& base, const AdminCall& call,
                          const PreparedCallOptions& options = {}) {
  PreparedSend sent;
  sent.result = SendPreparedAdminCall(nullptr, base, call, options, sent.response, sent.sent);
  return sent;
}

TEST_F(AdminRequestTest, PreparedCallsSendThePathsUrlAndFieldsAndTheCallersAdditions) {
  m_server.Answer("/admin/a b/x", 200, R"({"ok":true})");
  const AdminCall call{.path = {u"a b", u"x"},
                       .access = AdminAccess::Change,
                       .fields = {{u"b", u"2"}, {u"a", u"1"}}};
  PreparedCallOptions options;
  // The hook's result decides whether the send goes ahead, so returning AddHeader's result lets a
  // failed addition stop it. The Bstr temporaries live until the call has returned.
  options.beforeSend = [](IHttpRequest* request) {
    return request->AddHeader(Bstr(u"X-Added").Get(), Bstr(u"yes").Get());
  };
  const PreparedSend sent = SendPrepared(Base(), call, options);
  ASSERT_EQ(sent.result, S_OK);
  EXPECT_TRUE(sent.sent);
  ComPtr<IJsonObject> answer;
  // Sending and reading are separate steps for prepared calls: the first yields a response object,
  // and the JSON is taken from it only here.
  ASSERT_EQ(ReadPreparedJsonAnswer(sent.response.Get(), E_UNEXPECTED, answer), S_OK);
  EXPECT_TRUE(answer);
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/admin/a b/x");
  const NameValues expected = {{"f", "json"}, {"b", "2"}, {"a", "1"}};
  EXPECT_EQ(requests[0].fields, expected);
  EXPECT_EQ(requests[0].Header("X-Added"), "yes");
}

TEST_F(AdminRequestTest, PreparedCallsHandBackARedirectionOnlyWhenAskedAndGoBareWhenAsked) {
  m_server.Redirect("/admin/old", 302, "/admin/new");
  m_server.Answer("/admin/new", 200, R"({})");
  struct Case {
    const char* label;
    bool followRedirects;
    bool withoutFields;
    LONG status;
    std::size_t requests;
    const char* query;
  };
  // Following the redirection costs two requests, one to "old" and one to "new", and ends in 200;
  // otherwise the 302 itself is the response. withoutFields leaves out even "f=json", hence the
  // empty query.
  const Case cases[] = {
      {"followed", true, false, 200, 2, "f=json"},
      {"handed back", false, false, 302, 1, "f=json"},
      {"handed back, the URL alone", false, true, 302, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The log grows across cases: without clearing it, the second case would count 2 + 1 = 3
    // requests instead of 1.
    m_server.ClearLog();
    PreparedCallOptions options;
    options.followRedirects = c.followRedirects;
    options.withoutFields = c.withoutFields;
    const PreparedSend sent = SendPrepared(Base(), {.path = {u"old"}}, options);
    ASSERT_EQ(sent.result, S_OK);
    EXPECT_EQ(sent.Status(), c.status);
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), c.requests);
    // The first entry is the request to "old" in each case, so its query shows what the call
    // itself built, not what the redirection led to.
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, c.query);
  }
}

TEST_F(AdminRequestTest, PreparedCallsStopBeforeAnyRequest) {
  PreparedCallOptions refusing;
  // The hook's own code must come back unchanged. No error object is expected, as neither the hook
  // nor the admin layer adds one, unlike the refused path segment.
  refusing.beforeSend = [](IHttpRequest*) { return E_ACCESSDENIED; };
  struct Case {
    const char* label;
    AdminCall call;
    PreparedCallOptions options;
    HRESULT result;
    bool described;
  };
  const Case cases[] = {
      {"unsafe segment", {.path = {u"services", u".."}}, {}, E_INVALIDARG, true},
      {"refused by the caller", {.path = {u"x"}}, refusing, E_ACCESSDENIED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SetErrorInfo(0, nullptr);
    const PreparedSend sent = SendPrepared(Base(), c.call, c.options);
    EXPECT_EQ(sent.result, c.result);
    EXPECT_FALSE(sent.sent);
    EXPECT_FALSE(sent.response);
    EXPECT_EQ(TakeThreadError().present, c.described);
  }
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(AdminRequestTest, PreparedCallsKeepTheRequestComponentsFailuresAndTimeout) {
  m_server.AnswerSlowly("/admin/slow", 2500, R"({"ok":true})");
  m_server.Answer("/admin/broken", 500, R"({"error":{"code":500,"message":"Broken here."}})");
  // Nothing answers: the send's own failure and error object.
  const PreparedSend unreachable = SendPrepared(u"http://127.0.0.1:1/admin", {.path = {u"x"}});
  EXPECT_TRUE(FAILED(unreachable.result));
  EXPECT_TRUE(unreachable.sent);
  EXPECT_TRUE(TakeThreadError().present);
  // The call's own time-out holds for its send.
  const PreparedSend slow = SendPrepared(Base(), {.path = {u"slow"}, .timeoutSeconds = 1});
  EXPECT_TRUE(FAILED(slow.result));
  EXPECT_TRUE(slow.sent);
  // Takes the time-out's error object off the thread, so that the text checked at the end can only
  // come from the broken answer.
  TakeThreadError();
  // An error answer comes back as its code with the request component's error object.
  const PreparedSend broken = SendPrepared(Base(), {.path = {u"broken"}});
  // An HTTP 500 is still a completed send, so the result is S_OK; the status turns into a failure
  // only when the answer is read.
  ASSERT_EQ(broken.result, S_OK);
  ComPtr<IJsonObject> answer;
  EXPECT_TRUE(FAILED(ReadPreparedJsonAnswer(broken.response.Get(), E_UNEXPECTED, answer)));
  EXPECT_FALSE(answer);
  EXPECT_NE(TakeThreadError().description.find(u"Broken here."), std::u16string::npos);
}

}  // namespace
}  // namespace ltv::test
