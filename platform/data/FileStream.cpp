// FileStream: an IStream over a file opened for reading or (re)created for writing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/com/ComponentObject.h"
#include "platform/core/RegularFile.h"
#include "platform/data/DataComponents.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamPlumbing.h"

namespace ltv::platform {

namespace {

// One open descriptor, shared by a stream and its clones; closed with the last of them.
class FileDescriptor {
 public:
  // Takes over the descriptor, which must be open: the destructor closes it without a check.
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  // Copying is barred because two owners would close the same number twice, and the second close
  // could hit a file opened in between.
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { ::close(m_fd); }
  int Get() const { return m_fd; }

 private:
  int m_fd;
};

// Maps the errno of a failed call to a storage error. A directory opened for writing (EISDIR)
// gives STG_E_ACCESSDENIED, the same answer Open gives for other targets that are not regular
// files.
static HRESULT HresultFromErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return STG_E_ACCESSDENIED;
    case ENOSPC:
    case EFBIG:
      return STG_E_MEDIUMFULL;
    case ENOMEM:
      return STG_E_INSUFFICIENTMEMORY;
    default:
      return E_FAIL;
  }
}

// A file stream; reads and writes go through its own seek pointer (pread/pwrite), so clones
// over the same descriptor do not disturb one another.
class FileStream final
    : public ComponentObject<FileStream, IStream, IFileStream, IStreamDocumentVersion> {
 public:
  // The members are replaced only at the end, so a failed Open leaves a file opened earlier in
  // use. A successful one drops this stream's share of the earlier descriptor, while clones keep
  // theirs.
  HRESULT Open(BSTR path, LONG mode) override try {
    if (!path || !*path) return E_INVALIDARG;
    int flags = O_CLOEXEC;
    if (mode == FILESTREAM_MODE_READ) {
      flags |= O_RDONLY;
    } else if (mode == FILESTREAM_MODE_WRITE) {
      // Opened for reading too, since Read works on a writable stream and Stat reports
      // STGM_READWRITE. An existing file is emptied at once.
      flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
      return E_INVALIDARG;
    }
    bool irregular = false;
    const int fd = mode == FILESTREAM_MODE_READ ? OpenRegularFile(Utf16ToUtf8(path), irregular)
                                                : ::open(Utf16ToUtf8(path).c_str(), flags, 0666);
    if (irregular) {
      return ReportComponentError(E_FAIL, IID_IFileStream, u"FileStream", kNotARegularFile);
    }
    if (fd < 0) return HresultFromErrno(errno);
    struct stat info {};
    // The plain open of the write branch also accepts devices and the like, so the kind is checked
    // here. No FileDescriptor owns fd yet, hence the explicit close.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return STG_E_ACCESSDENIED;
    }
    m_file = std::make_shared<FileDescriptor>(fd);
    m_writable = mode == FILESTREAM_MODE_WRITE;
    m_position = 0;
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  // Gives up only this stream's share: clones go on working, and the descriptor closes with the
  // last of them. The document version is kept.
  HRESULT Close() override {
    m_file.reset();
    m_position = 0;
    return S_OK;
  }

  HRESULT Read(void* buffer, ULONG byteCount, ULONG* outRead) override {
    if (outRead) *outRead = 0;
    if (!m_file) return STG_E_INVALIDHANDLE;
    if (!buffer && byteCount) return STG_E_INVALIDPOINTER;
    ULONG total = 0;
    // pread may deliver less than asked, so the loop continues until the buffer is full or the
    // file ends. Asking for 10 bytes at position 95 of a 100-byte file gets 5, then 0: the result
    // is S_OK with a count of 5 and the position at 100.
    while (total < byteCount) {
      const ssize_t got = ::pread(m_file->Get(), static_cast<BYTE*>(buffer) + total,
                                  byteCount - total, static_cast<off_t>(m_position));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return STG_E_READFAULT;
      if (got == 0) break;
      total += static_cast<ULONG>(got);
      m_position += static_cast<ULONGLONG>(got);
    }
    if (outRead) *outRead = total;
    return S_OK;
  }

  HRESULT Write(const void* data, ULONG byteCount, ULONG* outWritten) override {
    if (outWritten) *outWritten = 0;
    if (!m_file) return STG_E_INVALIDHANDLE;
    if (!m_writable) return STG_E_ACCESSDENIED;
    if (!data && byteCount) return STG_E_INVALIDPOINTER;
    ULONG total = 0;
    while (total < byteCount) {
      const ssize_t put = ::pwrite(m_file->Get(), static_cast<const BYTE*>(data) + total,
                                   byteCount - total, static_cast<off_t>(m_position));
      if (put < 0 && errno == EINTR) continue;
      // A return of 0 counts as a failure, as retrying it could loop forever. The bytes already
      // written are reported, and the position has advanced by the same number.
      if (put <= 0) {
        if (outWritten) *outWritten = total;
        return put < 0 && errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      }
      total += static_cast<ULONG>(put);
      m_position += static_cast<ULONGLONG>(put);
    }
    if (outWritten) *outWritten = total;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) override {
    if (!m_file) return STG_E_INVALIDHANDLE;
    return plumbing::Seek(origin, move.QuadPart, INT64_MAX, m_position, outPosition,
                          [this](LONGLONG& outSize) {
                            struct stat info {};
                            // The size is asked of the file rather than remembered, so growth
                            // through a clone is seen.
                            if (::fstat(m_file->Get(), &info) != 0) return STG_E_SEEKERROR;
                            outSize = info.st_size;
                            return S_OK;
                          });
  }

  HRESULT SetSize(ULARGE_INTEGER newSize) override {
    if (!m_file) return STG_E_INVALIDHANDLE;
    if (!m_writable) return STG_E_ACCESSDENIED;
    // off_t is signed, so a larger value would turn negative in the cast below.
    if (newSize.QuadPart > static_cast<ULONGLONG>(INT64_MAX)) return STG_E_INVALIDFUNCTION;
    // The seek pointer stays where it is. Cutting a 100-byte file to 40 with the pointer at 80
    // makes the next Read return S_OK with 0 bytes; growing a file fills the new part with zeros.
    return ::ftruncate(m_file->Get(), static_cast<off_t>(newSize.QuadPart)) == 0
               ? S_OK
               : HresultFromErrno(errno);
  }

  HRESULT CopyTo(IStream* target, ULARGE_INTEGER byteCount, ULARGE_INTEGER* outRead,
                 ULARGE_INTEGER* outWritten) override {
    return plumbing::CopyInChunks<8192>(this, target, byteCount, outRead, outWritten);
  }

  HRESULT Commit(DWORD) override {
    if (!m_file) return STG_E_INVALIDHANDLE;
    // Write has already passed the data to the system, so only the flush to disk remains. A
    // read-only stream skips it and gives S_OK.
    return m_writable && ::fsync(m_file->Get()) != 0 ? STG_E_WRITEFAULT : S_OK;
  }
  // Writes go straight to the file and none are held back, so S_OK here does not mean that earlier
  // writes were undone.
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }

  // The flags are ignored and no name is ever filled in. The structure is cleared before the
  // handle check, so a closed stream gives an empty one along with its error.
  HRESULT Stat(STATSTG* outStat, DWORD) override {
    if (!outStat) return STG_E_INVALIDPOINTER;
    *outStat = STATSTG{};
    if (!m_file) return STG_E_INVALIDHANDLE;
    struct stat info {};
    if (::fstat(m_file->Get(), &info) != 0) return HresultFromErrno(errno);
    outStat->type = STGTY_STREAM;
    outStat->cbSize.QuadPart = static_cast<ULONGLONG>(info.st_size);
    outStat->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
    return S_OK;
  }

  HRESULT Clone(IStream** outCopy) override try {
    if (!outCopy) return STG_E_INVALIDPOINTER;
    *outCopy = nullptr;
    if (!m_file) return STG_E_INVALIDHANDLE;
    // Held as the class rather than as IStream, because the private members are set directly
    // below. The copy shares the descriptor but starts with its own seek pointer at the same
    // place, and the two then move apart.
    persist::Ref<FileStream> copy;
    *copy.Put() = new FileStream();
    copy->m_file = m_file;
    copy->m_writable = m_writable;
    copy->m_position = m_position;
    copy->m_documentVersion = m_documentVersion;
    *outCopy = static_cast<IStream*>(copy.Detach());
    return S_OK;
  } catch (...) {
    return persist::CaughtHresult();
  }

  HRESULT GetDocumentVersion(LONG* outVersion) override {
    if (!outVersion) return E_POINTER;
    *outVersion = m_documentVersion;
    return S_OK;
  }
  HRESULT SetDocumentVersion(LONG version) override {
    // Stored without a check and not written to the file; it only travels with the stream object
    // and its clones.
    m_documentVersion = version;
    return S_OK;
  }

 private:
  // Empty before the first successful Open and after Close; the methods that touch the file test
  // it first.
  std::shared_ptr<FileDescriptor> m_file;
  bool m_writable = false;
  // Passed to each pread and pwrite as the offset. It may lie past the end of the file, where a
  // read gives 0 bytes and a write extends the file.
  ULONGLONG m_position = 0;
  LONG m_documentVersion = kCurrentDocumentVersion;
};

}  // namespace

IClassFactory* FileStreamFactory() { return ComponentFactory<FileStream>::Get(); }

}  // namespace ltv::platform
