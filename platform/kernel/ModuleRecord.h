// The record behind an HMODULE, shared by the module and resource services.
#pragma once

#include "platform/com/ComTypes.h"

#include <functional>
#include <map>
#include <string>

namespace ltv::platform {

// A module's string table and dialog templates, from resource text.
struct ModuleResources {
  std::map<UINT, std::u16string> strings;
  std::map<UINT, std::string> dialogs;  // each block verbatim, from its DIALOG line to END
};

}  // namespace ltv::platform

// One shared object or executable (one record per file, kept for the life of the process), or
// a satellite resource file (freed by FreeLibrary).
struct HINSTANCE__ {
  std::string path;  // full path, UTF-8
  void* library;     // the dlopen handle while LoadLibraryW references it, else NULL
  ULONG loadCount;   // LoadLibraryW calls not yet matched by FreeLibrary
  bool satellite;
  ltv::platform::ModuleResources resources;
};

namespace ltv::platform {

// Runs `use` on the module's record under the module lock; NULL names the executable.
// False (and `use` not run) for a handle that names no live record.
bool WithModule(HMODULE module, const std::function<void(HINSTANCE__& record)>& use);
// A new satellite record holding the resources of the resource file at `path`.
HMODULE AddSatelliteModule(std::string path, ModuleResources resources);

}  // namespace ltv::platform
