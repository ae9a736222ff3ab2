// The site administration's request context: which answers it keeps (an exact S_OK only, one
// cache per administration object), the version gates on both sides and the warning after a
// server message.
#include <memory>
#include <string>

#include "frame/ComObject.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/IRequestTimeout.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/ScriptedDialogDriver.h"
#include "siteadmin/MeridonRestAdminContext.h"
#include "SiteAdminTestSupport.h"

namespace ltv::test {
namespace {

// A request object that answers every send with one JSON text and one result, and counts.
class CountingRequester final : public ComObject<CountingRequester, IRestRequester> {
 public:
  static constexpr const OLECHAR* kClassName = u"CountingRequester";
  CountingRequester(std::u16string answer, HRESULT result)
      : m_answer(std::move(answer)), m_result(result) {}

  // The address, method and parameters are ignored, so the check during the bind and the later
  // folder read get the same text. That text must therefore hold both "currentVersion" and
  // "folders".
  HRESULT Send(BSTR, LONG, IRequestParameterList*, IJsonObject** outAnswer) override {
    // Counted before the early return, so a send without an output pointer counts as well.
    ++sends;
    if (!outAnswer) return m_result;
    ComPtr<IJsonObject> answer;
    BqCreateInstance(CLSID_JsonObject, answer.Put());
    // Each send parses a new object, and Detach below passes its reference to the caller, so no
    // two callers share one answer.
    answer->Parse(Bstr(m_answer).Get());
    *outAnswer = answer.Detach();
    return m_result;
  }
  HRESULT SendRaw(BSTR, LONG, IRequestParameterList*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT SendMultipart(BSTR, IPropertySetArray*, IJsonObject**) override { return E_NOTIMPL; }

  // Public so that a test can watch the count while the administration uses the object.
  int sends = 0;

 private:
  // Private, so the object can only end through its reference count and not on the stack or by a
  // direct delete.
  ~CountingRequester() override = default;
  std::u16string m_answer;
  HRESULT m_result;
};

// Builds an administration bound to the given requester. The address is only there because a bind
// needs an "adminUrl"; the requester decides what is answered.
ComPtr<IServerObjectAdmin6> AdminOver(IRestRequester* requester) {
  ComPtr<IPropertySet> properties;
  BqCreateInstance(CLSID_PropertySet, properties.Put());
  properties->SetProperty(Bstr(u"adminUrl").Get(), Variant::FromString(u"http://site.invalid/admin"));
  ComPtr<IRESTServerObjectAdminImpl2> admin =
      CreateByClsid<IRESTServerObjectAdminImpl2>(CLSID_MeridonServerObjectAdmin);
  EXPECT_EQ(admin->BindConnection(
                MakeObject<BindingConnection>(requester, properties.Get()).Get()),
            S_OK);
  // The BindingConnection above is a temporary that ends with its statement, and the
  // administration holds no reference to it, so it has to forget the pointer before anything else
  // uses it.
  admin->ForgetConnection();
  return admin.TryAs<IServerObjectAdmin6>();
}

TEST(MeridonAnswerCache, KeepsOnlyAnAnswerThatCameWithAnExactSOk) {
  // S_FALSE is also a success code, so both rounds read the folders correctly; only the number of
  // sends tells them apart.
  for (const HRESULT result : {S_OK, S_FALSE}) {
    SCOPED_TRACE(result);
    ComPtr<IRestRequester> requester =
        MakeObject<CountingRequester>(u"{\"currentVersion\":10.5,\"folders\":[\"a\"]}", result);
    // A reference into the requester, not a copy, so it follows later sends. It is valid as long
    // as `requester` holds the object.
    const int& sends = static_cast<CountingRequester*>(requester.Get())->sends;
    ComPtr<IServerObjectAdmin6> admin = AdminOver(requester.Get());
    // The bind sends requests of its own, which are subtracted so that only the folder reads
    // count.
    const int afterBind = sends;
    for (int i = 0; i < 2; ++i) {
      ComPtr<IEnumBSTR> folders;
      ASSERT_EQ(admin->GetFolders(nullptr, folders.Put()), S_OK);
      EXPECT_EQ(Drain(folders.Get()), std::vector<std::string>{"a"});
    }
    // With S_OK the first read sends and the second uses the kept answer, giving 1. With S_FALSE
    // nothing is kept and both reads send, giving 2.
    EXPECT_EQ(sends - afterBind, result == S_OK ? 1 : 2);
  }
}

TEST(MeridonAnswerCache, EachAdministrationObjectKeepsItsOwnAnswers) {
  ComPtr<IRestRequester> requester =
      MakeObject<CountingRequester>(u"{\"currentVersion\":10.5,\"folders\":[\"a\"]}", S_OK);
  const int& counted = static_cast<CountingRequester*>(requester.Get())->sends;
  ComPtr<IServerObjectAdmin6> first = AdminOver(requester.Get());
  ComPtr<IServerObjectAdmin6> second = AdminOver(requester.Get());
  ComPtr<IEnumBSTR> folders;
  ASSERT_EQ(first->GetFolders(nullptr, folders.Put()), S_OK);
  // Copied after both binds and the first read, so the only send that can follow is the second
  // administration's own. A cache shared between the two would leave the count unchanged.
  const int sends = counted;
  ASSERT_EQ(second->GetFolders(nullptr, folders.Put()), S_OK);
  EXPECT_EQ(counted, sends + 1);
}

// Binds `context` to the test site's admin URL.
HRESULT BindToSite(LocalTestSite& site, MeridonRestAdminContext& context) {
  ComPtr<IPropertySet> properties;
  BqCreateInstance(CLSID_PropertySet, properties.Put());
  properties->SetProperty(Bstr(u"adminUrl").Get(),
                          Variant::FromString(platform::Utf8ToUtf16(site.Url("/admin")).c_str()));
  ComPtr<IRestRequester> requester;
  if (const HRESULT hr = CreateRequester(properties.Get(), requester); FAILED(hr)) return hr;
  // The connection object is a temporary and ends with this statement, so callers use the context
  // for its version and not for its connection.
  return context.BindConnection(
      MakeObject<BindingConnection>(requester.Get(), properties.Get()).Get());
}

TEST(MeridonVersionGates, EachThresholdOnBothSides) {
  LocalTestSite site;
  struct Case {
    const char* version;
    double threshold;
    bool below;
  };
  // Each threshold is tried with a version just under it and with the version itself, which is not
  // below. Versions compare as decimal numbers: 10.09 is below 10.1, although 9 is more than 1
  // when the parts are compared one by one.
  const Case cases[] = {{"10.09", kSiteVersion10_1, true},  {"10.1", kSiteVersion10_1, false},
                        {"10.4", kSiteVersion10_5, true},   {"10.5", kSiteVersion10_5, false},
                        {"10.14", kSiteVersion10_15, true}, {"10.15", kSiteVersion10_15, false},
                        {"10.18", kSiteVersion10_19, true}, {"10.19", kSiteVersion10_19, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    site.AdminRoot().SetRootAnswer(std::string(R"({"currentVersion":)") + c.version + "}");
    // A new context for each case, because one that already knows its version does not ask the
    // site again.
    MeridonRestAdminContext context;
    ASSERT_EQ(BindToSite(site, context), S_OK);
    EXPECT_EQ(context.SiteVersionBelow(c.threshold), c.below);
  }
  // A version not known yet is below every threshold.
  MeridonRestAdminContext unbound;
  EXPECT_TRUE(unbound.SiteVersionBelow(kSiteVersion10_1));
}

// A site whose answer gives no version cannot be bound, and says why.
TEST(MeridonVersionGates, AnAnswerWithoutAVersionFailsWithItsText) {
  LocalTestSite site;
  // The version is missing, stands under another key, or is text instead of a number.
  for (const char* answer : {R"({})", R"({"version":11.1})", R"({"currentVersion":"new"})"}) {
    SCOPED_TRACE(answer);
    site.AdminRoot().SetRootAnswer(answer);
    // Clears what an earlier round or call left on the thread, so that an error found below
    // belongs to this bind.
    SetErrorInfo(0, nullptr);
    MeridonRestAdminContext context;
    EXPECT_EQ(BindToSite(site, context), E_FAIL);
    const ThreadError error = TakeThreadError();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.description, u"The server's information does not give its version.");
  }
}

TEST(MeridonServerMessageWarning, ShowsTheFirstMessageOfASuccessOnly) {
  auto driver = std::make_shared<platform::ScriptedDialogDriver>();
  // Only one box is scripted, so a second one would have no step to answer it.
  driver->Answer({.answer = 1,
                  .expectText = platform::String(u"Cleanup is off: the cache grows."),
                  .expectCaption = platform::String(u"Warning"),
                  .expectStyle = 0x30u});
  {
    platform::ScopedDialogDriver scope(driver);
    // The first answer shows its first message and drops "x"; its status in capitals still counts
    // as success. The others show nothing: an error status, an empty list, an empty text, and a
    // message that is a number.
    for (const char16_t* text :
         {u"{\"status\":\"SUCCESS\",\"messages\":[\"Cleanup is off: the cache grows.\",\"x\"]}",
          u"{\"status\":\"error\",\"messages\":[\"no\"]}", u"{\"status\":\"success\",\"messages\":[]}",
          u"{\"status\":\"success\",\"messages\":[\"\"]}",
          u"{\"status\":\"success\",\"messages\":[5]}"}) {
      ComPtr<IJsonObject> answer;
      BqCreateInstance(CLSID_JsonObject, answer.Put());
      ASSERT_EQ(answer->Parse(Bstr(text).Get()), S_OK);
      ShowServerMessageWarning(answer.Get());
    }
    ShowServerMessageWarning(nullptr);
  }
  EXPECT_EQ(driver->MessageBoxCount(), 1u);
  EXPECT_TRUE(driver->Problems().empty());
  // No step left over means that the expected box really appeared.
  EXPECT_EQ(driver->PendingSteps(), 0u);
  // Without a dialog driver nothing is shown and nothing waits.
  ComPtr<IJsonObject> answer;
  BqCreateInstance(CLSID_JsonObject, answer.Put());
  answer->Parse(Bstr(u"{\"status\":\"success\",\"messages\":[\"m\"]}").Get());
  ShowServerMessageWarning(answer.Get());
}

TEST(MeridonScriptedFailures, ASlowSiteIsCutOffByTheRequestTimeOutOnce) {
  LocalTestSite site;
  // Only the next request to this path is slow, so the second send below gets the normal answer.
  site.Module<ServiceAdminModule>().ScriptNext("/admin/services/types/",
                                               ServiceAdminModule::SlowReply(4000));
  ComPtr<IPropertySet> properties;
  // The set stays empty because Send is given the full address.
  BqCreateInstance(CLSID_PropertySet, properties.Put());
  ComPtr<IRestRequester> requester;
  ASSERT_EQ(CreateRequester(properties.Get(), requester), S_OK);
  ASSERT_EQ(requester.TryAs<IRequestTimeout>()->put_Timeout(1), S_OK);
  const Bstr url(platform::Utf8ToUtf16(site.Url("/admin/services/types/")));
  ComPtr<IRequestParameterList> none;
  ASSERT_EQ(OrderedFieldList({}, none), S_OK);
  ComPtr<IJsonObject> answer;
  EXPECT_EQ(requester->Send(url.Get(), 1, none.Get(), answer.Put()), platform::E_HTTP_TIMEOUT);
  // The same requester, address and list are used again, which shows that a timeout does not spoil
  // the requester for later sends.
  EXPECT_EQ(requester->Send(url.Get(), 1, none.Get(), answer.Put()), S_OK);
  EXPECT_TRUE(answer);
}

}  // namespace
}  // namespace ltv::test
