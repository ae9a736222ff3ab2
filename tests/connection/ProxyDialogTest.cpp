// Tests of ProxyDialog over the process-wide proxy credentials store.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LTVClient/ResultCodes.h"
#include "connection/ProxyDialog.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IProxyCredentialsStore.h"
#include "platform/http/ProxyCredentials.h"

namespace ltv::test {
namespace {

// Runs the proxy dialog against a scripted driver: each test queues what the dialog should show
// and what the user does, calls DoModal, then looks at the credentials store. That store is shared
// by the whole process, so the fixture resets it before and after each test.
constexpr UINT kProxyTemplate = 103;
constexpr int kUser = 2001;
constexpr int kPassword = 2002;
constexpr int kSave = 2008;

class ProxyDialogTest : public ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    ASSERT_EQ(BqCreateInstance(CLSID_ProxyCredentialsStore, m_store.Put()), S_OK);
    ResetStore();
  }
  void TearDown() override {
    ResetStore();
    ScriptedDialogTest::TearDown();
  }
  // The cancelled flag is put back explicitly, besides clearing the credentials. A cancel left
  // over from one test would make DoModal in the next return at once without showing a dialog.
  void ResetStore() {
    m_store->Clear();
    m_store->put_PromptCancelled(VARIANT_FALSE);
  }
  platform::String StoredUser() {
    Bstr user;
    EXPECT_EQ(m_store->get_User(user.Put()), S_OK);
    return user.ToString();
  }
  VARIANT_BOOL Accepted() {
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(m_store->get_Accepted(&accepted), S_OK);
    return accepted;
  }

  // Works on the same credentials as ProxyCredentials::Instance(): a refusal noted there shows in
  // what this object returns.
  ComPtr<IProxyCredentialsStore> m_store;
};

TEST_F(ProxyDialogTest, AnswerIsStoredAcceptedAndKeptWhenSaved) {
  m_driver->Expect({kProxyTemplate,
                    {{kUser, u""}, {kPassword, u""}},
                    {{kSave, true}},
                    kUser,
                    {DialogAction::TypeText(kUser, u"proxyuser"),
                     DialogAction::TypeText(kPassword, u"pp"), DialogAction::ClickOn(IDOK)}});
  // The property set is not used at all.
  ASSERT_EQ(Create(CLSID_ProxyDialog)->DoModal(0, nullptr), S_OK);
  EXPECT_EQ(StoredUser(), u"proxyuser");
  Bstr password;
  ASSERT_EQ(m_store->get_Password(password.Put()), S_OK);
  EXPECT_EQ(password.ToString(), u"pp");
  EXPECT_EQ(Accepted(), VARIANT_TRUE);
  platform::ProxyCredentials::Instance().NoteRefused();
  EXPECT_EQ(StoredUser(), u"proxyuser");  // saved: kept after a refusal
}

TEST_F(ProxyDialogTest, UncheckedSaveKeepsTheCredentialsOnlyUntilRefused) {
  // The stored user is filled in by the dialog, so the script types only a password.
  m_store->put_User(Bstr(u"known").Get());
  m_driver->Expect({kProxyTemplate,
                    {{kUser, u"known"}},
                    {},
                    kPassword,
                    {DialogAction::TypeText(kPassword, u"pp"), DialogAction::ClickOn(kSave),
                     DialogAction::ClickOn(IDOK)}});
  // The click turns saving off, as the box starts checked. The credentials then work until the
  // proxy refuses them, and NoteRefused drops them.
  auto set = MakeProperties({});
  ASSERT_EQ(Create(CLSID_ProxyDialog)->DoModal(0, set.Get()), S_OK);
  EXPECT_EQ(StoredUser(), u"known");
  platform::ProxyCredentials::Instance().NoteRefused();
  EXPECT_EQ(StoredUser(), u"");
}

TEST_F(ProxyDialogTest, OkWithoutPasswordShowsTheMessage) {
  m_driver->Expect({kProxyTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::TypeText(kUser, u"u"), DialogAction::ClickOn(IDOK),
                     DialogAction::ClickOn(IDCANCEL)}});
  // OK without a password shows this message and leaves the dialog open, so the script needs its
  // final click on Cancel to end it.
  MessageBoxStep message;
  message.expectText = platform::String(u"User and Password properties must be entered.");
  message.expectCaption = platform::String(u"Error");
  message.expectStyle = 48;
  m_driver->Answer(message);
  EXPECT_EQ(Create(CLSID_ProxyDialog)->DoModal(0, nullptr), E_LTV_USER_CANCELLED);
}

TEST_F(ProxyDialogTest, CancelIsRememberedForTheProcess) {
  m_driver->Expect({kProxyTemplate, {}, {}, std::nullopt, {DialogAction::ClickOn(IDCANCEL)}});
  auto dialog = Create(CLSID_ProxyDialog);
  EXPECT_EQ(dialog->DoModal(0, nullptr), E_LTV_USER_CANCELLED);
  // Only one dialog was queued: the second call must answer from the remembered cancel, and the
  // count stays at 1.
  EXPECT_EQ(dialog->DoModal(0, nullptr), E_LTV_USER_CANCELLED);
  EXPECT_EQ(m_driver->DialogCount(), 1u);
  EXPECT_EQ(Accepted(), VARIANT_FALSE);
}

TEST_F(ProxyDialogTest, NoDialogAcceptsNothingAndDoesNotSilenceLaterPrompts) {
  // Without a driver no dialog can be shown. The caller gets the same result as for a cancel, but
  // the cancelled flag stays off, so a later call may still prompt.
  RemoveDriver();
  EXPECT_EQ(Create(CLSID_ProxyDialog)->DoModal(0, nullptr), E_LTV_USER_CANCELLED);
  EXPECT_EQ(Accepted(), VARIANT_FALSE);
  VARIANT_BOOL cancelled = VARIANT_TRUE;
  ASSERT_EQ(m_store->get_PromptCancelled(&cancelled), S_OK);
  EXPECT_EQ(cancelled, VARIANT_FALSE);
}

}  // namespace
}  // namespace ltv::test
