// Tests of SSLDialog: the certificate question and its answers.
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "LTVClient/ResultCodes.h"
#include "connection/SSLDialog.h"

namespace ltv::test {
namespace {

// The ids by which the script finds the dialog and its controls. They have to agree with those
// SSLDialog itself uses, or the expectations match nothing.
constexpr UINT kCertificateTemplate = 102;
constexpr int kAccept = 2004;
constexpr int kDecline = 2006;
constexpr int kQuestion = 2007;
constexpr const char16_t* kUrl = u"https://self-signed.example:8443";

using SSLDialogTest = ScriptedDialogTest;

TEST_F(SSLDialogTest, OpensDecliningAndAsksAboutTheUrlTwice) {
  auto set = MakeProperties({{u"URL", Text(kUrl)}});
  // On opening, the decline button must be set and the accept button clear. The script then
  // presses OK without choosing, so the default decides.
  m_driver->Expect({kCertificateTemplate,
                    {},
                    {{kAccept, false}, {kDecline, true}},
                    kDecline,
                    {DialogAction::ClickOn(IDOK)}});
  // Declining is E_FAIL, distinct from the E_LTV_USER_CANCELLED of a closed dialog, and leaves the
  // set as it was.
  EXPECT_EQ(Create(CLSID_SSLDialog)->DoModal(0, set.Get()), E_FAIL);
  EXPECT_FALSE(HasProperty(set.Get(), u"SSLVERIFYPEER"));
  const platform::String question = m_driver->Transcript().at(0).TextOf(kQuestion);
  // Position 0 means that the question begins with this text. The two spaces after the URL are
  // part of what is expected.
  EXPECT_EQ(question.find(u"Unable to verify the identity of https://self-signed.example:8443  as "
                          u"a trusted site.\n\n"),
            0u);
  EXPECT_NE(question.find(u"pretending to be https://self-signed.example:8443, possibly"),
            std::u16string::npos);
}

TEST_F(SSLDialogTest, AcceptingClearsPeerVerificationForTheSet) {
  auto set = MakeProperties({{u"URL", Text(kUrl)}});
  m_driver->Expect({kCertificateTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::ClickOn(kAccept), DialogAction::ClickOn(IDOK)}});
  // The answer travels back in the caller's own set: S_OK goes with "SSLVERIFYPEER" stored there
  // as a VT_BOOL of false.
  ASSERT_EQ(Create(CLSID_SSLDialog)->DoModal(0, set.Get()), S_OK);
  Variant verify;
  ASSERT_TRUE(HasProperty(set.Get(), u"SSLVERIFYPEER", &verify));
  EXPECT_EQ(verify.vt, VT_BOOL);
  EXPECT_EQ(verify.boolVal, VARIANT_FALSE);
}

TEST_F(SSLDialogTest, CancelOrNoDialogIsNeverAcceptance) {
  auto set = MakeProperties({{u"URL", Text(kUrl)}});
  // Accept is chosen first and the dialog then cancelled, so the choice alone must not count.
  m_driver->Expect({kCertificateTemplate,
                    {},
                    {},
                    std::nullopt,
                    {DialogAction::ClickOn(kAccept), DialogAction::ClickOn(IDCANCEL)}});
  auto dialog = Create(CLSID_SSLDialog);
  EXPECT_EQ(dialog->DoModal(0, set.Get()), E_LTV_USER_CANCELLED);
  // With the driver gone no dialog can be shown. The result is the same as for a cancel, so a
  // program without a user interface does not accept by default.
  RemoveDriver();
  EXPECT_EQ(dialog->DoModal(0, set.Get()), E_LTV_USER_CANCELLED);
  EXPECT_FALSE(HasProperty(set.Get(), u"SSLVERIFYPEER"));
}

TEST_F(SSLDialogTest, MissingOrWrongUrlStopsBeforeAnyDialog) {
  auto dialog = Create(CLSID_SSLDialog);
  // A set without "URL" and one whose "URL" is a number both give E_FAIL; a null set gives
  // E_POINTER. The empty transcript shows that nothing was put on screen for any of them.
  EXPECT_EQ(dialog->DoModal(0, MakeProperties({}).Get()), E_FAIL);
  EXPECT_EQ(dialog->DoModal(0, MakeProperties({{u"URL", Int(443)}}).Get()), E_FAIL);
  EXPECT_EQ(dialog->DoModal(0, nullptr), E_POINTER);
  EXPECT_TRUE(m_driver->Transcript().empty());
}

}  // namespace
}  // namespace ltv::test
