// InternetConnectionParameters: the remembered-credentials record and its masked trace line.
#include <gtest/gtest.h>

#include "connection/InternetConnectionParameters.h"

namespace ltv::test {
namespace {

using platform::String;

// The default to hide user properties is reported apart from whether anyone has chosen it: the
// value reads true while its "set" flag reads false.
TEST(InternetConnectionParameters, NewRecordHidesUserPropsOnly) {
  InternetConnectionParameters record;
  EXPECT_TRUE(record.GetHideUserProps());
  EXPECT_FALSE(record.GetHideUserPropsSet());
  EXPECT_FALSE(record.GetCancelled());
  EXPECT_FALSE(record.GetCredentialsSet());
  EXPECT_TRUE(record.IsInitialUserEmpty());
  // Both start as true, so the false results below prove that GetAnonymous wrote to each of them.
  bool anonymousSet = true;
  bool anonymous = true;
  record.GetAnonymous(anonymousSet, anonymous);
  EXPECT_FALSE(anonymousSet);
  EXPECT_FALSE(anonymous);
  const String text = record.Describe(u"");
  EXPECT_TRUE(text.ends_with(u"Anonymous is missing.\n")) << Utf16ToUtf8(text);
}

TEST(InternetConnectionParameters, InitThenNewCredentialsKeepTheInitialOnes) {
  InternetConnectionParameters record;
  // Init fills the initial and the current user alike, yet does not count as setting credentials,
  // so GetCredentialsSet stays false until SetCurrentCredentials runs.
  record.Init(u"https://h/a", u"ann", u"", false, true, false);
  String initial;
  String current;
  record.GetUsers(initial, current);
  EXPECT_EQ(initial, u"ann");
  EXPECT_EQ(current, u"ann");
  EXPECT_FALSE(record.GetCredentialsSet());
  EXPECT_FALSE(record.GetHideUserProps());

  record.SetCurrentCredentials(u"bob", u"pw2");
  SecretBuffer password;
  record.GetCurrentCredentials(current, password);
  EXPECT_EQ(current, u"bob");
  EXPECT_TRUE(password == u"pw2");
  // The new pair replaces the current credentials alone. The initial user is still "ann" after
  // "bob" has taken over.
  record.GetUsers(initial, current);
  EXPECT_EQ(initial, u"ann");
  EXPECT_TRUE(record.GetCredentialsSet());

  // The value was already false after Init, so what this call adds is the "set" flag, which marks
  // the value as chosen.
  record.SetHideUserProps(false);
  EXPECT_FALSE(record.GetHideUserProps());
  EXPECT_TRUE(record.GetHideUserPropsSet());
  record.SetCancelled(true);
  EXPECT_TRUE(record.GetCancelled());
}

TEST(InternetConnectionParameters, ResetForgetsAllButTheUrl) {
  InternetConnectionParameters record;
  record.Init(u"https://h/a", u"ann", u"pw1", false, true, true);
  record.SetCurrentCredentials(u"bob", u"pw2");
  record.SetCancelled(true);
  record.Reset();
  EXPECT_EQ(record.GetUrl(), u"https://h/a");
  String user;
  SecretBuffer password;
  record.GetCurrentCredentials(user, password);
  EXPECT_TRUE(user.empty());
  EXPECT_TRUE(password.Empty());
  EXPECT_TRUE(record.IsInitialUserEmpty());
  EXPECT_FALSE(record.GetCancelled());
  EXPECT_FALSE(record.GetCredentialsSet());
  EXPECT_TRUE(record.GetHideUserProps());
}

TEST(InternetConnectionParameters, DescribeMasksBothPasswords) {
  InternetConnectionParameters record;
  record.Init(u"https://h/a", u"ann", u"FirstSecret", true, true, true);
  record.SetCurrentCredentials(u"bob", u"Second");
  const String text = record.Describe(u"For this Connection");
  // The two passwords differ, so each search concerns one field. The full comparison below also
  // fixes the order of the fields and the closing newline.
  EXPECT_EQ(text.find(u"FirstSecret"), String::npos);
  EXPECT_EQ(text.find(u"Second"), String::npos);
  EXPECT_EQ(text,
            u"For this Connection InternetConnectionParameters Url: https://h/a InitialUser: ann "
            u"InitialPwd: ******** CurrentUser: bob CurrentPwd: ******** Cancelled: 0 "
            u"CredentialsSet: 1 HideUserProps: 1 HideUserPropsSet: 0 Anonymous: 1\n");

  // An empty password leaves its field empty; the mask does not tell a password's length.
  InternetConnectionParameters empty;
  empty.Init(u"u", u"", u"", true, false, false);
  // The two spaces are the one after the colon and the one between fields, with nothing standing
  // between them.
  EXPECT_NE(empty.Describe(u"").find(u"InitialPwd:  CurrentUser"), String::npos);
  InternetConnectionParameters shortPassword;
  shortPassword.Init(u"u", u"", u"x", true, false, false);
  // One character gives the same eight asterisks as the eleven characters of "FirstSecret" in the
  // check above.
  EXPECT_NE(shortPassword.Describe(u"").find(u"InitialPwd: ******** "), String::npos);
}

}  // namespace
}  // namespace ltv::test
