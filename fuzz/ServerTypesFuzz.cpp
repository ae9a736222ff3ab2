// Fuzz target of the ServerTypes.dat catalog reader: the bytes are the installation's catalog
// file; every type and every extension-type list it gives is walked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "FuzzSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/model/IServerObjectType.h"
#include "frame/Bstr.h"

// Each input replaces one file on disk, and a newly created catalog object then reads it. The
// names the type list yields are the keys for the extension lookups, so the inner walk depends on
// the outer one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  // Runs once per process, before the first catalog object is created; later inputs change only
  // the file.
  static const bool s_installed = [] {
    const std::string& folder = ltv::fuzz::ScratchFolder();
    std::filesystem::create_directories(folder + "/Bin");
    // The final 1 replaces a value already set in the environment.
    setenv("LTV_INSTALL_DIR", folder.c_str(), 1);
    return true;
  }();
  static_cast<void>(s_installed);
  ltv::fuzz::WriteFile(ltv::fuzz::ScratchFolder() + "/Bin/ServerTypes.dat", data, size);

  auto catalog =
      ltv::fuzz::CreateLibraryObject<IMeridonDefaultServerTypes>(CLSID_MeridonDefaultServerTypes);
  ltv::ComPtr<IEnumServerObjectType> types;
  if (catalog->GetServerObjectTypes(types.Put()) != S_OK || !types) return 0;
  types->Reset();
  for (int i = 0; i < 1000; ++i) {
    ltv::ComPtr<IServerObjectType> type;
    if (types->Next(type.Put()) != S_OK || !type) break;
    ltv::Bstr name;
    // A missing or empty name skips this type only; the walk goes on.
    if (FAILED(type->get_Name(name.Put())) || !name.Get() || !*name.Get()) continue;
    ltv::ComPtr<IEnumServerObjectExtensionType> extensions;
    if (catalog->GetExtensionTypes(name.Get(), extensions.Put()) != S_OK || !extensions) continue;
    extensions->Reset();
    // With both caps, one input makes at most 1,000 × 1,000 inner steps, even if an enumerator
    // never ends.
    for (int j = 0; j < 1000; ++j) {
      ltv::ComPtr<IServerObjectExtensionType> extension;
      if (extensions->Next(extension.Put()) != S_OK || !extension) break;
    }
  }
  return 0;
}
