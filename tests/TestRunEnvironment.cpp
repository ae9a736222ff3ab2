// Linked into every test program: the whole run keeps its home, configuration (the encryption
// key's folder among them) and registry store in temporary folders of its own, removed at its
// end, so that no test reads or writes the user's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "support/TempEnvironmentFolder.h"

namespace ltv::test {
namespace {

class RunFolders final : public ::testing::Environment {
 public:
  void SetUp() override {
    m_home = std::make_unique<TempEnvironmentFolder>("HOME", "ltv-test-home");
    m_config = std::make_unique<TempEnvironmentFolder>("XDG_CONFIG_HOME", "ltv-test-config");
    m_registry = std::make_unique<TempEnvironmentFolder>("LTV_REGISTRY_DIR", "ltv-test-registry");
    // A key of the user's own would make the tests depend on it.
    if (const char* key = std::getenv("LTV_ENCRYPTION_KEY")) m_key = key;
    unsetenv("LTV_ENCRYPTION_KEY");
  }
  void TearDown() override {
    if (m_key) setenv("LTV_ENCRYPTION_KEY", m_key->c_str(), 1);
    m_registry.reset();
    m_config.reset();
    m_home.reset();
  }

 private:
  std::unique_ptr<TempEnvironmentFolder> m_home;
  std::unique_ptr<TempEnvironmentFolder> m_config;
  std::unique_ptr<TempEnvironmentFolder> m_registry;
  std::optional<std::string> m_key;
};

[[maybe_unused]] ::testing::Environment* const g_runFolders =
    ::testing::AddGlobalTestEnvironment(new RunFolders);

}  // namespace
}  // namespace ltv::test
