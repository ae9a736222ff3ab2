// BodySink: where an answer's body goes, in the chunks the transport receives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// Start is called when an answer's head is complete (again for every further answer of the
// exchange, such as an interim one), then Write for each chunk of its body.
class LTV_PLATFORM_API BodySink {
 public:
  virtual ~BodySink() = default;
  virtual HRESULT Start(LONG status) = 0;
  virtual HRESULT Write(const char* data, std::size_t size) = 0;
  // After Start: the length the answer's head names for its body (a hint, which may be false).
  virtual void ExpectLength(std::uint64_t) {}
};

// Keeps the body in memory, up to a limit (E_OUTOFMEMORY beyond it).
class LTV_PLATFORM_API MemorySink final : public BodySink {
 public:
  explicit MemorySink(std::size_t limit = std::size_t(256) << 20) : m_limit(limit) {}
  HRESULT Start(LONG) override {
    m_text.clear();
    m_passedLimit = false;
    m_expected = 0;
    return S_OK;
  }
  HRESULT Write(const char* data, std::size_t size) override;
  // The text grows as usual but never past the expected length while the body keeps to it, so
  // that a body held whole costs its own size; a false length costs no more than a true one.
  void ExpectLength(std::uint64_t length) override { m_expected = length; }
  const std::string& Text() const { return m_text; }
  std::string TakeText() { return std::move(m_text); }
  // Whether a write was refused for passing the limit.
  bool PassedLimit() const { return m_passedLimit; }

 private:
  std::size_t m_limit;
  std::string m_text;
  bool m_passedLimit = false;
  std::uint64_t m_expected = 0;
};

// Writes a successful (2xx) body into a temporary file beside the target and moves it into
// place on Commit; any other body is kept in memory (a bounded prefix) for the error text. The
// temporary file is removed unless committed, so a failed download leaves nothing behind.
class LTV_PLATFORM_API FileSink final : public BodySink {
 public:
  // `limit` bytes at most go to the file (0: no limit); a body passing it fails the write with
  // E_HTTP_DOWNLOAD_TOO_LARGE and the temporary file is removed at once.
  explicit FileSink(std::string targetPath, std::uint64_t limit = 0)
      : m_target(std::move(targetPath)), m_limit(limit) {}
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  HRESULT Start(LONG status) override;
  HRESULT Write(const char* data, std::size_t size) override;
  // Flushes and renames the temporary file to the target; fails when no 2xx body was written.
  HRESULT Commit();
  // The bounded body of an answer that was not written to the file.
  const std::string& ErrorText() const { return m_errorText; }

 private:
  void Discard();
  std::string m_target;
  std::string m_temporary;
  std::uint64_t m_limit = 0;
  std::uint64_t m_written = 0;
  int m_fd = -1;
  bool m_toFile = false;
  std::string m_errorText;
};

}  // namespace ltv::platform
