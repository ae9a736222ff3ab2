// libFuzzer target: arbitrary bytes read as each file of a service definition that the I/O
// object reads: a draft, "serviceconfiguration.json" (beside a valid "manifest.xml") and
// "initialcachesettings.json"; whatever is read is written again as a draft.
#include <cstddef>
#include <cstdint>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/FuzzSupport.h"
#include "support/LibraryClasses.h"

namespace {

constexpr char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SVCManifest type=\"SVCManifest\"><Name>fuzz</Name></SVCManifest>";

ltv::Bstr Path(const std::string& name) {
  return ltv::Bstr::FromUtf8(ltv::fuzz::ScratchFolder() + "/" + name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ltv::test::RegisterLibraryClasses();
  const auto io = ltv::fuzz::CreateLibraryObject<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const std::string folder = ltv::fuzz::ScratchFolder();
  ltv::fuzz::WriteFile(folder + "/draft.sddraft", data, size);
  ltv::ComPtr<ISVCManifest> manifest;
  if (SUCCEEDED(io->ReadDraft(Path("draft.sddraft").Get(), manifest.Put())) && manifest) {
    io->SaveDraft(manifest.Get(), Path("again.sddraft").Get(), nullptr);
  }

  ltv::fuzz::WriteFile(folder + "/manifest.xml", reinterpret_cast<const std::uint8_t*>(kManifest),
                       sizeof kManifest - 1);
  ltv::fuzz::WriteFile(folder + "/serviceconfiguration.json", data, size);
  ltv::fuzz::WriteFile(folder + "/initialcachesettings.json", data, size);
  manifest.Reset();
  io->ReadFolder(ltv::Bstr::FromUtf8(folder).Get(), manifest.Put());

  ltv::ComPtr<ISVCInitialCache> settings;
  io->ReadInitialCacheSettingsFile(Path("initialcachesettings.json").Get(), settings.Put());
  return 0;
}
