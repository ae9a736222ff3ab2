// WriteStreamToPrivateFolder: a stream written as a named file in a new private folder.
#include "connection/TemporaryFile.h"

#include <fcntl.h>
#include <unistd.h>

#include "frame/Result.h"
#include "platform/data/Persist.h"

namespace ltv {

// Copies `stream` from its position into a new file at `path`, created exclusively and without
// following a link; E_FAIL when the file cannot be made or a write or the close fails.
static HRESULT WriteStreamToNewFile(IStream* stream, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return E_FAIL;
  bool written = true;
  char chunk[4096];
  for (;;) {
    ULONG read = 0;
    if (FAILED(platform::BqStreamRead(stream, chunk, sizeof chunk, &read)) || read == 0) break;
    for (ULONG at = 0; at < read;) {
      const ssize_t put = ::write(fd, chunk + at, read - at);
      if (put <= 0) {
        written = false;
        break;
      }
      at += static_cast<ULONG>(put);
    }
    if (!written) break;
  }
  if (::close(fd) != 0) written = false;
  return written ? S_OK : E_FAIL;
}

HRESULT WriteStreamToPrivateFolder(IStream* stream, const char16_t* name, TemporaryFolder& folder,
                                   platform::String& outPath) try {
  outPath.clear();
  RETURN_IF_NULL_ARG(stream);
  RETURN_IF_NULL_ARG(name);
  RETURN_IF_FAILED(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr));
  RETURN_IF_FAILED(folder.Create());
  const platform::String path = folder.Path() + u"/" + name;
  RETURN_IF_FAILED(WriteStreamToNewFile(stream, path.ToUtf8()));
  outPath = path;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
