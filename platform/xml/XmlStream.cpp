// XmlStream: the document bytes, their parse on demand, files, and IStream over the bytes.
#include "platform/xml/XmlStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/RegularFile.h"
#include "platform/core/String.h"
#include "platform/data/StreamPlumbing.h"

namespace ltv::platform::xml {

// Maps an errno value to the storage error that LoadFromFile and SaveToFile return. Errors not
// listed become E_FAIL.
static HRESULT FileError(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
      return STG_E_ACCESSDENIED;
    case ENOSPC:
      return STG_E_MEDIUMFULL;
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      return E_FAIL;
  }
}

// Closes a C file on scope exit.
namespace {
class FileHandle {
 public:
  explicit FileHandle(std::FILE* file) : m_file(file) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() {
    if (m_file) std::fclose(m_file);
  }
  std::FILE* Get() const { return m_file; }
  // Closes now; false when buffered data could not be written.
  bool Close() {
    // The member is cleared before fclose so that the destructor can't close the same file twice.
    // The handle must hold an open file here, as fclose doesn't accept null.
    std::FILE* file = m_file;
    m_file = nullptr;
    return std::fclose(file) == 0;
  }

 private:
  std::FILE* m_file;
};
}  // namespace

XmlStream* XmlStream::FromUnknown(IUnknown* unknown) {
  if (!unknown) return nullptr;
  IXmlStream* self = nullptr;
  // The pointer comes back as IXmlStream*, matching what QueryExtraInterface stores. With two
  // interface bases, storing the IStream pointer instead would make the cast below yield a wrong
  // address.
  if (FAILED(unknown->QueryInterface(kIidXmlStreamObject, reinterpret_cast<void**>(&self)))) {
    return nullptr;
  }
  self->Release();  // the caller keeps its own reference to the stream
  return static_cast<XmlStream*>(self);
}

bool XmlStream::QueryExtraInterface(REFIID iid, void** outObject) {
  if (iid != kIidXmlStreamObject) return false;
  *outObject = static_cast<IXmlStream*>(this);
  return true;
}

HRESULT XmlStream::LoadBytes(std::string bytes) try {
  // The old document goes first, so a parse failure leaves the stream empty rather than with its
  // earlier content. Failures before this call, such as a file that can't be opened, keep the old
  // document.
  Clear();
  std::shared_ptr<const XmlNode> tree;
  if (const HRESULT hr = ParseDocument(bytes, tree); FAILED(hr)) return hr;
  // Moved only after the parse, which still needs the text. Bytes and tree are stored together, so
  // the first Document() call needs no second parse.
  m_bytes = std::move(bytes);
  m_tree = std::move(tree);
  return S_OK;
} catch (const std::bad_alloc&) {
  Clear();
  return E_OUTOFMEMORY;
}

