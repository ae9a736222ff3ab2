// BodySource: a request body read in fixed-size chunks (memory, a file range, or a sequence).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// The transport pulls the body through Read until it gives 0 bytes; Rewind starts over (a
// redirect or a retry after a new token sends the body again).
class LTV_PLATFORM_API BodySource {
 public:
  virtual ~BodySource() = default;
  // The total size in bytes.
  virtual std::uint64_t Size() const = 0;
  // Fills up to `capacity` bytes; *outRead 0 means the end.
  virtual HRESULT Read(char* buffer, std::size_t capacity, std::size_t* outRead) = 0;
  virtual HRESULT Rewind() = 0;
};

// Bytes held in memory.
class LTV_PLATFORM_API MemorySource final : public BodySource {
 public:
  explicit MemorySource(std::string bytes) : m_bytes(std::move(bytes)) {}
  std::uint64_t Size() const override { return m_bytes.size(); }
  HRESULT Read(char* buffer, std::size_t capacity, std::size_t* outRead) override;
  HRESULT Rewind() override {
    m_offset = 0;
    return S_OK;
  }

 private:
  std::string m_bytes;
  std::size_t m_offset = 0;
};

// `length` bytes of a file from `offset`, read from disk as the transport asks; memory stays
// constant whatever the size. A file shorter than the range fails the read.
class LTV_PLATFORM_API FileRangeSource final : public BodySource {
 public:
  // Opens the file; outSource stays empty on failure (the HRESULT says why).
  static HRESULT Open(const std::string& path, std::uint64_t offset, std::uint64_t length,
                      std::unique_ptr<FileRangeSource>* outSource);
  // The whole file.
  static HRESULT OpenWhole(const std::string& path, std::unique_ptr<FileRangeSource>* outSource);
  ~FileRangeSource() override;
  std::uint64_t Size() const override { return m_length; }
  HRESULT Read(char* buffer, std::size_t capacity, std::size_t* outRead) override;
  HRESULT Rewind() override {
    m_done = 0;
    return S_OK;
  }

 private:
  FileRangeSource(int fd, std::uint64_t offset, std::uint64_t length)
      : m_fd(fd), m_offset(offset), m_length(length) {}
  int m_fd;
  std::uint64_t m_offset;
  std::uint64_t m_length;
  std::uint64_t m_done = 0;
};

// Several sources one after the other (the parts of a multipart body).
class LTV_PLATFORM_API SequenceSource final : public BodySource {
 public:
  void Append(std::unique_ptr<BodySource> source) { m_parts.push_back(std::move(source)); }
  std::uint64_t Size() const override;
  HRESULT Read(char* buffer, std::size_t capacity, std::size_t* outRead) override;
  HRESULT Rewind() override;

 private:
  std::vector<std::unique_ptr<BodySource>> m_parts;
  std::size_t m_current = 0;
};

// Percent-encoding of a form or query component (RFC 3986 unreserved characters stay).
LTV_PLATFORM_API std::string PercentEncode(std::string_view text);
// The same, appended to `out`.
LTV_PLATFORM_API void AppendPercentEncoded(std::string& out, std::string_view text);

}  // namespace ltv::platform
