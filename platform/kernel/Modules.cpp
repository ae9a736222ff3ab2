// Module handles: records for the loaded shared objects, LoadLibraryW and its companions.
#include "platform/kernel/Kernel.h"

#include "platform/core/String.h"
#include "platform/kernel/ModuleRecord.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace {

// Every record the process knows; records of files are found again by their real path.
struct ModuleTable {
  std::mutex mutex;
  std::map<HINSTANCE__*, std::unique_ptr<HINSTANCE__>> records;
  std::map<std::string, HINSTANCE__*> byFile;
};

}  // namespace

// Never destroyed: libraries may free their satellites while the process exits.
static ModuleTable& Modules() {
  static auto* s_table = new ModuleTable();
  return *s_table;
}

static std::string ExecutablePath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The path the loader gives an object, for the object that contains the address.
static std::string LoaderPathOf(const void* address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return {};
  // The executable's own entry carries no name.
  if (!map || !map->l_name || !*map->l_name) return ExecutablePath();
  return map->l_name;
}

// The record of the file at `loaderPath`, made on first use; the caller holds the lock.
static HINSTANCE__* FileRecord(ModuleTable& table, const std::string& loaderPath) {
  std::error_code error;
  std::filesystem::path shown = std::filesystem::absolute(loaderPath, error);
  if (error) shown = loaderPath;
  std::string identity = std::filesystem::canonical(shown, error).string();
  if (error) identity = shown.string();
  if (const auto found = table.byFile.find(identity); found != table.byFile.end()) {
    return found->second;
  }
  auto record = std::make_unique<HINSTANCE__>(
      HINSTANCE__{shown.lexically_normal().string(), nullptr, 0, false, {}});
  HINSTANCE__* module = record.get();
  table.records.emplace(module, std::move(record));
  try {
    table.byFile.emplace(std::move(identity), module);
  } catch (...) {
    table.records.erase(module);
    throw;
  }
  return module;
}

static HINSTANCE__* LiveRecord(ModuleTable& table, HMODULE module) {
  if (!module) return FileRecord(table, ExecutablePath());
  return table.records.count(module) ? module : nullptr;
}

namespace ltv::platform {

bool WithModule(HMODULE module, const std::function<void(HINSTANCE__& record)>& use) try {
  ModuleTable& table = Modules();
  std::lock_guard lock(table.mutex);
  HINSTANCE__* record = LiveRecord(table, module);
  if (!record) return false;
  use(*record);
  return true;
} catch (...) {
  return false;
}

HMODULE AddSatelliteModule(std::string path, ModuleResources resources) {
  auto record = std::make_unique<HINSTANCE__>(
      HINSTANCE__{std::move(path), nullptr, 0, true, std::move(resources)});
  HINSTANCE__* module = record.get();
  ModuleTable& table = Modules();
  std::lock_guard lock(table.mutex);
  table.records.emplace(module, std::move(record));
  return module;
}

HMODULE ModuleFromAddress(const void* address) try {
  const std::string path = LoaderPathOf(address);
  if (path.empty()) return nullptr;
  ModuleTable& table = Modules();
  std::lock_guard lock(table.mutex);
  return FileRecord(table, path);
} catch (...) {
  return nullptr;
}

}  // namespace ltv::platform

extern "C" {

HMODULE LoadLibraryW(LPCWSTR path) try {
  if (!path || !*path) return nullptr;
  void* library = dlopen(ltv::platform::Utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
    dlclose(library);
    return nullptr;
  }
  try {
    ModuleTable& table = Modules();
    std::lock_guard lock(table.mutex);
    HINSTANCE__* module = FileRecord(table, *map->l_name ? map->l_name : ExecutablePath());
    // Each call holds one dlopen reference; the handle is the same for every one of them.
    module->library = library;
    ++module->loadCount;
    return module;
  } catch (...) {
    dlclose(library);
    return nullptr;
  }
} catch (...) {
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  std::unique_ptr<HINSTANCE__> satellite;
  void* library = nullptr;
  {
    ModuleTable& table = Modules();
    std::lock_guard lock(table.mutex);
    const auto found = module ? table.records.find(module) : table.records.end();
    if (found == table.records.end()) return FALSE;
    HINSTANCE__& record = *found->second;
    if (record.satellite) {
      satellite = std::move(found->second);
      table.records.erase(found);
    } else if (record.loadCount > 0) {
      library = record.library;
      if (--record.loadCount == 0) record.library = nullptr;
    } else {
      return FALSE;  // found by address only: nothing of ours holds it loaded
    }
  }
  if (library) dlclose(library);
  return TRUE;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!name) return nullptr;
  void* symbol = nullptr;
  ltv::platform::WithModule(module, [&](HINSTANCE__& record) {
    if (record.satellite) return;
    if (record.library) {
      symbol = dlsym(record.library, name);
      return;
    }
    // A module found by address is loaded already; borrow a reference for the look-up.
    void* library = dlopen(record.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) library = dlopen(nullptr, RTLD_NOW);
    if (!library) return;
    symbol = dlsym(library, name);
    dlclose(library);
  });
  return symbol;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  DWORD copied = 0;
  ltv::platform::WithModule(module, [&](HINSTANCE__& record) {
    const std::u16string path = ltv::platform::Utf8ToUtf16(record.path);
    copied = static_cast<DWORD>(ltv::platform::WideCopy(buffer, size, path.c_str()));
  });
  return copied;
}

BOOL DisableThreadLibraryCalls(HMODULE) { return TRUE; }

}  // extern "C"
