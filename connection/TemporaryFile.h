// TemporaryFile: a private temporary file (GenerateTempFile), removed when the holder goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "frame/Result.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/core/String.h"

namespace ltv {

class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // A new file with `extension` (".xml", or "" for none); the name is the platform's own.
  HRESULT Create(const char16_t* extension) {
    return platform::LTVClientUtils::GenerateTempFile(extension, m_path);
  }
  ~TemporaryFile() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(m_path.ToUtf8()), ignored);
  }
  const platform::String& Path() const { return m_path; }

  // Whether the file is there and holds at most `maxBytes`: a download larger than what its
  // reader takes is refused rather than read.
  bool ExistsWithin(std::uintmax_t maxBytes) const {
    std::error_code error;
    const std::filesystem::path path(m_path.ToUtf8());
    if (!std::filesystem::is_regular_file(path, error)) return false;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size <= maxBytes;
  }

 private:
  platform::String m_path;
};

}  // namespace ltv
