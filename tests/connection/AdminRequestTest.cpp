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
    seen.push_back(m_timeout);
    return m_inner->Send(url, read, fields, out);
  }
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
  LONG m_timeout = 45;
};

class AdminRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    ComPtr<IPropertySet> properties;
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
    ASSERT_EQ(CreateRequester(properties.Get(), m_requester), S_OK);
    SetErrorInfo(0, nullptr);
  }
  platform::String Base() const { return platform::Utf8ToUtf16(m_server.Url("/admin")); }

  LocalHttpServer m_server;
  ComPtr<IRestRequester> m_requester;
};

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
  const NameValues expected = {{"f", "json"}, {"b", "2"}, {"a", "1 & 3"}};
  EXPECT_EQ(requests[0].fields, expected);
}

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
  const std::vector<AdminPathSegment> cases[] = {
      {u"services", u".."},
      {u".", u"start"},
      {u"services", platform::String(u"a/b")},  // a single value holding "/"
      {{u"a/../b", true}},                      // a path value with ".."
      {{u"a/./b", true}},
  };
  for (const auto& path : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(path[0].text));
    SetErrorInfo(0, nullptr);
    ComPtr<IJsonObject> answer;
    EXPECT_EQ(SendAdminCall(m_requester.Get(), Base(), 0, {.path = path}, answer), E_INVALIDARG);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(AdminRequestTest, SendsUnderTheCallsTimeoutAndRestoresTheRequesters) {
  m_server.Answer("/admin/x", 200, R"({"ok":true})");
  ComPtr<IRestRequester> requester = MakeObject<TimeoutWatchingRequester>(m_requester);
  auto* watching = static_cast<TimeoutWatchingRequester*>(requester.Get());
  ComPtr<IJsonObject> answer;
  ASSERT_EQ(SendAdminCall(requester.Get(), Base(), 600, {.path = {u"x"}}, answer), S_OK);
  ASSERT_EQ(
      SendAdminCall(requester.Get(), Base(), 600, {.path = {u"x"}, .timeoutSeconds = 1800}, answer),
      S_OK);
  ASSERT_EQ(SendAdminCall(requester.Get(), Base(), 0, {.path = {u"x"}}, answer), S_OK);
  EXPECT_EQ(watching->seen, (std::vector<LONG>{600, 1800, 45}));
  LONG after = 0;
  watching->get_Timeout(&after);
  EXPECT_EQ(after, 45);
}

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

}  // namespace
}  // namespace ltv::test
