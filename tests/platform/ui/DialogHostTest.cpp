// Tests of the dialog host: no driver, the scripted driver and its transcript, the dialog
// functions and the runtime environment component.
#include <gtest/gtest.h>

#include <memory>

#include "platform/com/ComApi.h"
#include "platform/ui/DialogHost.h"
#include "platform/ui/RuntimeEnvironment.h"
#include "platform/ui/ScriptedDialogDriver.h"
#include "platform/ui/TestDialog.h"

namespace ltv::platform {
namespace {

using test::TestDialog;

// Runs a small dialog and message boxes against a scripted driver, then checks what the dialog
// code sees and what the driver wrote down in its transcript and problem list. A
// ScopedDialogDriver puts the driver in place for one test. Steps given with Expect or Answer have
// to be queued before the dialog runs, since Run returns only once the dialog has ended. The first
// case has no driver, and the last asks for a template that its module does not define.
class DialogHostTest : public ::testing::Test {
 protected:
  void SetUp() override { test::InstallTestDialogResources(); }
};

// Asks the COM component the same question as CanShowUserInterface, so a test can compare the two.
// The value starts as VARIANT_TRUE, so a getter that writes nothing cannot pass for the
// VARIANT_FALSE expected without a driver.
static VARIANT_BOOL RuntimeCanShow() {
  IRuntimeEnvironment* environment = nullptr;
  EXPECT_EQ(BqCreateInstance(CLSID_RuntimeEnvironment, &environment), S_OK);
  if (!environment) return VARIANT_TRUE;
  VARIANT_BOOL canShow = VARIANT_TRUE;
  EXPECT_EQ(environment->get_CanShowUserInterface(&canShow), S_OK);
  EXPECT_EQ(environment->get_CanShowUserInterface(nullptr), E_POINTER);
  environment->Release();
  return canShow;
}

TEST_F(DialogHostTest, WithoutDriverNothingCanBeShown) {
  ScopedDialogDriver none(nullptr);
  EXPECT_FALSE(CanShowUserInterface());
  EXPECT_EQ(RuntimeCanShow(), VARIANT_FALSE);
  TestDialog dialog;
  // -1 means the dialog could not be shown, and an initCount of 0 that WM_INITDIALOG never reached
  // it. The message box reports the same with 0, which is no button's id.
  EXPECT_EQ(dialog.Run(), -1);
  EXPECT_EQ(dialog.initCount, 0);
  EXPECT_EQ(BqMessageBox(nullptr, u"text", u"caption", MB_YESNO), 0);
  EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(DialogHostTest, ScriptTypesClicksAndReadsTheStart) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  EXPECT_TRUE(CanShowUserInterface());
  EXPECT_EQ(RuntimeCanShow(), VARIANT_TRUE);
  DialogStep step;
  step.templateId = TestDialog::IDD;
  // The state compared before the first action: 10 is empty and has the focus because name is
  // empty, 11 holds the secret, and WM_INITDIALOG checks 13 but not 14.
  step.expectTexts = {{10, u""}, {11, u"pw"}};
  step.expectChecks = {{13, true}, {14, false}};
  step.expectFocus = 10;
  // Clicking 12 checks the box, and clicking 14 moves the radio choice away from 13. IDOK has to
  // come last because it ends the dialog.
  step.actions = {DialogAction::TypeText(10, u"ann"), DialogAction::ClickOn(12),
                  DialogAction::ClickOn(14), DialogAction::ClickOn(IDOK)};
  driver->Expect(step);

  TestDialog dialog;
  dialog.secret = u"pw";
  EXPECT_EQ(dialog.Run(), IDOK);
  EXPECT_EQ(dialog.name, u"ann");
  EXPECT_EQ(dialog.secret, u"pw");
  EXPECT_TRUE(dialog.remember);
  EXPECT_TRUE(dialog.blue);
  EXPECT_NE(dialog.activeAtInit, nullptr);
  EXPECT_EQ(GetActiveWindow(), nullptr);
  // The message is evaluated only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
  const auto transcript = driver->Transcript();
  ASSERT_EQ(transcript.size(), 1u);
  EXPECT_EQ(transcript[0].caption, u"Sign in");
  EXPECT_EQ(transcript[0].result, IDOK);
  EXPECT_EQ(driver->PendingSteps(), 0u);
}

TEST_F(DialogHostTest, RefusedOkShowsItsMessageAndTheDialogStaysOpen) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  // The first IDOK finds 10 empty, so the message box opens from inside that click. The typed name
  // then lets the second IDOK through, all within one dialog step.
  driver->Expect({TestDialog::IDD,
                  {},
                  {},
                  std::nullopt,
                  {DialogAction::ClickOn(IDOK), DialogAction::TypeText(10, u"bo"),
                   DialogAction::ClickOn(IDOK)}});
  MessageBoxStep answer;
  answer.expectText = String(u"Name needed");
  answer.expectCaption = String(u"Error");
  answer.expectStyle = MB_OK | MB_ICONEXCLAMATION;
  driver->Answer(answer);
  TestDialog dialog;
  EXPECT_EQ(dialog.Run(), IDOK);
  EXPECT_EQ(dialog.name, u"bo");
  EXPECT_TRUE(driver->Problems().empty());
  EXPECT_EQ(driver->DialogCount(), 1u);
  ASSERT_EQ(driver->MessageBoxCount(), 1u);
  // Entries stand in the order of opening: the dialog is entry 0 although it ends after the box.
  EXPECT_EQ(driver->Transcript()[1].text, u"Name needed");
}

TEST_F(DialogHostTest, UnexpectedDialogsAndMessageBoxesAreRecordedAndRefused) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  TestDialog dialog;
  // With nothing queued, the driver gives the answer that agrees to nothing: IDCANCEL where there
  // is a Cancel, IDNO for MB_YESNO, which has none.
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  EXPECT_EQ(BqMessageBox(nullptr, u"Proceed?", u"Question", MB_YESNO), IDNO);
  EXPECT_EQ(BqMessageBox(nullptr, u"Retry?", u"Question", MB_OKCANCEL), IDCANCEL);
  const auto transcript = driver->Transcript();
  ASSERT_EQ(transcript.size(), 3u);
  EXPECT_FALSE(transcript[0].expected);
  EXPECT_EQ(transcript[0].result, IDCANCEL);
  EXPECT_EQ(driver->Problems().size(), 3u);
}

