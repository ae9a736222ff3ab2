// A temporary folder of the test's own (TMPDIR while it lives), so that a test can count what
// the calls it makes leave there, whatever other tests running beside it do.
#pragma once

#include <filesystem>

#include "platform/core/QuorOSDir.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {

class PrivateTempFolder {
 public:
  // The entries the library's temporary folder (inside this one) holds now.
  std::size_t Entries() const {
    platform::String folder;
    if (FAILED(platform::QuorOSDir::GetTempPathW(folder))) return 0;
    std::size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder.ToUtf8(), error), end;
         !error && it != end; it.increment(error)) {
      ++count;
    }
    return count;
  }

 private:
  TempEnvironmentFolder m_folder{"TMPDIR", "ltv-test-tmp"};
};

}  // namespace ltv::test
