// A new, empty temporary folder named by an environment variable while the object lives; the
// variable's earlier value comes back and the folder is removed afterwards.
#pragma once

#include <optional>
#include <string>

namespace ltv::test {

class TempEnvironmentFolder {
 public:
  // `prefix` starts the folder's name under the system's temporary folder.
  TempEnvironmentFolder(const char* variable, const char* prefix);
  ~TempEnvironmentFolder();
  TempEnvironmentFolder(const TempEnvironmentFolder&) = delete;
  TempEnvironmentFolder& operator=(const TempEnvironmentFolder&) = delete;

  // Empty when the folder could not be made (the test has failed then).
  const std::string& Path() const { return m_directory; }

 private:
  std::string m_variable;
  std::string m_directory;
  std::optional<std::string> m_previous;
};

}  // namespace ltv::test
