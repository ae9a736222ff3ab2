// RegularFile: opening without blocking, then checking the type of what was opened.
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ltv::platform {

int OpenRegularFile(const std::string& path, bool& outIrregular) {
  outIrregular = false;
  // Without O_NONBLOCK, open() of a FIFO waits for a writer and that of some devices for the
  // device; the type is checked on what was opened, so nothing can be swapped in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  outIrregular = known && !S_ISREG(info.st_mode);
  const int flags = known && !outIrregular ? ::fcntl(fd, F_GETFL) : -1;
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int ReadAndClose(int fd, std::string& out, std::size_t maxBytes) {
  int error = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error = errno;
    if (count <= 0) break;
    if (static_cast<std::size_t>(count) > maxBytes - out.size()) {
      error = EFBIG;
      break;
    }
    out.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(fd);
  return error;
}

}  // namespace ltv::platform
