// DataStorePaths: data store ids and canonical folder containment.
#include "servicedef/DataStorePaths.h"

#include <vector>

namespace ltv::detail {

// Judges ids character by character and folders piece by piece. A path is split once into a root
// and the pieces after it, with "." and ".." already resolved; CanonicalFolder joins that split
// back into text, while IsFolderWithin compares two splits. It is text work throughout: the disk
// is not asked, so links are not followed.
bool IsDataStoreIdText(std::u16string_view id) {
  if (id.empty() || id.size() > 64) return false;
  for (const char16_t c : id) {
    const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                         (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    if (!allowed) return false;
  }
  return true;
}

static bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The root ("C:", "\\server\share", "\" or "") and the pieces after it.
struct FolderPieces {
  std::u16string root;
  std::vector<std::u16string> pieces;
  bool valid = true;
};

static FolderPieces SplitFolder(std::u16string_view path) {
  FolderPieces result;
  std::vector<std::u16string> raw;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // Running up to i == path.size() closes the last piece, which has no separator after it.
    if (i == path.size() || IsSeparator(path[i])) {
      // An empty run between separators adds nothing, so "a//b" and "a/b/" both give the pieces a
      // and b.
      if (i > start) raw.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  std::size_t first = 0;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // A UNC path: the server and the share are the root.
    if (raw.size() < 2) {
      result.valid = false;
      return result;
    }
    result.root = u"\\\\" + raw[0] + u"\\" + raw[1];
    first = 2;
  } else if (path.size() >= 2 && path[1] == u':') {
    result.root = std::u16string(path.substr(0, 2));
    first = 1;
  } else if (!path.empty() && IsSeparator(path[0])) {
    result.root = u"\\";
  }
  for (std::size_t i = first; i < raw.size(); ++i) {
    if (raw[i] == u".") continue;
    if (raw[i] == u"..") {
      // A ".." with nothing left to take back fails the whole path: "C:\a\..\.." is invalid, and
      // so is "..\a".
      if (result.pieces.empty()) {
        result.valid = false;
        return result;
      }
      result.pieces.pop_back();
      continue;
    }
    result.pieces.push_back(raw[i]);
  }
  return result;
}

platform::String CanonicalFolder(std::u16string_view path) {
  const FolderPieces split = SplitFolder(path);
  if (!split.valid) return {};
  platform::String result(split.root);
  for (const std::u16string& piece : split.pieces) {
    // The root "\" already ends in a separator and a relative path has no root, so neither gets an
    // extra one.
    if (!result.empty() && result.back() != u'\\') result += u'\\';
    result += piece;
  }
  return result;
}

static bool SamePiece(const std::u16string& a, const std::u16string& b) {
  return platform::WideCompareNoCase(a.c_str(), b.c_str()) == 0;
}

bool IsFolderWithin(std::u16string_view folder, std::u16string_view registered) {
  const FolderPieces inner = SplitFolder(folder);
  const FolderPieces outer = SplitFolder(registered);
  // A registered folder without a root contains nothing, so an empty or relative registration
  // matches no folder.
  if (!inner.valid || !outer.valid || outer.root.empty() || !SamePiece(inner.root, outer.root)) {
    return false;
  }
  if (inner.pieces.size() < outer.pieces.size()) return false;
  for (std::size_t i = 0; i < outer.pieces.size(); ++i) {
    if (!SamePiece(inner.pieces[i], outer.pieces[i])) return false;
  }
  return true;
}

}  // namespace ltv::detail
