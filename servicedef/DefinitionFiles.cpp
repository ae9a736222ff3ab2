// The path rules of service-definition folders: joining, and finding a file without regard to
// letter case and without following links.
#include "servicedef/DefinitionFiles.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/String.h"

namespace ltv::detail {

// Builds and checks the paths of a definition folder. Trailing separators of either kind are
// dropped from the folder before one is added, so "data//" and "manifest.xml" give
// "data/manifest.xml", while an empty folder gives the name alone. The lookup below cuts a
// relative name into parts and walks them from the folder down, matching each part against the
// disk and checking its kind before going deeper. No state is kept between calls, so a result
// holds only for the moment of the check.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  while (path.size() > 1 && (path.back() == u'/' || path.back() == u'\\')) path.pop_back();
  if (!path.empty()) path += u'/';
  path += name;
  return path;
}

bool IsFolder(const std::u16string& path) {
  if (path.empty()) return false;
  std::error_code error;
  // The error_code overload turns a missing or unreadable path into false instead of an exception.
  return std::filesystem::is_directory(std::filesystem::path(platform::Utf16ToUtf8(path)), error);
}

static bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    // Only ASCII letters are folded; all other bytes of the UTF-8 name must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of `folder` named `part`: the exact name when present, else the first that differs
// only in letter case; empty when there is none.
static std::filesystem::path FindEntry(const std::filesystem::path& folder,
                                       const std::string& part) {
  std::error_code error;
  const std::filesystem::path exact = folder / part;
  // symlink_status looks at the entry itself, so a link is returned as a link and the caller can
  // refuse it.
  if (std::filesystem::symlink_status(exact, error).type() !=
          std::filesystem::file_type::not_found &&
      !error) {
    return exact;
  }
  // When several entries differ only in case, the directory's own order, which is unspecified,
  // decides which one wins.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    if (SameNoCase(it->path().filename().string(), part)) return it->path();
  }
  return {};
}

HRESULT FindDefinitionFile(const std::u16string& folder, std::u16string_view relativeName,
                           std::u16string& outPath) {
  // Cleared first, so the path is empty on every result but S_OK. S_FALSE passes SUCCEEDED, so
  // callers must compare with S_OK.
  outPath.clear();
  std::vector<std::string> parts;
  std::string current;
  for (const char c : platform::Utf16ToUtf8(relativeName)) {
    if (c == '/' || c == '\\') {
      // Empty parts are skipped: "quorinfo//iteminfo.xml" gives "quorinfo" and "iteminfo.xml", and
      // a leading separator doesn't make the name absolute.
      if (!current.empty()) parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parts.push_back(current);
  if (parts.empty()) return S_FALSE;
  std::filesystem::path path(platform::Utf16ToUtf8(folder));
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Dot parts are refused, since ".." would lead the walk out of the folder.
    if (parts[i] == "." || parts[i] == "..") return S_FALSE;
    path = FindEntry(path, parts[i]);
    if (path.empty()) return S_FALSE;
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
    if (error) return S_FALSE;
    // Tested at each level before descending, so a linked subfolder is refused as well as a linked
    // file. The starting folder itself is not tested.
    if (type == std::filesystem::file_type::symlink) return E_ACCESSDENIED;
    const bool last = i + 1 == parts.size();
    // Every part before the last must be a directory and the last a regular file.
    if (last ? type != std::filesystem::file_type::regular
             : type != std::filesystem::file_type::directory) {
      return S_FALSE;
    }
  }
  outPath = platform::Utf8ToUtf16(path.string());
  return S_OK;
}

}  // namespace ltv::detail
