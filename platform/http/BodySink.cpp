// The body sinks.
#include "platform/http/BodySink.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/http/HttpResults.h"

namespace ltv::platform {

// Collects an answer's body chunk by chunk, either in memory under a limit or in a file. For a
// file, Start picks the path by status: a 2xx body goes to a temporary file that Commit renames to
// the target, and any other body is kept as error text up to this limit. Start can run again for a
// further answer, so it first drops what the previous one left.
static constexpr std::size_t kErrorTextLimit = 64 * 1024;

HRESULT MemorySink::Write(const char* data, std::size_t size) {
  // The text never exceeds the limit, so this subtraction cannot wrap, while adding the sizes
  // could.
  if (size > m_limit - m_text.size()) {
    m_passedLimit = true;
    return E_OUTOFMEMORY;
  }
  const std::size_t needed = m_text.size() + size;
  if (needed > m_text.capacity() && needed <= m_expected) {
    // The usual doubling, held to the expected length. A string's own reserve would double
    // past it; a new one reserved from empty takes the size asked for.
    std::string grown;
    // With 1000 expected, capacity 600 and 700 needed, doubling would give 1200 and the cap makes
    // it 1000.
    grown.reserve(static_cast<std::size_t>(
        std::min<std::uint64_t>(m_expected, std::max(needed, 2 * m_text.capacity()))));
    grown.append(m_text);
    m_text.swap(grown);
  }
  m_text.append(data, size);
  return S_OK;
}

FileSink::~FileSink() { Discard(); }

void FileSink::Discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

HRESULT FileSink::Start(LONG status) {
  Discard();
  m_errorText.clear();
  m_written = 0;
  m_toFile = status >= 200 && status < 300;
  if (!m_toFile) return S_OK;
  std::string pattern = m_target + ".part-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return HRESULT_FROM_WIN32(static_cast<DWORD>(errno));
  m_fd = fd;
  m_temporary = pattern;
  return S_OK;
}

HRESULT FileSink::Write(const char* data, std::size_t size) {
  if (!m_toFile) {
    if (m_errorText.size() < kErrorTextLimit) {
      m_errorText.append(data, std::min(size, kErrorTextLimit - m_errorText.size()));
    }
    return S_OK;
  }
  if (m_fd < 0) return E_FAIL;
  if (m_limit != 0 && size > m_limit - m_written) {
    Discard();
    return E_HTTP_DOWNLOAD_TOO_LARGE;
  }
  m_written += size;
  while (size > 0) {
    // A write may take only part of the data, so the loop goes on with the rest.
    const ssize_t n = ::write(m_fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return HRESULT_FROM_WIN32(static_cast<DWORD>(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return S_OK;
}

HRESULT FileSink::Commit() {
  if (!m_toFile || m_fd < 0) return E_FAIL;
  // Syncing before the rename keeps the target name from pointing at data not yet on disk.
  const bool synced = ::fsync(m_fd) == 0;
  const bool closed = ::close(m_fd) == 0;
  m_fd = -1;
  if (!synced || !closed || std::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
    const HRESULT hr = HRESULT_FROM_WIN32(static_cast<DWORD>(errno ? errno : EIO));
    Discard();
    return hr;
  }
  m_temporary.clear();
  return S_OK;
}

}  // namespace ltv::platform
