// MemoryStream: a growable in-memory IStream whose clones share the bytes.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/core/RegularFile.h"
#include "platform/data/DataComponents.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamPlumbing.h"

namespace ltv::platform {

namespace {

// The bytes behind a stream and its clones.
struct MemoryStore {
  // Held wherever the bytes are read, replaced or resized, because clones on other threads may
  // work on the same store.
  std::mutex lock;
  std::vector<BYTE> bytes;
};

// An in-memory stream; each clone keeps its own seek pointer over the shared bytes.
class MemoryStream final
    : public ComponentObject<MemoryStream, IStream, IMemoryStream, IStreamDocumentVersion> {
 public:
  // Each new stream begins with an empty store of its own; Clone then swaps in the store of its
  // source.
  MemoryStream() : m_store(std::make_shared<MemoryStore>()) {}

  HRESULT Read(void* buffer, ULONG byteCount, ULONG* outRead) override {
    if (outRead) *outRead = 0;
    if (!buffer && byteCount) return STG_E_INVALIDPOINTER;
    std::lock_guard guard(m_store->lock);
    const ULONGLONG size = m_store->bytes.size();
    // A position at or past the end gives 0, which also keeps the unsigned subtraction from
    // wrapping. With 10 bytes held and the position at 8, a request for 5 copies 2.
    const ULONG count = m_position >= size
                            ? 0
                            : static_cast<ULONG>(std::min<ULONGLONG>(byteCount, size - m_position));
    // Skipped for a count of 0, since buffer may be null then.
    if (count) std::memcpy(buffer, m_store->bytes.data() + m_position, count);
    m_position += count;
    if (outRead) *outRead = count;
    return S_OK;
  }

  HRESULT Write(const void* data, ULONG byteCount, ULONG* outWritten) override try {
    if (outWritten) *outWritten = 0;
    if (!data && byteCount) return STG_E_INVALIDPOINTER;
    // An empty write ends here, so it never grows the bytes, even when the position lies past the
    // end.
    if (!byteCount) return S_OK;
    std::lock_guard guard(m_store->lock);
    // The sum is made in 64 bits, so it cannot wrap. A write that would end beyond the limit is
    // refused whole, not cut short.
    if (m_position + byteCount > kMaxSize) return STG_E_MEDIUMFULL;
    const std::size_t end = static_cast<std::size_t>(m_position + byteCount);
    // Only grows, so overwriting in the middle keeps the tail. A gap before the position becomes
    // zeros: 4 bytes held, position 10 and 2 written give 12 bytes, with 4 to 9 zero.
    if (m_store->bytes.size() < end) m_store->bytes.resize(end);
    std::memcpy(m_store->bytes.data() + m_position, data, byteCount);
    m_position = end;
    if (outWritten) *outWritten = byteCount;
    return S_OK;
  } catch (...) {
    return STG_E_MEDIUMFULL;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) override {
    std::lock_guard guard(m_store->lock);
    // The lambda reads the size under the lock taken above and must not lock again, as std::mutex
    // is not recursive.
    return plumbing::Seek(origin, move.QuadPart, static_cast<LONGLONG>(kMaxSize), m_position,
                          outPosition, [this](LONGLONG& outSize) {
                            outSize = static_cast<LONGLONG>(m_store->bytes.size());
                            return S_OK;
                          });
  }

  HRESULT SetSize(ULARGE_INTEGER newSize) override try {
    if (newSize.QuadPart > kMaxSize) return STG_E_MEDIUMFULL;
    std::lock_guard guard(m_store->lock);
    // Shrinking cuts the tail for the clones too, and growing adds zeros. No seek pointer moves,
    // so one may be left past the end.
    m_store->bytes.resize(static_cast<std::size_t>(newSize.QuadPart));
    return S_OK;
  } catch (...) {
    return STG_E_MEDIUMFULL;
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER byteCount, ULARGE_INTEGER* outRead,
                 ULARGE_INTEGER* outWritten) override {
    // The lock is not taken here, because Read takes it itself and one thread cannot lock a
    // std::mutex twice.
    return plumbing::CopyInChunks<4096>(this, target, byteCount, outRead, outWritten);
  }

  // Writes go straight into the shared bytes, so there is nothing to commit and Revert undoes
  // nothing.
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  HRESULT Stat(STATSTG* outStat, DWORD) override {
    if (!outStat) return STG_E_INVALIDPOINTER;
    *outStat = STATSTG{};
    outStat->type = STGTY_STREAM;
    std::lock_guard guard(m_store->lock);
    outStat->cbSize.QuadPart = m_store->bytes.size();
    outStat->grfMode = STGM_READWRITE;
    return S_OK;
  }

  HRESULT Clone(IStream** outCopy) override try {
    if (!outCopy) return STG_E_INVALIDPOINTER;
    *outCopy = nullptr;
    persist::Ref<MemoryStream> copy;
    *copy.Put() = new MemoryStream();
    // From here both streams use the same bytes and lock. The position and version are copied once
    // and then change separately.
    copy->m_store = m_store;
    copy->m_position = m_position;
    copy->m_documentVersion = m_documentVersion;
    *outCopy = static_cast<IStream*>(copy.Detach());
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT LoadFromFile(BSTR path) override try {
    if (!path || !*path) return E_INVALIDARG;
    bool irregular = false;
    const int fd = OpenRegularFile(Utf16ToUtf8(path), irregular);
    // Tested before fd, so a path to something other than a regular file gets its own error rather
    // than file-not-found.
    if (irregular) {
      return ReportComponentError(E_FAIL, IID_IMemoryStream, u"MemoryStream", kNotARegularFile);
    }
    if (fd < 0) return STG_E_FILENOTFOUND;
    std::string text;
    // The file is read in full before the bytes are replaced, so a failed read leaves the stream
    // and its clones unchanged.
    if (ReadAndClose(fd, text) != 0) return STG_E_READFAULT;
    std::lock_guard guard(m_store->lock);
    m_store->bytes.assign(text.begin(), text.end());
    m_position = 0;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT SaveToFile(BSTR path) override try {
    if (!path || !*path) return E_INVALIDARG;
    std::ofstream file(Utf16ToUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file) return STG_E_ACCESSDENIED;
    std::lock_guard guard(m_store->lock);
    file.write(reinterpret_cast<const char*>(m_store->bytes.data()),
               static_cast<std::streamsize>(m_store->bytes.size()));
    // Closing flushes what is still buffered, so an error that shows only then is caught by the
    // test below.
    file.close();
    return file ? S_OK : STG_E_WRITEFAULT;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT GetDocumentVersion(LONG* outVersion) override {
    if (!outVersion) return E_POINTER;
    *outVersion = m_documentVersion;
    return S_OK;
  }
  HRESULT SetDocumentVersion(LONG version) override {
    m_documentVersion = version;
    return S_OK;
  }

 private:
  // Streams stay below 4 GiB so every position and size fits the 32-bit counts of the forms.
  static constexpr ULONGLONG kMaxSize = 0xFFFFFFFFull;

  std::shared_ptr<MemoryStore> m_store;
  // May lie past the end, since a clone can shrink the bytes.
  ULONGLONG m_position = 0;
  LONG m_documentVersion = kCurrentDocumentVersion;
};

}  // namespace

IClassFactory* MemoryStreamFactory() { return ComponentFactory<MemoryStream>::Get(); }

HRESULT CreateMemoryStream(IStream** outStream) {
  if (!outStream) return E_POINTER;
  *outStream = nullptr;
  // The cast relies on asking for IID_IStream: the pointer stored must be an IStream.
  return CreateComponent<MemoryStream>(IID_IStream, reinterpret_cast<void**>(outStream));
}

}  // namespace ltv::platform