TEST_F(DialogHostTest, ReportsStartsThatDifferFromTheScript) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  // Control 10 will hold "me", 12 starts unchecked and the focus is on 10, so three expectations
  // fail. The click on IDOK comes after IDCANCEL has closed the dialog.
  driver->Expect({TestDialog::IDD,
                  {{10, u"someone"}},
                  {{12, true}},
                  11,
                  {DialogAction::TypeText(20, u"label"), DialogAction::ClickOn(IDCANCEL),
                   DialogAction::ClickOn(IDOK)}});
  driver->Expect({7999, {}, {}, std::nullopt, {}});
  TestDialog dialog;
  dialog.name = u"me";
  EXPECT_EQ(dialog.Run(), IDCANCEL);
  TestDialog second;
  EXPECT_EQ(second.Run(), IDCANCEL);
  // Text, check, focus, the label that cannot be typed into, the action after the end, the
  // dialog that came instead of 7999.
  EXPECT_EQ(driver->Problems().size(), 6u);
  EXPECT_EQ(driver->Transcript()[0].focus, 10);
}

TEST_F(DialogHostTest, DialogLeftOpenIsCancelledAndTextsAreCutToTheBuffer) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  // Nothing in this step closes the dialog. The typed text does not reach name, because only IDOK
  // reads the boxes.
  driver->Expect({TestDialog::IDD, {}, {}, std::nullopt, {DialogAction::TypeText(10, u"abcdef")}});
  driver->Expect({TestDialog::IDD,
                  {},
                  {},
                  std::nullopt,
                  {DialogAction::TypeText(10, u"abcdef"), DialogAction::ClickOn(IDOK)}});
  TestDialog left;
  EXPECT_EQ(left.Run(), IDCANCEL);
  EXPECT_EQ(left.name, u"");
  TestDialog cut;
  // A limit of 4 leaves room for three characters and the terminator, so "abcdef" comes back as
  // "abc".
  cut.readLimit = 4;
  EXPECT_EQ(cut.Run(), IDOK);
  EXPECT_EQ(cut.name, u"abc");
}

struct MissingDialog final : DialogImpl<MissingDialog> {
  static constexpr UINT IDD = 7998;
  bool ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
};

TEST_F(DialogHostTest, MissingTemplateCannotBeShown) {
  auto driver = std::make_shared<ScriptedDialogDriver>();
  ScopedDialogDriver scope(driver);
  MissingDialog dialog;
  // The lookup fails before the driver takes part, so nothing is recorded, whereas a dialog that
  // has a template but no step gives IDCANCEL and a transcript entry.
  EXPECT_EQ(dialog.DoModal(test::TestDialogModule(), nullptr), -1);
  EXPECT_TRUE(driver->Transcript().empty());
}

}  // namespace
}  // namespace ltv::platform