HRESULT XmlStream::LoadFromText(BSTR xml) try {
  if (!xml) return E_POINTER;
  // The length comes from the BSTR itself, so an embedded null character doesn't cut the text
  // short.
  return LoadBytes(Utf16ToUtf8(std::u16string_view(xml, SysStringLen(xml))));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlStream::LoadFromFile(BSTR path) try {
  if (!path) return E_POINTER;
  bool irregular = false;
  const int fd = OpenRegularFile(Utf16ToUtf8(path), irregular);
  if (fd < 0) {
    return irregular ? ReportComponentError(E_FAIL, IID_IXmlStream, u"XmlStream", kNotARegularFile)
                     : FileError(errno);
  }
  std::string bytes;
  const int error = ReadAndClose(fd, bytes, kMaxDocumentBytes);
  // A file over kMaxDocumentBytes is reported as a bad argument, apart from real read faults.
  if (error == EFBIG) return E_INVALIDARG;
  if (error != 0) return STG_E_READFAULT;
  return LoadBytes(std::move(bytes));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlStream::SaveToText(BSTR* outXml) try {
  if (!outXml) return E_POINTER;
  *outXml = nullptr;
  const std::u16string text = Utf8ToUtf16(m_bytes);
  *outXml = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *outXml ? S_OK : E_OUTOFMEMORY;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlStream::Reset() {
  Clear();
  return S_OK;
}

HRESULT XmlStream::SaveToFile(BSTR path) try {
  if (!path) return E_POINTER;
  FileHandle file(std::fopen(Utf16ToUtf8(path).c_str(), "wb"));
  if (!file.Get()) return FileError(errno);
  if (!m_bytes.empty() &&
      std::fwrite(m_bytes.data(), 1, m_bytes.size(), file.Get()) != m_bytes.size()) {
    return STG_E_WRITEFAULT;
  }
  // The C library may hold written data in its buffer until the close, so a full disk can show up
  // only here. Leaving this to the destructor would lose that error.
  return file.Close() ? S_OK : STG_E_WRITEFAULT;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

void XmlStream::Clear() {
  m_bytes.clear();
  m_tree.reset();
  m_position = 0;
}

void XmlStream::Append(const std::string& utf8) {
  m_bytes += utf8;
  // The cached tree no longer matches the bytes. Dropping it costs nothing until Document() is
  // called, so many appends in a row lead to one parse.
  m_tree.reset();
}

// Parses only when no tree is cached. The caller shares ownership, so its tree survives a later
// Append or Clear. A failed parse caches nothing, and the next call tries again.
HRESULT XmlStream::Document(std::shared_ptr<const XmlNode>& outRoot) try {
  if (!m_tree) {
    std::shared_ptr<const XmlNode> tree;
    if (const HRESULT hr = ParseDocument(m_bytes, tree); FAILED(hr)) return hr;
    m_tree = std::move(tree);
  }
  outRoot = m_tree;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlStream::Read(void* buffer, ULONG byteCount, ULONG* outRead) {
  if (outRead) *outRead = 0;
  if (!buffer && byteCount) return STG_E_INVALIDPOINTER;
  const ULONGLONG size = m_bytes.size();
  // The position may lie past the end after a Seek or SetSize, and the unsigned subtraction would
  // then wrap, so that case is taken first. With 10 bytes, position 8 and a request for 5, count
  // is 2, the position becomes 10 and the result is S_FALSE.
  const ULONG count = m_position >= size
                          ? 0
                          : static_cast<ULONG>(std::min<ULONGLONG>(byteCount, size - m_position));
  if (count) std::memcpy(buffer, m_bytes.data() + m_position, count);
  m_position += count;
  if (outRead) *outRead = count;
  return count < byteCount ? S_FALSE : S_OK;
}

HRESULT XmlStream::Write(const void* data, ULONG byteCount, ULONG* outWritten) try {
  if (outWritten) *outWritten = 0;
  if (!data && byteCount) return STG_E_INVALIDPOINTER;
  if (m_position + byteCount > kMaxDocumentBytes) return STG_E_MEDIUMFULL;
  const std::size_t end = static_cast<std::size_t>(m_position) + byteCount;
  // Grows the document only when the write ends past it, filling a gap with zeros: with 4 bytes,
  // position 6 and 3 bytes to write, end is 9 and bytes 4 and 5 become zero. Growing comes before
  // the position moves, so running out of memory leaves both as they were.
  if (end > m_bytes.size()) m_bytes.resize(end, '\0');
  if (byteCount) std::memcpy(m_bytes.data() + m_position, data, byteCount);
  m_position = end;
  m_tree.reset();
  if (outWritten) *outWritten = byteCount;
  return S_OK;
} catch (const std::bad_alloc&) {
  return STG_E_MEDIUMFULL;
}

HRESULT XmlStream::Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* outPosition) {
  LONGLONG base = 0;
  const HRESULT hr = plumbing::SeekBase(origin, m_position, base, [this](LONGLONG& outSize) {
    outSize = static_cast<LONGLONG>(m_bytes.size());
    return S_OK;
  });
  if (FAILED(hr)) return hr;
  // The first test keeps the position from going negative: from base 10 a move of -10 reaches 0
  // and -11 is refused. The second bounds the move before it is added. A position past the end is
  // allowed; Read then returns nothing and Write fills the gap.
  if (move.QuadPart < -base || move.QuadPart > static_cast<LONGLONG>(kMaxDocumentBytes)) {
    return STG_E_INVALIDFUNCTION;
  }
  m_position = static_cast<ULONGLONG>(base + move.QuadPart);
  if (outPosition) outPosition->QuadPart = m_position;
  return S_OK;
}

HRESULT XmlStream::SetSize(ULARGE_INTEGER newSize) try {
  if (newSize.QuadPart > kMaxDocumentBytes) return STG_E_MEDIUMFULL;
  // The seek position stays where it is, even when the document shrinks below it.
  m_bytes.resize(static_cast<std::size_t>(newSize.QuadPart), '\0');
  m_tree.reset();
  return S_OK;
} catch (const std::bad_alloc&) {
  return STG_E_MEDIUMFULL;
}

HRESULT XmlStream::CopyTo(IStream* target, ULARGE_INTEGER byteCount, ULARGE_INTEGER* outRead,
                          ULARGE_INTEGER* outWritten) {
  if (outRead) outRead->QuadPart = 0;
  if (outWritten) outWritten->QuadPart = 0;
  if (!target) return STG_E_INVALIDPOINTER;
  const ULONGLONG available = m_position >= m_bytes.size() ? 0 : m_bytes.size() - m_position;
  // Takes the smallest of the request, the bytes left and the largest ULONG, since the target's
  // Write takes a 32-bit count. A request far larger than the document thus copies just the rest.
  const ULONG count = static_cast<ULONG>(
      std::min<ULONGLONG>({byteCount.QuadPart, available, ULONGLONG{0xFFFFFFFFu}}));
  ULONG written = 0;
  const HRESULT hr = target->Write(m_bytes.data() + m_position, count, &written);
  m_position += count;
  if (outRead) outRead->QuadPart = count;
  if (outWritten) outWritten->QuadPart = written;
  return hr;
}

// Writes go straight to m_bytes, so there is nothing to commit, and Revert reports success without
// undoing anything.
HRESULT XmlStream::Commit(DWORD) { return S_OK; }
HRESULT XmlStream::Revert() { return S_OK; }
HRESULT XmlStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}
HRESULT XmlStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) {
  return STG_E_INVALIDFUNCTION;
}

HRESULT XmlStream::Stat(STATSTG* outStat, DWORD) {
  if (!outStat) return STG_E_INVALIDPOINTER;
  *outStat = STATSTG{};
  // The structure was zeroed above, so the name stays null whatever the flags ask for, and the
  // caller has no string to free.
  outStat->type = STGTY_STREAM;
  outStat->cbSize.QuadPart = m_bytes.size();
  outStat->grfMode = STGM_READWRITE;
  return S_OK;
}

HRESULT XmlStream::Clone(IStream** outCopy) {
  if (!outCopy) return STG_E_INVALIDPOINTER;
  *outCopy = nullptr;
  return E_NOTIMPL;
}

}  // namespace ltv::platform::xml
