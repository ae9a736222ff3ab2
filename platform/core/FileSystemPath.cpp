// FileSystemPath: taking paths apart and asking the file system about them.
#include "platform/core/FileSystemPath.h"

#include <sys/stat.h>

namespace ltv::platform {

// Splits, edits and queries a path held as plain text. FileStart, which finds the index just after
// the last separator, is the base of the file, folder and extension parts; SetExtension in turn
// relies on GetExtension, and the three file-system queries share StatPath. Parts are worked out
// afresh on each call, so nothing has to be kept in step with m_path.
static bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

static std::size_t FileStart(const String& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) return i;
  }
  return 0;
}

String FileSystemPath::GetFile() const { return m_path.substr(FileStart(m_path)); }

String FileSystemPath::GetDirectory() const {
  const std::size_t start = FileStart(m_path);
  return start == 0 ? String() : String(m_path.substr(0, start - 1));
}

String FileSystemPath::GetExtension() const {
  const std::size_t start = FileStart(m_path);
  // In "a.b/c" the last dot is at 1 but the name starts at 4, so a folder's dot is not taken.
  const std::size_t dot = m_path.rfind(u'.');
  // A leading dot names a hidden file, not an extension.
  if (dot == String::npos || dot <= start) return String();
  return m_path.substr(dot);
}

void FileSystemPath::SetExtension(const char16_t* extension) {
  const std::size_t removed = GetExtension().size();
  m_path.resize(m_path.size() - removed);
  const std::u16string_view text(extension ? extension : u"");
  if (text.empty()) return;
  if (text.front() != u'.') m_path += u'.';
  m_path += text;
}

void FileSystemPath::AppendFile(const char16_t* name) {
  std::u16string_view part(name ? name : u"");
  while (!part.empty() && IsSeparator(part.front())) part.remove_prefix(1);
  if (!m_path.empty() && !IsSeparator(m_path.back())) m_path += u'/';
  m_path += part;
}

// stat follows links, so a dangling link counts as missing, as does a path that stat fails on for
// another reason.
static bool StatPath(const String& path, struct stat& info) {
  return !path.empty() && ::stat(path.ToUtf8().c_str(), &info) == 0;
}

bool FileSystemPath::Exists() const {
  struct stat info {};
  return StatPath(m_path, info);
}

bool FileSystemPath::IsFile() const {
  struct stat info {};
  return StatPath(m_path, info) && S_ISREG(info.st_mode);
}

bool FileSystemPath::IsDirectory() const {
  struct stat info {};
  return StatPath(m_path, info) && S_ISDIR(info.st_mode);
}

}  // namespace ltv::platform
