// Portal account queries: role and privilege bits, publisher, storage left, the cached version,
// credit costs, fonts and the self description.
#include <gtest/gtest.h>

#include "platform/data/IJsonArray.h"
#include "platform/data/IStringList.h"
#include "portal/PortalSiteFixture.h"

namespace ltv::test {
namespace {

// These tests set a user record or an answer on the fake portal, call the admin object and compare
// what it hands out with the requests the portal logged. The fake content and the request log come
// from the shared fixture, so a test that counts requests or expects none clears the log once its
// setup has sent some. Several out values start at something the call must overwrite, which tells
// a written result from an untouched one.
class AccountTest : public PortalSiteTest {
 protected:
  void SetUserJson(const char* json) { Content().SetUser(kPortalUser, JsonValue::parse(json)); }
};

struct PrivilegeCase {
  const char* user;
  LONG bits;
};

class PrivilegeBits : public AccountTest, public ::testing::WithParamInterface<PrivilegeCase> {};

// A list of privileges replaces the role instead of adding to it: a publisher with an empty list
// gets 0, not 1 << 1. The list counts only beside a role, even an unknown one such as "x"; with no
// role the result is 1 << 2, the same as for account_user. Privilege names match in any letter
// case, while empty, unknown and non-string entries add no bit.
TEST_P(PrivilegeBits, FollowTheRoleOrTheListedPrivileges) {
  SetUserJson(GetParam().user);
  Variant bits;
  ASSERT_EQ(m_admin->GetUserPrivileges(&bits), S_OK);
  EXPECT_EQ(bits.vt, VT_I4);
  EXPECT_EQ(bits.lVal, GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    Users, PrivilegeBits,
    ::testing::Values(PrivilegeCase{R"({"role":"account_publisher"})", 1 << 1},
                      PrivilegeCase{R"({"role":"ACCOUNT_ADMIN"})", 1 << 0},
                      PrivilegeCase{R"({"role":"account_user"})", 1 << 2},
                      PrivilegeCase{
                          R"({"role":"account_publisher","privileges":["portal:user:createItem",
                        "portal:publisher:publishFeatures"]})",
                          (1 << 23) | (1 << 20)},
                      PrivilegeCase{R"({"role":"account_publisher","privileges":[]})", 0},
                      PrivilegeCase{R"({"privileges":["portal:user:createItem"]})", 1 << 2},
                      PrivilegeCase{R"({"role":"x","privileges":["FEATURES:USER:EDIT","",3,
                        "portal:user:shareToPublic","unknown"]})",
                                    (1 << 3) | (1 << 30)}));

struct PublisherCase {
  const char* user;  // nullptr: the portal knows no such user
  VARIANT_BOOL publisher;
};

class PublisherRole : public AccountTest, public ::testing::WithParamInterface<PublisherCase> {};

// Both an accountId and an admin or publisher role are needed, so account_admin without an
// accountId is no publisher. A user the portal doesn't know is still S_OK with VARIANT_FALSE, not
// an error.
TEST_P(PublisherRole, NeedsAnAccountAndAPublishingRole) {
  if (GetParam().user) SetUserJson(GetParam().user);
  VARIANT_BOOL publisher = VARIANT_TRUE;
  EXPECT_EQ(m_admin->IsPublisher(&publisher), S_OK);
  EXPECT_EQ(publisher, GetParam().publisher);
}

INSTANTIATE_TEST_SUITE_P(
    Users, PublisherRole,
    ::testing::Values(PublisherCase{R"({"role":"Account_Admin","accountId":"a1"})", VARIANT_TRUE},
                      PublisherCase{R"({"role":"account_publisher","accountId":"a1"})",
                                    VARIANT_TRUE},
                      PublisherCase{R"({"role":"account_admin"})", VARIANT_FALSE},
                      PublisherCase{R"({"role":"account_user","accountId":"a1"})", VARIANT_FALSE},
                      PublisherCase{nullptr, VARIANT_FALSE}));

// The result is quota minus usage in bytes, divided by 1048576 and cut toward zero. For example
// 2147483648 - 2148532225 = -1048577, which gives -1 where rounding down would give -2; one byte
// over gives 0.
TEST_F(AccountTest, StorageLeftInMebibytes) {
  struct Case {
    const char* quota;
    const char* usage;
    LONGLONG left;
  };
  for (const Case& c : {Case{"2147483648", "1073741824", 1024},
                        Case{"2147483648", "2148532225", -1},  // 1 MiB and 1 byte over
                        Case{"2147483648", "2147483649", 0},   // 1 byte over
                        Case{"not a number", "5", 0},
                        // Beyond the 64-bit range both ways: the difference stops at its end.
                        Case{"99999999999999999999", "-99999999999999999999", 8796093022207},
                        Case{"-99999999999999999999", "99999999999999999999", -8796093022208}}) {
    SCOPED_TRACE(c.usage);
    // Both numbers go in as JSON strings, so the call has to parse text that may be no number or
    // exceed 64 bits.
    Content().SetUser(kPortalUser, JsonValue{{"storageQuota", c.quota}, {"storageUsage", c.usage}});
    // 99 is none of the expected results, so a call that leaves the value alone fails in every
    // case.
    LONGLONG left = 99;
    EXPECT_EQ(m_admin->GetStorageQuota(&left), S_OK);
    EXPECT_EQ(left, c.left);
  }
  EXPECT_EQ(Requests().back().path, "/portal/sharing/community/users/publisher");
}

