// Tests of ConnectDialog: what the dialog starts with, its check at OK, and what it writes back.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LTVClient/ResultCodes.h"
#include "connection/ConnectDialog.h"
#include "platform/crypto/Encrypt.h"

namespace ltv::test {
namespace {

// The template and control numbers the scripts below refer to. A script given to m_driver->Expect
// lists the template, the expected texts, the expected check box states, the control expected to
// have the focus, and then the actions to play.
constexpr UINT kConnectTemplate = 101;
constexpr int kUrl = 2003;
constexpr int kUser = 2001;
constexpr int kPassword = 2002;
constexpr int kSave = 2009;

// The clear text of an encrypted PASSWORD property; fails the test for a clear-text one.
platform::String DecryptedPassword(IPropertySet* set) {
  // An encrypted password is stored as a byte array, so the type check is what tells it from a
  // clear-text string.
  Variant value;
  EXPECT_TRUE(HasProperty(set, u"PASSWORD", &value));
  EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
  Bstr clear;
  EXPECT_EQ(platform::Encrypt().DecryptString(value, clear.Put()), S_OK);
  return clear.ToString();
}

// Fails the test when the property is missing or not a boolean. The comparison is with
// VARIANT_FALSE because VARIANT_TRUE is -1, not 1.
bool HideUserProperty(IPropertySet* set) {
  Variant value;
  EXPECT_TRUE(HasProperty(set, u"HIDEUSERPROPERTY", &value));
  EXPECT_EQ(value.vt, VT_BOOL);
  return value.boolVal != VARIANT_FALSE;
}

using ConnectDialogTest = ScriptedDialogTest;

// With only a URL given, both other boxes start empty, the save box is unticked and the focus is
// in the user box.
TEST_F(ConnectDialogTest, StartsWithTheUrlAndWritesTheAnswerEncrypted) {
  auto set = MakeProperties({{u"URL", Text(u"https://site.example/server")}});
  m_driver->Expect({kConnectTemplate,
                    {{kUrl, u"https://site.example/server"}, {kUser, u""}, {kPassword, u""}},
                    {{kSave, false}},
                    kUser,
                    {DialogAction::TypeText(kUser, u"ann"),
                     DialogAction::TypeText(kPassword, u"pw1"), DialogAction::ClickOn(IDOK)}});
  // DoModal writes the answers into the set it was given, so the checks below look at that same
  // set.
  ASSERT_EQ(Create(CLSID_ConnectDialog)->DoModal(0, set.Get()), S_OK);
  Variant user;
  ASSERT_TRUE(HasProperty(set.Get(), u"USER", &user));
  EXPECT_EQ(Bstr(user.bstrVal).ToString(), u"ann");
  EXPECT_EQ(DecryptedPassword(set.Get()), u"pw1");
  // The save box and this property are opposites: the box stayed unticked, so the property is
  // true.
  EXPECT_TRUE(HideUserProperty(set.Get()));
}

TEST_F(ConnectDialogTest, FocusStartsInThePasswordBoxWhenTheUserIsKnown) {
  auto set = MakeProperties({{u"URL", Text(u"https://h")}, {u"USER", Text(u"bob")}});
  // The script has no actions, so nothing confirms the dialog and the call ends as cancelled. The
  // expectations on the user text and the focus are the point here.
  m_driver->Expect({kConnectTemplate, {{kUser, u"bob"}}, {}, kPassword, {}});
  EXPECT_EQ(Create(CLSID_ConnectDialog)->DoModal(0, set.Get()), E_LTV_USER_CANCELLED);
}

// The encrypted password is shown decrypted in its box and encrypted again at OK. HIDEUSERPROPERTY
// false shows as a ticked save box; the one click unticks it, so true is written back.
TEST_F(ConnectDialogTest, SaveChoiceAndEncryptedPasswordGoBothWays) {
  Variant encrypted;
  ASSERT_EQ(platform::Encrypt().EncryptString(u"stored", encrypted.Put()), S_OK);
  auto set = MakeProperties({{u"URL", Text(u"https://h")},
                             {u"USER", Text(u"bob")},
                             {u"PASSWORD", encrypted},
                             {u"HIDEUSERPROPERTY", Bool(false)}});
  // Both boxes filled: the dialog manager's default focus, the first control.
  m_driver->Expect({kConnectTemplate,
                    {{kPassword, u"stored"}},
                    {{kSave, true}},
                    kUrl,
                    {DialogAction::ClickOn(kSave), DialogAction::ClickOn(IDOK)}});
  ASSERT_EQ(Create(CLSID_ConnectDialog)->DoModal(0, set.Get()), S_OK);
  // The stored value is decrypted before the comparison, so the test does not depend on the
  // encrypted bytes being the same as before.
  EXPECT_EQ(DecryptedPassword(set.Get()), u"stored");
  EXPECT_TRUE(HideUserProperty(set.Get()));
}

// The first OK finds the password box empty and brings up the message. The same script then types
// a password and presses OK again, which can work only if the dialog stayed open.
TEST_F(ConnectDialogTest, OkWithoutPasswordShowsTheMessageAndStaysOpen) {
  auto set = MakeProperties({{u"URL", Text(u"https://h")}});
  m_driver->Expect({kConnectTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::TypeText(kUser, u"ann"), DialogAction::ClickOn(IDOK),
                     DialogAction::TypeText(kPassword, u"pw"), DialogAction::ClickOn(IDOK)}});
  MessageBoxStep message;
  // The text is compared as a whole, including the space at its end.
  message.expectText =
      platform::String(u"Internet address, User, and Password properties must be entered. ");
  message.expectCaption = platform::String(u"Error");
  message.expectStyle = 48;
  // Queued before DoModal, which does not return until the dialog has ended.
  m_driver->Answer(message);
  ASSERT_EQ(Create(CLSID_ConnectDialog)->DoModal(0, set.Get()), S_OK);
  // One message in all: the second OK passed the check.
  EXPECT_EQ(m_driver->MessageBoxCount(), 1u);
  EXPECT_EQ(DecryptedPassword(set.Get()), u"pw");
}

// The 600 typed characters come back as the first 510, and the call still succeeds.
TEST_F(ConnectDialogTest, LongUserNamesAreCutTo510Characters) {
  auto set = MakeProperties({{u"URL", Text(u"https://h")}});
  const std::u16string longName(600, u'x');
  m_driver->Expect({kConnectTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::TypeText(kUser, longName),
                     DialogAction::TypeText(kPassword, u"pw"), DialogAction::ClickOn(IDOK)}});
  ASSERT_EQ(Create(CLSID_ConnectDialog)->DoModal(0, set.Get()), S_OK);
  Variant user;
  ASSERT_TRUE(HasProperty(set.Get(), u"USER", &user));
  EXPECT_EQ(Bstr(user.bstrVal).ToString(), std::u16string(510, u'x'));
}

