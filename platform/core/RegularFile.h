// RegularFile: opening a file that is read whole, which must be a regular file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ltv::platform {

// The text of the error object a reader installs when its path names no regular file.
inline constexpr const char16_t* kNotARegularFile =
    u"The path names a pipe, a device or a folder, not a regular file.";

// Opens `path` read-only and keeps it only when it is a regular file: the descriptor (blocking,
// the caller closes it), or -1. On -1, `outIrregular` tells a path that names something else
// (a FIFO, a device, a socket, a folder) from a failed open, whose errno is kept.
int OpenRegularFile(const std::string& path, bool& outIrregular);

// Reads what is left of the open file `fd` into `out` (appended) and closes it: 0, the errno of
// the read that failed, or EFBIG as soon as `out` would hold more than `maxBytes`.
int ReadAndClose(int fd, std::string& out, std::size_t maxBytes = SIZE_MAX);

}  // namespace ltv::platform