TEST_F(AccountTest, TheVersionIsAskedOnceUnlessItIsZero) {
  double version = 0.0;
  ASSERT_EQ(As<IRESTServerObjectAdmin>()->GetServerVersion(&version), S_OK);
  EXPECT_DOUBLE_EQ(version, 11.1);
  ASSERT_EQ(As<IRESTServerObjectAdmin>()->GetServerVersion(&version), S_OK);
  // Two calls but one request: the second 11.1 came from the cached version.
  EXPECT_EQ(Requests().size(), 1u);
  EXPECT_EQ(Requests().front().path, "/portal/sharing/");

  // Unbinding drops the cached 11.1. Without it the zero answer set below would never be asked
  // for.
  Unbind();
  EXPECT_DOUBLE_EQ(Admin().Context().CachedVersion(), 0.0);
  EXPECT_EQ(As<IRESTServerObjectAdmin>()->GetServerVersion(&version), E_FAIL);
  ASSERT_EQ(As<IRESTServerObjectAdminImpl2>()->BindConnection(m_connection.Get()), S_OK);
  m_site.ClearLog();
  Content().SetVersionAnswer(R"({"currentVersion":0})");
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(As<IRESTServerObjectAdmin>()->GetServerVersion(&version), S_OK);
    EXPECT_DOUBLE_EQ(version, 0.0);
  }
  // A cached 0.0 is the same as no version, so each of the two calls asks the portal again.
  EXPECT_EQ(Requests().size(), 2u);
  // An answer without "currentVersion" is a failure, not version 0. The call gets as far as this
  // answer only because the zero before it wasn't kept.
  Content().SetVersionAnswer(R"({"version":5})");
  EXPECT_EQ(As<IRESTServerObjectAdmin>()->GetServerVersion(&version), E_FAIL);
}

// Keeps the order of the arguments, which matters because the cost query pairs names and values by
// position.
static ComPtr<IStringList> Strings(std::initializer_list<const char16_t*> texts) {
  ComPtr<IStringList> list;
  BqCreateInstance(CLSID_StringList, list.Put());
  for (const char16_t* text : texts) list->Add(Bstr(text).Get());
  return list;
}

TEST_F(AccountTest, PublishingCostSendsTheNamedPairsAndReadsWhatIsThere) {
  Content().SetCostAnswer(
      R"({"availableCredits":50.5,"transactionCreditCost":2,"monthlyCreditCost":1.25,"large":true})");
  ComPtr<IStringList> names = Strings({u"a", u"b"});
  // One value more than there are names: "3" has no partner and must not appear among the
  // request's fields.
  ComPtr<IStringList> values = Strings({u"1", u"2", u"3"});
  double transaction = -1, monthly = -1, available = -1;
  VARIANT_BOOL large = VARIANT_FALSE;
  // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a default written for the absent member would
  // show.
  VARIANT_BOOL report = 7;  // no "reportCost": left as it was
  ASSERT_EQ(m_admin->GetPublishingCost(names.Get(), values.Get(), &transaction, &monthly,
                                       &available, &large, &report),
            S_OK);
  EXPECT_DOUBLE_EQ(transaction, 2.0);
  EXPECT_DOUBLE_EQ(monthly, 1.25);
  EXPECT_DOUBLE_EQ(available, 50.5);
  EXPECT_EQ(large, VARIANT_TRUE);
  EXPECT_EQ(report, 7);
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.path, "/portal/sharing/accounts/self/cost");
  EXPECT_EQ(asked.fields, (NameValues{{"f", "json"}, {"a", "1"}, {"b", "2"}}));

  m_site.ClearLog();
  // A null out pointer makes the call return S_OK without asking the portal, unlike
  // GetUserAccountAndRole, which answers null with E_INVALIDARG.
  EXPECT_EQ(m_admin->GetPublishingCost(names.Get(), values.Get(), &transaction, &monthly,
                                       &available, &large, nullptr),
            S_OK);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(AccountTest, RoleFontsAndSelfAreThePortalsAnswers) {
  SetUserJson(R"({"role":"account_publisher"})");
  Bstr role;
  ASSERT_EQ(m_admin->GetUserAccountAndRole(role.Put()), S_OK);
  EXPECT_EQ(role.View(), u"account_publisher");
  EXPECT_EQ(m_admin->GetUserAccountAndRole(nullptr), E_INVALIDARG);

  Content().SetFontsAnswer(R"(["Arial","Noto Sans"])");
  ComPtr<IUnknown> fonts;
  ASSERT_EQ(m_admin->GetPortalFonts(fonts.Put()), S_OK);
  // The fonts are handed out as a plain IUnknown, so the caller has to ask it for the array
  // interface.
  ComPtr<IJsonArray> list = fonts.TryAs<IJsonArray>();
  ASSERT_TRUE(list);
  // Starting at 0 makes a failing get_Count show up in the comparison below, as its HRESULT isn't
  // looked at.
  LONG count = 0;
  list->get_Count(&count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Requests().back().path, "/portal/sharing/content/fonts");

  ComPtr<IJsonObject> self;
  ASSERT_EQ(m_admin->GetPortalSelf(self.Put()), S_OK);
  ASSERT_TRUE(self);
}

}  // namespace
}  // namespace ltv::test
