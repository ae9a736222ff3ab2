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

HRESULT OpenReader(const std::string& path, ArchiveHandle& outReader) {
  ArchiveHandle reader(archive_read_new());
  if (!reader) return E_OUTOFMEMORY;
  archive_read_support_format_zip(reader.get());
  archive_read_support_format_7zip(reader.get());
  if (archive_read_open_filename(reader.get(), path.c_str(), kChunkBytes) != ARCHIVE_OK) {
    return ::access(path.c_str(), R_OK) == 0 ? E_FAIL : STG_E_FILENOTFOUND;
  }
  outReader = std::move(reader);
  return S_OK;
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

// Copies the current entry's data into the new file `fd`; E_FAIL beyond the cap or on a read
// or write error.
HRESULT CopyData(archive* reader, int fd, LONGLONG maxBytes) {
  std::vector<char> buffer(kChunkBytes);
  LONGLONG total = 0;
  for (;;) {
    const la_ssize_t read = archive_read_data(reader, buffer.data(), buffer.size());
    if (read == 0) return S_OK;
    if (read < 0) return E_FAIL;
    total += read;
    if (total > maxBytes) return E_FAIL;
    for (la_ssize_t written = 0; written < read;) {
      const ssize_t n = ::write(fd, buffer.data() + written, static_cast<size_t>(read - written));
      if (n < 0) {
        if (errno == EINTR) continue;
        return E_FAIL;
      }
      written += n;
    }
  }
}

class ServiceDefinitionArchive final
    : public ComponentObject<ServiceDefinitionArchive, IServiceDefinitionArchive> {
 public:
  HRESULT Open(BSTR path) override try {
    Close();
    if (!path || SysStringLen(path) == 0) return E_INVALIDARG;
    const std::string narrow = Utf16ToUtf8(std::u16string_view(path, SysStringLen(path)));
    ArchiveHandle reader;
    if (const HRESULT hr = OpenReader(narrow, reader); FAILED(hr)) return hr;
    std::vector<Entry> entries;
    LONG headers = 0;
    archive_entry* entry = nullptr;
    for (int result; (result = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
      if (result < ARCHIVE_WARN) return E_FAIL;
      if (++headers > m_maxEntries) return E_FAIL;
      const std::string name = EntryName(entry);
      if (IsUnpackable(entry, name, m_maxEntryBytes)) {
        entries.push_back({name, archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0});
      }
    }
    m_path = narrow;
    m_entries = std::move(entries);
    m_open = true;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT get_EntryCount(LONG* outCount) override {
    if (!outCount) return E_POINTER;
    *outCount = static_cast<LONG>(m_entries.size());
    return S_OK;
  }

  HRESULT Close() override {
    m_open = false;
    m_path.clear();
    m_entries.clear();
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
    if (!m_open) return E_UNEXPECTED;
    ArchiveHandle reader;
    if (const HRESULT hr = OpenReader(m_path, reader); FAILED(hr)) return hr;
    archive_entry* entry = nullptr;
    LONG headers = 0;
    for (int result; (result = archive_read_next_header(reader.get(), &entry)) != ARCHIVE_EOF;) {
      if (result < ARCHIVE_WARN || ++headers > m_maxEntries) return E_FAIL;
      if (EntryName(entry) == name && IsUnpackable(entry, name, m_maxEntryBytes)) {
        const std::string target = Utf16ToUtf8(std::u16string_view(folder, SysStringLen(folder)));
        return WriteEntry(reader.get(), target, name, m_maxEntryBytes);
      }
    }
    return STG_E_FILENOTFOUND;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT SetLimits(LONG maxEntries, LONGLONG maxEntryBytes) override {
    if (maxEntries < 1 || maxEntryBytes < 1) return E_INVALIDARG;
    m_maxEntries = std::min(maxEntries, kMaxArchiveEntries);
    m_maxEntryBytes = std::min(maxEntryBytes, kMaxArchiveEntryBytes);
    return S_OK;
  }

 private:
  struct Entry {
    std::string name;
    LONGLONG size;
  };

  // Writes the current entry to `name` below `folder`; the name was checked to stay inside.
  static HRESULT WriteEntry(archive* reader, const std::string& folder, const std::string& name,
                            LONGLONG maxBytes) {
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
    const HRESULT hr = CopyData(reader, file.Get(), maxBytes);
    if (FAILED(hr)) ::unlinkat(parent.Get(), leaf.c_str(), 0);
    return hr;
  }

  std::string m_path;
  std::vector<Entry> m_entries;
  bool m_open = false;
  LONG m_maxEntries = kMaxArchiveEntries;
  LONGLONG m_maxEntryBytes = kMaxArchiveEntryBytes;
};

}  // namespace

IClassFactory* ServiceDefinitionArchiveFactory() {
  return ComponentFactory<ServiceDefinitionArchive>::Get();
}

}  // namespace ltv::platform