// Both calls use one dialog object and one property set, so the two checks at the end cover the
// cancelled dialog and the one that could not be shown.
TEST_F(ConnectDialogTest, CancelAndNoDialogLeaveThePropertiesAlone) {
  auto set = MakeProperties({{u"URL", Text(u"https://h")}, {u"USER", Text(u"bob")}});
  m_driver->Expect({kConnectTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::TypeText(kPassword, u"pw"), DialogAction::ClickOn(IDCANCEL)}});
  auto dialog = Create(CLSID_ConnectDialog);
  EXPECT_EQ(dialog->DoModal(0, set.Get()), E_LTV_USER_CANCELLED);
  // Without a driver the dialog cannot be shown (-1): that is no answer either.
  RemoveDriver();
  EXPECT_EQ(dialog->DoModal(0, set.Get()), E_LTV_USER_CANCELLED);
  EXPECT_FALSE(HasProperty(set.Get(), u"PASSWORD"));
  EXPECT_FALSE(HasProperty(set.Get(), u"HIDEUSERPROPERTY"));
}

TEST_F(ConnectDialogTest, WrongPropertiesStopBeforeAnyDialog) {
  // Each case puts a number where the dialog expects a string or, for the password, encrypted
  // bytes.
  const struct {
    const char16_t* name;
    Variant value;
  } kCases[] = {{u"URL", Int(7)}, {u"USER", Int(7)}, {u"PASSWORD", Int(7)}};
  auto dialog = Create(CLSID_ConnectDialog);
  for (const auto& c : kCases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    // A new set per case, so that one wrong value does not carry over into the next. In the URL
    // case SetProperty replaces the valid text.
    auto set = MakeProperties({{u"URL", Text(u"https://h")}});
    SetProperty(set.Get(), c.name, c.value);
    EXPECT_EQ(dialog->DoModal(0, set.Get()), E_FAIL);
  }
  EXPECT_EQ(dialog->DoModal(0, nullptr), E_POINTER);
  // Bytes that are not an encrypted password: the decryption's failure.
  Variant garbage;
  // The variant type is the one of an encrypted password, so the value passes the type check and
  // fails only in the decryption, with that function's own code.
  garbage.vt = VT_ARRAY | VT_UI1;
  garbage.parray = SafeArrayCreateVector(VT_UI1, 0, 16);
  ASSERT_NE(garbage.parray, nullptr);
  auto set = MakeProperties({{u"URL", Text(u"https://h")}, {u"PASSWORD", garbage}});
  EXPECT_EQ(dialog->DoModal(0, set.Get()), platform::kEncryptBadData);
  // An empty transcript shows that none of the calls above got as far as a dialog.
  EXPECT_TRUE(m_driver->Transcript().empty());
}

}  // namespace
}  // namespace ltv::test
