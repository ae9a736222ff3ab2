// File: deleting folder trees through descriptors, without following symbolic links.
#include "platform/core/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace ltv::platform {

// Deeper trees than this are left in place rather than risk running out of descriptors.
static constexpr int kMaxDepth = 256;

// Empties the folder open as `folder` (the descriptor is consumed).
static bool EmptyFolder(int folder, int depth) {
  DIR* listing = ::fdopendir(folder);
  if (!listing) {
    ::close(folder);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  const int fd = ::dirfd(listing);
  bool ok = true;
  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = ok && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      // O_NOFOLLOW: an entry swapped for a link after the fstatat is refused, not followed.
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0 || depth >= kMaxDepth || !EmptyFolder(child, depth + 1)) {
        if (child >= 0 && depth >= kMaxDepth) ::close(child);
        ok = false;
        continue;
      }
      if (::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(fd, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  ::closedir(listing);
  return ok;
}

bool File::DeleteDirectory(const char16_t* path) {
  if (!path || !*path) return false;
  const std::string narrow = Utf16ToUtf8(path);
  const int folder = ::open(narrow.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  if (!EmptyFolder(folder, 0)) return false;
  return ::rmdir(narrow.c_str()) == 0;
}

}  // namespace ltv::platform
