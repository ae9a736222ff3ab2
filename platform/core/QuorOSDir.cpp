// QuorOSDir: the user's private temporary folder.
#include "platform/core/QuorOSDir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace ltv::platform {

// Builds the per-user folder path, creates the folder if needed and checks it on every call before
// giving the path out.
HRESULT QuorOSDir::GetTempPathW(String& outPath) try {
  outPath.clear();
  const char* base = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, as its meaning would change with the working directory.
  std::string folder = base && *base == '/' ? base : "/tmp";
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/ltvclient-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return E_FAIL;
  struct stat info {};
  // lstat does not follow links, so a symbolic link under this name fails the folder test below.
  if (::lstat(folder.c_str(), &info) != 0) return E_FAIL;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0) {
    return E_ACCESSDENIED;
  }
  String path = String::FromUtf8(folder + "/");
  if (path.size() > kMaxPathLength) return E_FAIL;
  outPath = std::move(path);
  return S_OK;
} catch (...) {
  return E_OUTOFMEMORY;
}

}  // namespace ltv::platform
