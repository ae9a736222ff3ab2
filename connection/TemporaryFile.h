// TemporaryFile, TemporaryFolder: private temporary files and folders removed when their holder
// goes, on every path; a stream written as a named file in a folder of its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/core/LTVClientUtils.h"
#include "platform/data/IStream.h"

namespace ltv {

// A private temporary file with an extension, removed when the holder goes.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  HRESULT Create(const char16_t* extension) {
    return platform::LTVClientUtils::GenerateTempFile(extension, m_path);
  }
  ~TemporaryFile() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(m_path.ToUtf8()), ignored);
  }
  const platform::String& Path() const { return m_path; }
  // The file's size when it is there and a regular file.
  std::optional<std::uintmax_t> RegularFileSize() const {
    std::error_code error;
    const std::filesystem::path path(m_path.ToUtf8());
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return size;
  }
  // Whether the file is there, a regular file, and holds at most `maxBytes`: a download larger
  // than what its reader takes is refused rather than read.
  bool ExistsWithin(std::uintmax_t maxBytes) const {
    const std::optional<std::uintmax_t> size = RegularFileSize();
    return size && *size <= maxBytes;
  }

 private:
  platform::String m_path;
};

// A new private (0700) temporary folder of the call alone, removed with what it holds when the
// holder goes.
class TemporaryFolder {
 public:
  TemporaryFolder() = default;
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  HRESULT Create() { return platform::LTVClientUtils::GenerateTempFolder(m_path); }
  ~TemporaryFolder() {
    if (m_path.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(m_path.ToUtf8()), ignored);
  }
  const platform::String& Path() const { return m_path; }

 private:
  platform::String m_path;
};

// Writes `stream`, rewound to its start, as the new file `name` in `folder`, which this makes:
// an upload whose file name is fixed ("metadata.xml") keeps it without sharing a path with any
// other call. The file is created exclusively, without following a link, with mode 0600; its
// path goes to `outPath`. The rewind's or the folder's failure, or E_FAIL when the file cannot
// be made or a write or its close fails.
HRESULT WriteStreamToPrivateFolder(IStream* stream, const char16_t* name, TemporaryFolder& folder,
                                   platform::String& outPath);

}  // namespace ltv
