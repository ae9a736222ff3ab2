// The hive files: where they live, the cached trees and the locked write transactions.
#include "platform/registry/RegistryStore.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ltv::platform {

namespace {

// Owns a file descriptor; closing it also drops a flock taken through it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : m_fd(fd) {}
  ~FileDescriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (m_fd >= 0) close(m_fd);
      m_fd = other.Release();
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return m_fd; }
  int Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

// Which version of a hive file a cached tree was read from. Every write renames a new file
// into place, so the inode changes on each write; size and time catch a file rewritten in place.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedNs = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The cached tree's file stays open: while it is, no later file can get its inode, so an
// unchanged identity is an unchanged file.
struct CachedHive {
  std::string path;
  FileIdentity identity;
  std::shared_ptr<const RegistryKey> root;
  FileDescriptor file{-1};
};

}  // namespace

static constexpr const char* kHiveFileNames[] = {"HKEY_CLASSES_ROOT.hive", "HKEY_CURRENT_USER.hive",
                                                 "HKEY_LOCAL_MACHINE.hive"};
static constexpr const char* kLockFileName = ".lock";

// Serialises this process's threads around the cache and the lock file; flock keeps other
// processes out.
static std::mutex& StoreMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}

static std::array<CachedHive, 3>& Cache() {
  static std::array<CachedHive, 3> s_cache;
  return s_cache;
}

std::string RegistryDirectory() {
  if (const char* dir = std::getenv("LTV_REGISTRY_DIR"); dir && *dir) return dir;
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') {
    return std::string(config) + "/ltvclient/registry";
  }
  std::string home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) {
    home = user->pw_dir;
  }
  return home + "/.config/ltvclient/registry";
}

static std::string HivePath(Hive hive) {
  return RegistryDirectory() + '/' + kHiveFileNames[static_cast<int>(hive)];
}

static FileIdentity IdentityOf(const struct stat& info) {
  return FileIdentity{
      true, info.st_dev, info.st_ino, info.st_size,
      static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

static bool ReadAll(int fd, std::string& outText) {
  outText.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    outText.append(buffer, static_cast<std::size_t>(count));
  }
}

static bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// The hive as its file holds it now; the caller holds StoreMutex. Renames replace the file
// whole, so an opened file is always a complete one.
static LONG LoadHive(Hive hive, std::shared_ptr<const RegistryKey>& outRoot) {
  CachedHive& cached = Cache()[static_cast<int>(hive)];
  const std::string path = HivePath(hive);
  struct stat info {};
  if (cached.root && cached.path == path) {
    // One stat tells whether the cached tree is still the file's; anything else reads it.
    FileIdentity current;
    bool known = false;
    if (stat(path.c_str(), &info) == 0) {
      current = IdentityOf(info);
      known = true;
    } else {
      known = errno == ENOENT;  // a missing file is an empty hive
    }
    if (known && current == cached.identity) {
      outRoot = cached.root;
      return ERROR_SUCCESS;
    }
  }
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  FileIdentity identity;
  if (file.Get() >= 0) {
    if (fstat(file.Get(), &info) != 0) return ERROR_BADDB;
    identity = IdentityOf(info);
  } else if (errno != ENOENT) {
    return ERROR_BADDB;
  }
  if (cached.root && cached.path == path && cached.identity == identity) {
    outRoot = cached.root;
    return ERROR_SUCCESS;
  }
  auto root = std::make_shared<RegistryKey>();
  if (identity.exists) {
    std::string text;
    if (!ReadAll(file.Get(), text) || !ParseHive(text, *root)) return ERROR_BADDB;
  }
  cached = CachedHive{path, identity, root, std::move(file)};
  outRoot = std::move(root);
  return ERROR_SUCCESS;
}

// The write batch this thread has open: while it is, the thread holds StoreMutex and the folder
// lock, and changed hives are written when the batch ends.
struct OpenBatch {
  int depth = 0;
  FileDescriptor folderLock{-1};
  std::array<bool, 3> changed{};
  // A change threw: the tree may hold part of it, so the batch writes nothing.
  bool broken = false;
};
static thread_local OpenBatch s_batch;

LONG ReadHive(Hive hive, std::shared_ptr<const RegistryKey>& outRoot) {
  if (s_batch.depth) return LoadHive(hive, outRoot);
  std::lock_guard lock(StoreMutex());
  return LoadHive(hive, outRoot);
}

static FileDescriptor LockFolder(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  const std::string lockPath = dir + '/' + kLockFileName;
  FileDescriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.Get() < 0) return lock;
  while (flock(lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) return FileDescriptor(-1);
  }
  return lock;
}

// The temporary files a write makes beside a hive: the hive file's name, '.' and six letters
// or digits (mkstemp's pattern).
static constexpr std::string_view kTemporarySuffix = ".XXXXXX";

static bool IsTemporaryName(std::string_view name) {
  for (const char* hiveName : kHiveFileNames) {
    const std::string_view hive(hiveName);
    if (name.size() != hive.size() + kTemporarySuffix.size() ||
        name.substr(0, hive.size()) != hive || name[hive.size()] != '.') {
      continue;
    }
    for (const char c : name.substr(hive.size() + 1)) {
      if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
        return false;
      }
    }
    return true;
  }
  return false;
}

