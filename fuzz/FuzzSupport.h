// Helpers of the fuzz targets: the library's classes through its object map, and a private
// scratch folder for targets whose parser reads a file.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "platform/com/ComApi.h"

namespace ltv::fuzz {

// A new object of a library class, as a host creates it; aborts when the class is missing.
template <class I>
ComPtr<I> CreateLibraryObject(REFCLSID clsid) {
  const ClassRow* row = FindClassRow(clsid);
  if (!row) std::abort();
  ComPtr<IClassFactory> factory = ComPtr<IClassFactory>::Adopt(row->createFactory());
  ComPtr<I> object;
  if (FAILED(factory->CreateInstance(nullptr, IidOf<I>(), object.PutVoid()))) std::abort();
  return object;
}

// A folder of this process's own under the temporary folder, made on first use and removed at
// exit.
inline const std::string& ScratchFolder() {
  struct Folder {
    std::string path;
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder s_folder{[] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/ltv-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }()};
  return s_folder.path;
}

// Writes the bytes to `path` (replacing it).
inline void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace ltv::fuzz
