// Portal answers that lack what an operation reads: each failure keeps its code and names the
// member the answer did not hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "LTVClient/portal/IEnumLHBGroupInfo.h"
#include "portal/PortalSiteFixture.h"

namespace ltv::test {
namespace {

// Feeds the portal administration answers that lack a needed member and checks both the returned
// code and the error text left on the thread. Each LackingCase pairs a function that scripts the
// faulty answer with the call that reads it. One loop runs all cases on the same bound object, so
// it resets the content and clears the thread's error before each call; otherwise a case could
// pass on what an earlier one left behind.
struct LackingCase {
  const char* name;
  std::function<void(PortalContentModule&)> answer;
  std::function<HRESULT(ILHBServerObjectAdmin*)> call;
  HRESULT expected;
  const char16_t* text;
};

class AnswerRefusalsTest : public PortalSiteTest {};

TEST_F(AnswerRefusalsTest, AFailureNamesTheMemberTheAnswerLacks) {
  const LackingCase cases[] = {
      {"search without results", [](PortalContentModule& c) { c.SetSearchAnswer(R"({})"); },
       [](ILHBServerObjectAdmin* admin) {
         ComPtr<IServerObjectConfiguration> found;
         return TryAs<IServerObjectAdmin>(admin)->GetConfiguration(
             Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), found.Put());
       },
       E_FAIL, u"The portal's answer holds no \"results\"."},
      {"found item without id",
       [](PortalContentModule& c) {
         // Title, owner and type fit the service asked for, so the item is found and the missing
         // id is what stops the deletion.
         c.SetSearchAnswer(
             R"({"results":[{"title":"Roads","owner":"publisher","type":"Map Service"}]})");
       },
       [](ILHBServerObjectAdmin* admin) {
         return TryAs<IServerObjectAdmin>(admin)->DeleteConfiguration(Bstr(u"Roads").Get(),
                                                                      Bstr(u"MapServer").Get());
       },
       E_FAIL, u"The portal's answer holds no \"id\"."},
      {"version without currentVersion",
       [](PortalContentModule& c) { c.SetVersionAnswer(R"({"version":5})"); },
       [](ILHBServerObjectAdmin* admin) {
         // The answer does hold a number, but under "version", which is not accepted in place of
         // "currentVersion".
         double version = 0.0;
         return TryAs<IRESTServerObjectAdmin>(admin)->GetServerVersion(&version);
       },
       E_FAIL, u"The portal's answer holds no \"currentVersion\"."},
      {"no related item",
       [](PortalContentModule& c) { c.SetRelatedItems("i1", JsonValue::array()); },
       [](ILHBServerObjectAdmin* admin) {
         // An empty list of related items is reported like a missing one, since there is no item
         // to return.
         Bstr related;
         return admin->FindRelatedServiceDefinition(Bstr(u"i1").Get(), related.Put());
       },
       E_FAIL, u"The portal's answer holds no \"relatedItems\"."},
      {"user without groups",
       [](PortalContentModule& c) {
         // A user without the groups member is a failure, not a user with an empty group list.
         c.SetUser(kPortalUser, JsonValue{{"role", "user"}});
       },
       [](ILHBServerObjectAdmin* admin) {
         ComPtr<IEnumLHBGroupInfo> groups;
         return admin->GetUserGroups(groups.Put());
       },
       E_FAIL, u"The portal's answer holds no \"groups\"."},
      {"servers not an array",
       [](PortalContentModule& c) { c.SetServersAnswer(R"({"servers":{}})"); },
       [](ILHBServerObjectAdmin* admin) {
         // The member exists but is an object, not an array; that counts as lacking, and this
         // operation reports E_UNEXPECTED where the others give E_FAIL.
         ComPtr<IEnumLHBFederatedServerInfo> servers;
         return admin->GetFederatedServers(servers.Put());
       },
       E_UNEXPECTED, u"The portal's answer holds no \"servers\"."},
  };
  for (const LackingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Content().Reset();
    c.answer(Content());
    // Error information stays on the thread until it is taken or replaced, so it is cleared here
    // to make sure that the text read below comes from this call.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(m_admin.Get()), c.expected);
    const ThreadError error = TakeThreadError();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.description, c.text);
  }
}

}  // namespace
}  // namespace ltv::test
