// Tests of the terminal dialog driver through a pseudo-terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/ui/TerminalDialogDriver.h"
#include "platform/ui/TestDialog.h"

namespace ltv::platform {
namespace {

using test::TestDialog;

// The user's side of a pseudo-terminal whose other side the driver works.
class PseudoTerminal {
 public:
  // The test types and reads on the master side, and the driver gets the slave side. If openpty
  // fails, both stay -1 and the destructor closes nothing.
  PseudoTerminal() { EXPECT_EQ(openpty(&m_master, &m_slave, nullptr, nullptr, nullptr), 0); }
  ~PseudoTerminal() {
    if (m_master >= 0) close(m_master);
    if (m_slave >= 0) close(m_slave);
  }
  int Slave() const { return m_slave; }

  // Reads until `text` has appeared after what earlier waits consumed (5 s at most).
  bool WaitFor(const std::string& text) {
    // Fixed once, so all the reads of one wait share the five seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      // The search starts after the last match, so a prompt that appears twice must be waited for
      // twice. It runs over all the collected output because one prompt can arrive split over
      // several reads.
      const std::size_t found = m_output.find(text, m_consumed);
      if (found != std::string::npos) {
        m_consumed = found + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd ready{m_master, POLLIN, 0};
      // A timeout or an interrupted poll goes round again, and the deadline check above ends the
      // loop.
      if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      const ssize_t count = read(m_master, buffer, sizeof buffer);
      if (count <= 0) return false;
      m_output.append(buffer, static_cast<std::size_t>(count));
    }
  }
  void Type(const std::string& text) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(write(m_master, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  bool EchoIsOn() const {
    termios modes{};
    EXPECT_EQ(tcgetattr(m_slave, &modes), 0);
    return (modes.c_lflag & ECHO) != 0;
  }
  // Everything the terminal showed, drained for `quietMs` more.
  std::string Output(int quietMs = 100) {
    pollfd ready{m_master, POLLIN, 0};
    char buffer[256];
    // Each read starts the quiet period anew, so the loop ends once nothing has come for quietMs.
    // What WaitFor consumed is still in the result, which lets a test search the whole session for
    // a password.
    while (poll(&ready, 1, quietMs) > 0) {
      const ssize_t count = read(m_master, buffer, sizeof buffer);
      if (count <= 0) break;
      m_output.append(buffer, static_cast<std::size_t>(count));
    }
    return m_output;
  }

 private:
  int m_master = -1;
  int m_slave = -1;
  std::string m_output;
  std::size_t m_consumed = 0;
};

// Gives each test its own pseudo-terminal, with the driver reading and writing the slave side. The
// test thread plays the user: it waits for each prompt before it types, which keeps the two
// threads in step.
class TerminalDialogDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::InstallTestDialogResources();
    m_driver =
        std::make_shared<TerminalDialogDriver>(m_terminal.Slave(), m_terminal.Slave(), false);
    m_scope = std::make_unique<ScopedDialogDriver>(m_driver);
  }
  void TearDown() override { m_scope.reset(); }

  // Runs `dialog` on a thread of its own, as the terminal user answers on this one.
  std::future<INT_PTR> Start(TestDialog& dialog) {
    // The dialog is captured by reference and must outlive the thread. Tests declare the future
    // after the dialog, so the future is destroyed first, and its destructor waits for the thread.
    return std::async(std::launch::async, [&dialog] { return dialog.Run(); });
  }

