// The file services over POSIX calls: folders private to the user, copies that never follow
// links and never leave a half-written target.
#include "platform/kernel/FileApi.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/kernel/Kernel.h"

namespace {

// Path calls turn their UTF-16 argument into UTF-8, make POSIX calls and report failure through
// the last-error value, which Fail derives from errno. A successful call leaves that value alone,
// so it has meaning only after a failure. CopyFileW holds both files in Descriptor objects, moves
// the bytes with CopyDescriptor and WriteAll, and only then gives the copy its final name.
// PathIsUNCW just inspects characters.
constexpr DWORD kErrorPathNotFound = 3;
constexpr DWORD kErrorAlreadyExists = 183;
constexpr DWORD kErrorFileExists = 80;
constexpr DWORD kErrorWriteFault = 29;

std::string Narrow(LPCWSTR path) { return ltv::platform::Utf16ToUtf8(std::u16string_view(path)); }

// A missing file and a missing parent both give 3; errors not listed, such as ENOSPC, give 29.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case EEXIST:
      return kErrorAlreadyExists;
    case EACCES:
    case EPERM:
    case ELOOP:
    case EISDIR:
      return static_cast<DWORD>(ERROR_ACCESS_DENIED);
    default:
      return kErrorWriteFault;
  }
}

BOOL Fail(int error) {
  SetLastError(ErrorFromErrno(error));
  return FALSE;
}

// Owns one descriptor and closes it on every return path. Copying is deleted because two owners
// would close the same number twice; a negative value from a failed open is held but not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Loops because write may take only part of the data: if 40000 of 65536 bytes go out, the next
// pass offers the remaining 25536. On false, errno still describes the failed write, and
// CopyDescriptor returns it.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Copies `from` into `to` chunk by chunk; the errno of the first failure, or 0.
int CopyDescriptor(int from, int to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    const ssize_t n = ::read(from, buffer.data(), buffer.size());
    // Flushing before success is reported brings late write errors out while the target is still
    // untouched.
    if (n == 0) return ::fsync(to) == 0 ? 0 : errno;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(n))) return errno;
  }
}

}  // namespace

extern "C" {

BOOL CreateDirectoryW(LPCWSTR path, void*) try {
  if (!path || !*path) return Fail(ENOENT);
  if (::mkdir(Narrow(path).c_str(), 0700) != 0) return Fail(errno);
  return TRUE;
} catch (const std::bad_alloc&) {
  SetLastError(static_cast<DWORD>(ERROR_OUTOFMEMORY));
  return FALSE;
}

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) try {
  if (!existing || !target || !*existing || !*target) return Fail(ENOENT);
  const std::string from = Narrow(existing);
  const std::string to = Narrow(target);
  // Opened without blocking, as open() of a FIFO waits for a writer; only a regular file is read.
  const Descriptor source(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (source.Get() < 0) return Fail(errno);
  struct stat info {};
  // Examines the open descriptor, not the path, so the check covers the very file that will be
  // read.
  if (::fstat(source.Get(), &info) != 0) return Fail(errno);
  if (!S_ISREG(info.st_mode)) return Fail(EACCES);
  const int flags = ::fcntl(source.Get(), F_GETFL);
  if (flags == -1 || ::fcntl(source.Get(), F_SETFL, flags & ~O_NONBLOCK) == -1) return Fail(errno);
  struct stat existingTarget {};
  // lstat sees a link itself, so a link fails the regular-file test below. A target that appears
  // after this check makes link() fail with EEXIST, giving 183 instead of 80.
  if (::lstat(to.c_str(), &existingTarget) == 0) {
    if (failIfExists) {
      SetLastError(kErrorFileExists);
      return FALSE;
    }
    if (!S_ISREG(existingTarget.st_mode)) return Fail(EACCES);
  }
  // The copy is written beside the target and renamed over it when complete.
  const std::string partial = to + ".part-" + std::to_string(::getpid());
  ::unlink(partial.c_str());
  // O_EXCL refuses an existing name, hence the unlink before it. Process 42 copying to "a.txt"
  // writes "a.txt.part-42".
  const Descriptor copy(
      ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (copy.Get() < 0) return Fail(errno);
  int error = CopyDescriptor(source.Get(), copy.Get());
  // link() fails when the name is taken, whereas rename() would replace it.
  if (error == 0 && failIfExists && ::link(partial.c_str(), to.c_str()) != 0) error = errno;
  if (error == 0 && !failIfExists && ::rename(partial.c_str(), to.c_str()) != 0) error = errno;
  // After link() the file has two names, so the partial one goes even on success; a successful
  // rename() has already removed it.
  if (failIfExists || error != 0) ::unlink(partial.c_str());
  return error == 0 ? TRUE : Fail(error);
} catch (const std::bad_alloc&) {
  SetLastError(static_cast<DWORD>(ERROR_OUTOFMEMORY));
  return FALSE;
}

BOOL DeleteFileW(LPCWSTR path) try {
  if (!path || !*path) return Fail(ENOENT);
  const std::string narrow = Narrow(path);
  struct stat info {};
  if (::lstat(narrow.c_str(), &info) != 0) return Fail(errno);
  if (S_ISDIR(info.st_mode)) return Fail(EISDIR);
  if (::unlink(narrow.c_str()) != 0) return Fail(errno);
  return TRUE;
} catch (const std::bad_alloc&) {
  SetLastError(static_cast<DWORD>(ERROR_OUTOFMEMORY));
  return FALSE;
}

DWORD GetFileAttributesW(LPCWSTR path) try {
  if (!path || !*path) {
    Fail(ENOENT);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info {};
  if (::lstat(Narrow(path).c_str(), &info) != 0) {
    Fail(errno);
    return INVALID_FILE_ATTRIBUTES;
  }
  // Exactly one value is returned: a link to a folder is only a reparse point, and a read-only
  // folder only a directory.
  if (S_ISLNK(info.st_mode)) return FILE_ATTRIBUTE_REPARSE_POINT;
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Looks at the owner's write bit alone: 0644 is normal, 0444 read-only.
  return (info.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
} catch (const std::bad_alloc&) {
  SetLastError(static_cast<DWORD>(ERROR_OUTOFMEMORY));
  return INVALID_FILE_ATTRIBUTES;
}

BOOL PathIsUNCW(LPCWSTR path) {
  if (!path) return FALSE;
  const auto isSeparator = [](char16_t c) { return c == u'\\' || c == u'/'; };
  // Evaluation stops at the first mismatch, so short strings are not read past their NUL. "//a"
  // passes without a share; "///a" does not.
  return isSeparator(path[0]) && isSeparator(path[1]) && path[2] != 0 && !isSeparator(path[2])
             ? TRUE
             : FALSE;
}

}  // extern "C"