// Removes the temporary files that writers killed during a write left behind. The caller holds
// the folder's lock, so no writer of this store is between creating and renaming one now;
// a writer also holds a flock on its temporary file while it writes, so one that is still
// locked (a writer that does not take the folder lock) is left alone.
static void RemoveStaleTemporaries(const std::string& dir) {
  DIR* folder = opendir(dir.c_str());
  if (!folder) return;
  while (const dirent* entry = readdir(folder)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    FileDescriptor file(
        openat(dirfd(folder), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

// Writes the text to a temporary file beside the hive and renames it over the hive file.
// The folder itself is not synced: after a crash the rename may be lost, never half done.
// Gives the new file's identity and keeps it open.
static bool ReplaceFile(const std::string& path, std::string_view text, FileIdentity& outIdentity,
                        FileDescriptor& outFile) {
  std::string temporary = path + std::string(kTemporarySuffix);
  FileDescriptor file(mkostemp(temporary.data(), O_CLOEXEC));
  if (file.Get() < 0) return false;
  struct stat info {};
  // The file stays open, and so locked, until it has its final name.
  const bool written = flock(file.Get(), LOCK_EX) == 0 && WriteAll(file.Get(), text) &&
                       fsync(file.Get()) == 0 && fstat(file.Get(), &info) == 0 &&
                       rename(temporary.c_str(), path.c_str()) == 0;
  if (!written) {
    unlink(temporary.c_str());
    return false;
  }
  flock(file.Get(), LOCK_UN);
  outIdentity = IdentityOf(info);
  outFile = std::move(file);
  return true;
}

// Writes the hive's cached tree to its file; the caller holds both locks. On failure the cache
// is emptied, so the next call reads the file again.
static LONG WriteCachedHive(Hive hive) noexcept try {
  CachedHive& cached = Cache()[static_cast<int>(hive)];
  std::shared_ptr<const RegistryKey> root = std::move(cached.root);
  FileIdentity identity;
  FileDescriptor file(-1);
  if (!root || !ReplaceFile(cached.path, SerializeHive(*root), identity, file)) {
    return ERROR_CANTWRITE;
  }
  cached.identity = identity;
  cached.file = std::move(file);
  cached.root = std::move(root);
  return ERROR_SUCCESS;
} catch (...) {
  return ERROR_OUTOFMEMORY;
}

// Applies the change to the cached tree; the caller holds both locks.
static LONG ChangeHive(Hive hive, const std::function<LONG(RegistryKey& root)>& change) {
  std::shared_ptr<const RegistryKey> current;
  if (const LONG error = LoadHive(hive, current); error != ERROR_SUCCESS) return error;
  CachedHive& cached = Cache()[static_cast<int>(hive)];
  // Trees leave the cache only under StoreMutex: when no reader holds this one, it is changed
  // in place instead of copied. Until the change is done the cache holds nothing, so an
  // exception makes the next call read the file again.
  const bool unshared = current == cached.root && current.use_count() == 2;
  std::shared_ptr<RegistryKey> root = unshared ? std::const_pointer_cast<RegistryKey>(current)
                                               : std::make_shared<RegistryKey>(*current);
  current.reset();
  cached.root.reset();
  const LONG error = change(*root);
  cached.root = std::move(root);  // a change that fails has left the tree as it was
  return error;
}

LONG ModifyHive(Hive hive, const std::function<LONG(RegistryKey& root)>& change) {
  if (s_batch.depth) {
    s_batch.changed[static_cast<int>(hive)] = true;
    try {
      return ChangeHive(hive, change);
    } catch (...) {
      s_batch.broken = true;
      throw;
    }
  }
  std::lock_guard lock(StoreMutex());
  const std::string dir = RegistryDirectory();
  const FileDescriptor folderLock = LockFolder(dir);
  if (folderLock.Get() < 0) return ERROR_CANTWRITE;
  RemoveStaleTemporaries(dir);
  if (const LONG error = ChangeHive(hive, change); error != ERROR_SUCCESS) return error;
  return WriteCachedHive(hive);
}

RegistryWriteBatch::RegistryWriteBatch() {
  if (s_batch.depth) {
    ++s_batch.depth;
    return;
  }
  std::unique_lock lock(StoreMutex());
  try {
    const std::string dir = RegistryDirectory();
    s_batch.folderLock = LockFolder(dir);
    if (s_batch.folderLock.Get() >= 0) RemoveStaleTemporaries(dir);
  } catch (...) {
    s_batch.folderLock = FileDescriptor(-1);
  }
  if (s_batch.folderLock.Get() < 0) {
    m_open = false;  // each write then tries the lock for itself
    return;
  }
  lock.release();  // held until Commit
  s_batch.changed = {};
  s_batch.broken = false;
  s_batch.depth = 1;
}

RegistryWriteBatch::~RegistryWriteBatch() { Commit(); }

LONG RegistryWriteBatch::Commit() {
  if (!m_open) return m_result;
  m_open = false;
  if (--s_batch.depth) return ERROR_SUCCESS;
  m_result = ERROR_SUCCESS;
  for (int hive = 0; hive < 3; ++hive) {
    if (!s_batch.changed[hive]) continue;
    if (s_batch.broken) {
      Cache()[hive].root.reset();  // the file, as it was, is read again
      m_result = ERROR_OUTOFMEMORY;
    } else if (const LONG error = WriteCachedHive(static_cast<Hive>(hive));
               error != ERROR_SUCCESS) {
      m_result = error;
    }
  }
  s_batch.folderLock = FileDescriptor(-1);
  StoreMutex().unlock();
  return m_result;
}

}  // namespace ltv::platform