  // Declared first and so destroyed last: the driver works on this terminal's descriptor.
  PseudoTerminal m_terminal;
  std::shared_ptr<TerminalDialogDriver> m_driver;
  std::unique_ptr<ScopedDialogDriver> m_scope;
};

TEST_F(TerminalDialogDriverTest, PasswordIsReadWithEchoOffAndEnterIsOk) {
  EXPECT_TRUE(m_driver->CanShow());
  TestDialog dialog;
  dialog.name = u"alice";
  // The intro carries an escape sequence that would clear the screen. The driver has to print its
  // control character as "?", and it shows this label before the first question although the
  // template lists it last.
  dialog.intro = u"Sign in to \x1b[2Jexample";
  auto result = Start(dialog);
  ASSERT_TRUE(m_terminal.WaitFor("Sign in to ?[2Jexample"));
  ASSERT_TRUE(m_terminal.WaitFor("Name: [alice] "));
  EXPECT_TRUE(m_terminal.EchoIsOn());
  // An empty line keeps the value in brackets, so name is still "alice" at the end.
  m_terminal.Type("\n");
  ASSERT_TRUE(m_terminal.WaitFor("Secret: "));
  // Checked as soon as the prompt is visible, so echo must be off before the prompt is printed;
  // otherwise characters typed at once could be shown.
  EXPECT_FALSE(m_terminal.EchoIsOn());
  m_terminal.Type("hunter2\n");
  ASSERT_TRUE(m_terminal.WaitFor("Remember [y/N] "));
  EXPECT_TRUE(m_terminal.EchoIsOn());
  m_terminal.Type("y\n");
  // The two radio buttons make one question, and 2 picks Blue, the second of them.
  ASSERT_TRUE(m_terminal.WaitFor("Choose 1-2"));
  m_terminal.Type("2\n");
  ASSERT_TRUE(m_terminal.WaitFor("Enter = OK"));
  m_terminal.Type("\n");
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(result.get(), IDOK);
  EXPECT_EQ(dialog.name, u"alice");
  EXPECT_EQ(dialog.secret, u"hunter2");
  EXPECT_TRUE(dialog.remember);
  EXPECT_TRUE(dialog.blue);
  EXPECT_EQ(m_terminal.Output().find("hunter2"), std::string::npos);
}

TEST_F(TerminalDialogDriverTest, EndOfInputCancelsAndAPrefilledPasswordIsNeverShown) {
  TestDialog dialog;
  dialog.name = u"bob";
  dialog.secret = u"s3cret";
  auto result = Start(dialog);
  ASSERT_TRUE(m_terminal.WaitFor("Name: [bob] "));
  m_terminal.Type("\n");
  ASSERT_TRUE(m_terminal.WaitFor("Secret: [unchanged] "));
  m_terminal.Type("\x04");  // ^D: end of input
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(result.get(), IDCANCEL);
  EXPECT_EQ(m_terminal.Output().find("s3cret"), std::string::npos);
}

TEST_F(TerminalDialogDriverTest, ARefusedOkAsksAgainAndCancelIsExplicit) {
  TestDialog dialog;
  auto result = Start(dialog);
  // Round 0 accepts an empty name, which the dialog refuses with its message box, and then every
  // question comes again. Round 1 stops at the closing question so that it can be answered with c.
  for (int round = 0; round < 2; ++round) {
    for (const char* prompt : {"Name: ", "Secret: ", "Remember [y/N] ", "[keep]: "}) {
      ASSERT_TRUE(m_terminal.WaitFor(prompt));
      m_terminal.Type("\n");
    }
    ASSERT_TRUE(m_terminal.WaitFor("Enter = OK, c = Cancel: "));
    if (round == 1) break;
    m_terminal.Type("\n");
    ASSERT_TRUE(m_terminal.WaitFor("[Error] Name needed"));
    ASSERT_TRUE(m_terminal.WaitFor("Press Enter. "));
    m_terminal.Type("\n");
  }
  m_terminal.Type("c\n");
  ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(result.get(), IDCANCEL);
}

TEST_F(TerminalDialogDriverTest, YesNoQuestionsDefaultToNo) {
  struct Case {
    UINT style;
    const char* prompt;
    const char* typed;
    INT answer;
  };
  // Enter and end of input differ for MB_OKCANCEL: the first is OK, the second Cancel. MB_YESNO
  // has no Cancel, so both give No, and MB_OK has just one answer.
  const Case kCases[] = {
      {MB_YESNO, "[y/N] ", "\n", IDNO},          {MB_YESNO, "[y/N] ", "yes\n", IDYES},
      {MB_YESNO, "[y/N] ", "\x04", IDNO},        {MB_YESNOCANCEL, "[y/N/c] ", "\x04", IDCANCEL},
      {MB_OKCANCEL, "c = Cancel: ", "\n", IDOK}, {MB_OKCANCEL, "c = Cancel: ", "\x04", IDCANCEL},
      {MB_OK, "Press Enter. ", "\x04", IDOK},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.style << " " << c.prompt);
    auto answer = std::async(std::launch::async, [&c] {
      // The icon bits share the style value with the buttons, so the driver has to tell them apart
      // to choose its prompt.
      return BqMessageBox(nullptr, u"Proceed?", u"Question", c.style | MB_ICONEXCLAMATION);
    });
    ASSERT_TRUE(m_terminal.WaitFor("[Question] Proceed?"));
    ASSERT_TRUE(m_terminal.WaitFor(c.prompt));
    m_terminal.Type(c.typed);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(answer.get(), c.answer);
  }
}

TEST(TerminalDialogDriverAlone, NoControllingTerminalMeansNoDriver) {
  // setsid acts on the whole process, so a child does it and the test run keeps its terminal. A
  // newly forked child leads no process group, which setsid requires.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setsid();  // leaves the controlling terminal behind
    const bool none = TerminalDialogDriver::OpenControllingTerminal() == nullptr;
    // _exit skips the exit handlers and buffered output copied from the parent; the exit status
    // carries the result.
    _exit(none ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalDialogDriverAlone, ControllingTerminalIsFoundWhenThereIsOne) {
  int master = -1;
  // forkpty gives the child a new session with this pseudo-terminal as its controlling terminal,
  // so the test does not depend on having one itself.
  const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    const auto driver = TerminalDialogDriver::OpenControllingTerminal();
    _exit(driver && driver->CanShow() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Closed only after the child has ended, since closing the master earlier would hang up the
  // child's terminal.
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace ltv::platform
