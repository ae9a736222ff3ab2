// ServiceDefinitionArchive: the package reader over libarchive (zip and 7z), unpacking single
// files into a folder without ever leaving it.
#include "platform/archive/IServiceDefinitionArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/RegularFile.h"
#include "platform/core/String.h"
#include "platform/data/IStream.h"

namespace ltv::platform {

namespace {

struct ArchiveCloser {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveHandle = std::unique_ptr<archive, ArchiveCloser>;

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  int Get() const { return m_fd; }
  void Reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }

 private:
  int m_fd;
};

constexpr std::size_t kMaxNameBytes = 1024;
constexpr std::size_t kChunkBytes = 64 * 1024;

// `name` with '\\' turned into '/'.
std::string Normalized(std::string_view name) {
  std::string text(name);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

// True for a relative name that stays inside the folder it is unpacked into: no root, no drive
// or stream prefix (':'), no empty, "." or ".." part, no NUL.
bool IsContainedName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos || name.find('\0') != std::string_view::npos) {
    return false;
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// The entry's name with '/' separators; empty when it has none.
std::string EntryName(archive_entry* entry) {
  const char* name = archive_entry_pathname_utf8(entry);
  if (!name) name = archive_entry_pathname(entry);
  return name ? Normalized(name) : std::string();
}

// An entry that may be unpacked: a regular file (not a hard or symbolic link) with a contained
// name and a size within the cap.
bool IsUnpackable(archive_entry* entry, const std::string& name, LONGLONG maxBytes) {
  if (archive_entry_filetype(entry) != AE_IFREG) return false;
  if (archive_entry_hardlink(entry) || archive_entry_symlink(entry)) return false;
  if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > maxBytes) {
    return false;
  }
  return IsContainedName(name);
}

// Opens (creating with mode 0700 where missing) each folder of `parts` below `root`, never
// through a link, and gives the descriptor of the last.
HRESULT OpenFolders(int root, const std::vector<std::string>& parts, Descriptor& outFolder) {
  Descriptor current(::dup(root));
  if (current.Get() < 0) return E_FAIL;
  for (const std::string& part : parts) {
    if (::mkdirat(current.Get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
      return E_ACCESSDENIED;
    }
    const int next =
        ::openat(current.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return E_ACCESSDENIED;
    current.Reset(next);
  }
  outFolder.Reset(::dup(current.Get()));
  return outFolder.Get() < 0 ? E_FAIL : S_OK;
}

constexpr const char16_t* kSource = u"ServiceDefinitionArchive";

HRESULT Fail(HRESULT hr, const std::u16string& text) {
  return ReportComponentError(hr, IID_IServiceDefinitionArchive, kSource, text.c_str());
}

// `value` in decimal with its thousands grouped by commas.
std::u16string Grouped(LONGLONG value) {
  std::string digits = std::to_string(value);
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return Utf8ToUtf16(digits);
}

// The package file as libarchive reads it: plain reads and seeks on our own descriptor (the
// reader skips by seeking).
struct PackageSource {
  int fd = -1;
  std::vector<char> buffer = std::vector<char>(kChunkBytes);

  static la_ssize_t Read(archive*, void* data, const void** outBuffer) {
    auto* source = static_cast<PackageSource*>(data);
    *outBuffer = source->buffer.data();
    for (;;) {
      const ssize_t n = ::read(source->fd, source->buffer.data(), source->buffer.size());
      if (n >= 0 || errno != EINTR) return n;
    }
  }
  static la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence) {
    const off_t at = ::lseek(static_cast<PackageSource*>(data)->fd, offset, whence);
    return at < 0 ? ARCHIVE_FATAL : at;
  }
};

class ServiceDefinitionArchive final
    : public ComponentObject<ServiceDefinitionArchive, IServiceDefinitionArchive> {
 public:
  HRESULT Open(BSTR path) override try {
    Close();
    if (!path || SysStringLen(path) == 0) return E_INVALIDARG;
    const std::string narrow = Utf16ToUtf8(std::u16string_view(path, SysStringLen(path)));
    bool irregular = false;
    m_source.fd = OpenRegularFile(narrow, irregular);
    if (m_source.fd < 0) {
      return irregular ? Fail(E_FAIL, u"The package is not a regular file.")
                       : Fail(STG_E_FILENOTFOUND, u"The package cannot be opened.");
    }
    const HRESULT hr = List();
    if (FAILED(hr)) Close();
    return hr;
  } catch (const std::bad_alloc&) {
    Close();
    return E_OUTOFMEMORY;
  }

  HRESULT get_EntryCount(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_entries.size());
    return S_OK;
  }

  HRESULT Close() override {
    m_reader.reset();
    if (m_source.fd >= 0) ::close(m_source.fd);
    m_source.fd = -1;
    m_entries.clear();
    m_unpacked = 0;
    return S_OK;
  }

  HRESULT GetEntryName(LONG index, BSTR* outName) override try {
    if (!outName) return E_POINTER;
    *outName = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return E_INVALIDARG;
    const std::u16string name = Utf8ToUtf16(m_entries[static_cast<std::size_t>(index)].name);
    *outName = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    return *outName ? S_OK : E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT GetEntrySize(LONG index, LONGLONG* outSize) override {
    if (!outSize) return E_POINTER;
    *outSize = 0;
    if (index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) return E_INVALIDARG;
    *outSize = m_entries[static_cast<std::size_t>(index)].size;
    return S_OK;
  }

  HRESULT Extract(BSTR entryName, BSTR folder) override try {
    if (!entryName || !folder || SysStringLen(folder) == 0) return E_INVALIDARG;
    const std::string name =
        Normalized(Utf16ToUtf8(std::u16string_view(entryName, SysStringLen(entryName))));
    if (!IsContainedName(name)) return E_INVALIDARG;
    if (m_source.fd < 0) return E_UNEXPECTED;
    const auto wanted = std::find_if(m_entries.begin(), m_entries.end(),
                                     [&](const Entry& entry) { return entry.name == name; });
    if (wanted == m_entries.end()) return STG_E_FILENOTFOUND;
    if (const HRESULT hr = ReachHeader(*wanted); FAILED(hr)) return hr;
    const std::string target = Utf16ToUtf8(std::u16string_view(folder, SysStringLen(folder)));
    const HRESULT hr = WriteEntry(target, name);
    // An entry left half read would be skipped by the next header read: start over instead.
    if (FAILED(hr)) m_reader.reset();
    return hr;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT SetLimits(LONG maxEntries, LONGLONG maxEntryBytes, LONGLONG maxPackageBytes) override {
    if (maxEntries < 1 || maxEntryBytes < 1 || maxPackageBytes < 1) return E_INVALIDARG;
    m_maxEntries = std::min(maxEntries, kMaxArchiveEntries);
    m_maxEntryBytes = std::min(maxEntryBytes, kMaxArchiveEntryBytes);
    m_maxPackageBytes = std::min(maxPackageBytes, kMaxArchivePackageBytes);
    return S_OK;
  }

 private:
  struct Entry {
    std::string name;
    LONGLONG size;
    LONG header;  // the entry's place among all headers of the package
  };

  // Reads every header of the package once; listing unpacks nothing (a 7z reader only notes
  // what it passes, a zip reader reads the central directory).
  HRESULT List() {
    if (const HRESULT hr = StartPass(); FAILED(hr)) return hr;
    std::vector<Entry> entries;
    archive_entry* entry = nullptr;
    for (int result; (result = archive_read_next_header(m_reader.get(), &entry)) != ARCHIVE_EOF;) {
      if (result < ARCHIVE_WARN) return Unreadable();
      if (m_nextHeader >= m_maxEntries) {
        return Fail(E_FAIL, u"The package holds more than " + Grouped(m_maxEntries) + u" entries.");
      }
      const std::string name = EntryName(entry);
      if (IsUnpackable(entry, name, m_maxEntryBytes)) {
        entries.push_back(
            {name, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0, m_nextHeader});
      }
      ++m_nextHeader;
    }
    m_reader.reset();
    m_entries = std::move(entries);
    return S_OK;
  }

  // A new reader at the start of the package.
  HRESULT StartPass() {
    m_reader.reset();
    m_nextHeader = 0;
    if (::lseek(m_source.fd, 0, SEEK_SET) != 0) {
      return Fail(E_FAIL, u"The package cannot be read from its start.");
    }
    ArchiveHandle reader(archive_read_new());
    if (!reader) return E_OUTOFMEMORY;
    archive_read_support_format_zip(reader.get());
    archive_read_support_format_7zip(reader.get());
    archive_read_set_read_callback(reader.get(), &PackageSource::Read);
    archive_read_set_seek_callback(reader.get(), &PackageSource::Seek);
    archive_read_set_callback_data(reader.get(), &m_source);
    m_reader = std::move(reader);
    return archive_read_open1(m_reader.get()) == ARCHIVE_OK ? S_OK : Unreadable();
  }

  // Leaves the reader at the header of `wanted`: read on when it lies ahead, else from the start.
  HRESULT ReachHeader(const Entry& wanted) {
    if (!m_reader || m_nextHeader > wanted.header) {
      if (const HRESULT hr = StartPass(); FAILED(hr)) return hr;
    }
    for (;;) {
      archive_entry* entry = nullptr;
      const int result = archive_read_next_header(m_reader.get(), &entry);
      if (result == ARCHIVE_EOF || result < ARCHIVE_WARN) return Unreadable();
      if (m_nextHeader++ < wanted.header) {
        if (const HRESULT hr = PassEntry(); FAILED(hr)) return hr;
        continue;
      }
      // The listing holds for the package as it is now, or nothing is unpacked.
      if (EntryName(entry) == wanted.name && IsUnpackable(entry, wanted.name, m_maxEntryBytes)) {
        return S_OK;
      }
      m_reader.reset();
      return Fail(E_FAIL, u"The package changed while it was read.");
    }
  }

  // Moves past the data of the current entry. A 7z reader that skips an entry whose size is a
  // multiple of 64 KiB misreads the next one, and skipping within a solid 7z package unpacks
  // anyway, so there the data is read and dropped; a zip reader skips without unpacking.
  HRESULT PassEntry() {
    if ((archive_format(m_reader.get()) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_7ZIP) {
      return archive_read_data_skip(m_reader.get()) == ARCHIVE_OK ? S_OK : Unreadable();
    }
    for (;;) {
      const void* block = nullptr;
      std::size_t size = 0;
      la_int64_t offset = 0;
      const int result = archive_read_data_block(m_reader.get(), &block, &size, &offset);
      if (result == ARCHIVE_EOF) return S_OK;
      if (result < ARCHIVE_WARN) return Unreadable();
      if (const HRESULT hr = CountUnpacked(static_cast<LONGLONG>(size)); FAILED(hr)) return hr;
    }
  }

  // Adds `bytes` to what the package has unpacked; E_FAIL past the package budget.
  HRESULT CountUnpacked(LONGLONG bytes) {
    m_unpacked += bytes;
    if (m_unpacked <= m_maxPackageBytes) return S_OK;
    m_reader.reset();
    return Fail(E_FAIL, u"Reading the package would unpack more than " +
                            Grouped(m_maxPackageBytes) + u" bytes.");
  }

  // The reader's own account of why the package cannot be read (libarchive gives none for some
  // damage); the reader is let go.
  HRESULT Unreadable() {
    const char* why = m_reader ? archive_error_string(m_reader.get()) : nullptr;
    const std::u16string text = u"The package cannot be read: " +
                                (why ? Utf8ToUtf16(why) : u"it is damaged or cut short") + u".";
    m_reader.reset();
    return Fail(E_FAIL, text);
  }

  // Copies the current entry's data into the new file `fd`.
  HRESULT CopyData(int fd) {
    std::vector<char> buffer(kChunkBytes);
    LONGLONG total = 0;
    for (;;) {
      const la_ssize_t read = archive_read_data(m_reader.get(), buffer.data(), buffer.size());
      if (read == 0) return S_OK;
      if (read < 0) return Unreadable();
      total += read;
      if (total > m_maxEntryBytes) {
        m_reader.reset();
        return Fail(E_FAIL, u"An entry of the package unpacks to more than " +
                                Grouped(m_maxEntryBytes) + u" bytes.");
      }
      if (const HRESULT hr = CountUnpacked(read); FAILED(hr)) return hr;
      for (la_ssize_t written = 0; written < read;) {
        const ssize_t n = ::write(fd, buffer.data() + written, static_cast<size_t>(read - written));
        if (n < 0) {
          if (errno == EINTR) continue;
          return Fail(E_FAIL, u"An entry of the package cannot be written out.");
        }
        written += n;
      }
    }
  }

  // Writes the current entry to `name` below `folder`; the name was checked to stay inside.
  HRESULT WriteEntry(const std::string& folder, const std::string& name) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= name.size();) {
      const std::size_t end = std::min(name.find('/', start), name.size());
      parts.push_back(name.substr(start, end - start));
      start = end + 1;
    }
    const std::string leaf = parts.back();
    parts.pop_back();
    const Descriptor root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) return STG_E_FILENOTFOUND;
    Descriptor parent;
    if (const HRESULT hr = OpenFolders(root.Get(), parts, parent); FAILED(hr)) return hr;
    const Descriptor file(::openat(parent.Get(), leaf.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) return E_ACCESSDENIED;
    const HRESULT hr = CopyData(file.Get());
    if (FAILED(hr)) ::unlinkat(parent.Get(), leaf.c_str(), 0);
    return hr;
  }

  PackageSource m_source;
  ArchiveHandle m_reader;  // the pass under way, if any
  LONG m_nextHeader = 0;   // the place of the header the pass reads next
  LONGLONG m_unpacked = 0;
  std::vector<Entry> m_entries;
  LONG m_maxEntries = kMaxArchiveEntries;
  LONGLONG m_maxEntryBytes = kMaxArchiveEntryBytes;
  LONGLONG m_maxPackageBytes = kMaxArchivePackageBytes;
};

}  // namespace

IClassFactory* ServiceDefinitionArchiveFactory() {
  return ComponentFactory<ServiceDefinitionArchive>::Get();
}

}  // namespace ltv::platform
