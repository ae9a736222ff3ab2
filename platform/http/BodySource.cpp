// The body sources.
#include "platform/http/BodySource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/core/RegularFile.h"

namespace ltv::platform {

// Supplies a body in pieces from memory, from a range of a file or from several sources in turn,
// and percent-encodes text. A Read may return less than was asked for; success with zero bytes
// means the end, which is how SequenceSource knows to move to its next part. Each source keeps its
// own position, so a body is read by calling Read until it yields nothing.
static HRESULT HresultFromErrno(int error) {
  return error == ENOENT ? HRESULT_FROM_WIN32(2) : HRESULT_FROM_WIN32(static_cast<DWORD>(error));
}

HRESULT MemorySource::Read(char* buffer, std::size_t capacity, std::size_t* outRead) {
  const std::size_t count = std::min(capacity, m_bytes.size() - m_offset);
  std::memcpy(buffer, m_bytes.data() + m_offset, count);
  m_offset += count;
  *outRead = count;
  return S_OK;
}

HRESULT FileRangeSource::Open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                              std::unique_ptr<FileRangeSource>* outSource) {
  outSource->reset();
  bool irregular = false;
  const int fd = OpenRegularFile(path, irregular);
  if (irregular) return E_INVALIDARG;
  if (fd < 0) return HresultFromErrno(errno);
  struct stat info {};
  // The offset is checked first so that the subtraction cannot wrap. In a file of 100 bytes,
  // offset 90 with length 20 fails because only 10 remain.
  if (::fstat(fd, &info) != 0 || offset > static_cast<std::uint64_t>(info.st_size) ||
      length > static_cast<std::uint64_t>(info.st_size) - offset) {
    ::close(fd);
    return E_INVALIDARG;
  }
  ::posix_fadvise(fd, static_cast<off_t>(offset), static_cast<off_t>(length),
                  POSIX_FADV_SEQUENTIAL);
  // From here the source owns the descriptor and closes it in its destructor.
  outSource->reset(new FileRangeSource(fd, offset, length));
  return S_OK;
}

HRESULT FileRangeSource::OpenWhole(const std::string& path,
                                   std::unique_ptr<FileRangeSource>* outSource) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    outSource->reset();
    return HresultFromErrno(errno);
  }
  // The size is taken before the file is opened, and Open checks it again: a file that shrank in
  // between is refused, and one that grew is read only up to the earlier size.
  return Open(path, 0, static_cast<std::uint64_t>(info.st_size), outSource);
}

FileRangeSource::~FileRangeSource() { ::close(m_fd); }

HRESULT FileRangeSource::Read(char* buffer, std::size_t capacity, std::size_t* outRead) {
  *outRead = 0;
  const std::uint64_t left = m_length - m_done;
  if (left == 0) return S_OK;
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, left));
  ssize_t n;
  do {
    // pread takes an explicit offset, so m_done alone holds the progress and the descriptor's own
    // position does not matter.
    n = ::pread(m_fd, buffer, wanted, static_cast<off_t>(m_offset + m_done));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return HresultFromErrno(errno);
  // The file shrank under us: the body would come out shorter than announced.
  if (n == 0) return STG_E_READFAULT;
  m_done += static_cast<std::uint64_t>(n);
  *outRead = static_cast<std::size_t>(n);
  return S_OK;
}

std::uint64_t SequenceSource::Size() const {
  std::uint64_t total = 0;
  for (const auto& part : m_parts) total += part->Size();
  return total;
}

HRESULT SequenceSource::Read(char* buffer, std::size_t capacity, std::size_t* outRead) {
  *outRead = 0;
  while (m_current < m_parts.size()) {
    std::size_t got = 0;
    const HRESULT hr = m_parts[m_current]->Read(buffer, capacity, &got);
    if (FAILED(hr)) return hr;
    // Zero bytes count as the end of the part, so capacity must be above zero or parts would be
    // skipped.
    if (got > 0) {
      *outRead = got;
      return S_OK;
    }
    ++m_current;
  }
  return S_OK;
}

HRESULT SequenceSource::Rewind() {
  for (auto& part : m_parts) {
    const HRESULT hr = part->Rewind();
    if (FAILED(hr)) return hr;
  }
  // Reset only after every part has rewound; a failure leaves the current part as it was.
  m_current = 0;
  return S_OK;
}

void AppendPercentEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : text) {
    // Unsigned, because a negative char would give a negative index into kHex. The byte 0xC3
    // becomes "%C3".
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
        u == '.' || u == '_' || u == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
}

std::string PercentEncode(std::string_view text) {
  std::string out;
  // Three characters per byte is the worst case, so the text never has to grow.
  out.reserve(text.size() * 3);
  AppendPercentEncoded(out, text);
  return out;
}

}  // namespace ltv::platform
