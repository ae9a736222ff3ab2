// The demo's site stopped by Ctrl-C or SIGTERM leaves no certificate or private key behind,
// and while it runs its keys are the owner's alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempEnvironmentFolder.h"

// Starts the demo site as a child process, waits for its first output line, inspects the files it
// made and then ends it with SIGINT or SIGTERM. TMPDIR is redirected before the spawn and reaches
// the child through environ, so the single entry in the temporary folder must be the site's own.
extern char** environ;

namespace ltv::test {
namespace {

namespace fs = std::filesystem;

class DemoSiteSignal : public ::testing::TestWithParam<int> {};

TEST_P(DemoSiteSignal, RemovesItsCertificateFolder) {
  const TempEnvironmentFolder temporary("TMPDIR", "ltv-demo-signal");
  ASSERT_FALSE(temporary.Path().empty());
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  char program[] = LTV_DEMO_SITE;
  char* arguments[] = {program, nullptr};
  pid_t site = 0;
  ASSERT_EQ(posix_spawn(&site, program, &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent holds a write end, fgets would not see end of file if the site died before
  // printing, and the test would hang.
  close(output[1]);
  // The first line (its URL) comes once the site serves, its certificates made.
  FILE* lines = fdopen(output[0], "r");
  char url[512] = {};
  ASSERT_NE(std::fgets(url, sizeof url, lines), nullptr);

  std::vector<fs::path> folders;
  for (const auto& entry : fs::directory_iterator(temporary.Path()))
    folders.push_back(entry.path());
  ASSERT_EQ(folders.size(), 1u);
  struct stat info {};
  ASSERT_EQ(stat(folders[0].c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  int keys = 0;
  for (const auto& entry : fs::directory_iterator(folders[0])) {
    if (entry.path().extension() != ".key") continue;
    ++keys;
    ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
  }
  EXPECT_GT(keys, 0);

  ASSERT_EQ(kill(site, GetParam()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(site, &status, 0), site);
  std::fclose(lines);
  // The site must die of the signal itself, not exit normally after catching it. Its folder has to
  // be removed before that, as waitpid has already returned here.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam());
  EXPECT_FALSE(fs::exists(folders[0]));
}

INSTANTIATE_TEST_SUITE_P(Signals, DemoSiteSignal, ::testing::Values(SIGINT, SIGTERM));

}  // namespace
}  // namespace ltv::test
