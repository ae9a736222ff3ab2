// FileSystemPath: a file-system path with its file name, extension and folder parts.
#pragma once

#include "platform/core/String.h"

namespace ltv::platform {

// A path text; '/' and '\\' both separate folders when the parts are taken apart, and
// AppendFile joins with '/'.
class LTV_PLATFORM_API FileSystemPath {
 public:
  FileSystemPath() = default;
  explicit FileSystemPath(const char16_t* path) : m_path(path) {}

  const String& Get() const { return m_path; }
  // The file-name part: what follows the last separator.
  String GetFile() const;
  // The folder part, without the last separator; empty for a bare file name.
  String GetDirectory() const;
  // The extension of the file name with its leading '.', or empty when it has none.
  String GetExtension() const;
  // Replaces the extension (or adds one); `extension` may come with or without its '.'.
  void SetExtension(const char16_t* extension);
  // Appends one part, with exactly one separator between.
  void AppendFile(const char16_t* name);
  bool Exists() const;
  // True for a regular file (a symbolic link counts as what it points to).
  bool IsFile() const;
  bool IsDirectory() const;

 private:
  String m_path;
};

}  // namespace ltv::platform
