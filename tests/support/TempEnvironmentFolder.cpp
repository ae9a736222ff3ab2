// The temporary folders tests name by an environment variable.
#include "support/TempEnvironmentFolder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

namespace ltv::test {

// Remembers the variable's value, makes the folder and points the variable at it; the destructor
// undoes both.
TempEnvironmentFolder::TempEnvironmentFolder(const char* variable, const char* prefix)
    : m_variable(variable) {
  if (const char* previous = std::getenv(variable)) m_previous = previous;
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the X characters in the buffer itself, so afterwards pattern is the real
  // path.
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a temporary folder for " << variable;
    return;
  }
  m_directory = pattern;
  setenv(variable, m_directory.c_str(), 1);
}

TempEnvironmentFolder::~TempEnvironmentFolder() {
  if (m_previous) {
    setenv(m_variable.c_str(), m_previous->c_str(), 1);
  } else {
    // A variable that was unset before is unset again, not left empty.
    unsetenv(m_variable.c_str());
  }
  std::error_code error;
  if (!m_directory.empty()) std::filesystem::remove_all(m_directory, error);
}

}  // namespace ltv::test
