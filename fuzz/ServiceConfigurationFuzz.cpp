// Fuzz target of the service configuration's XML file loader: the bytes are the file; what
// loads is saved and loaded again.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "frame/Bstr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  const std::string input = ltv::fuzz::ScratchFolder() + "/in.xml";
  const std::string output = ltv::fuzz::ScratchFolder() + "/out.xml";
  ltv::fuzz::WriteFile(input, data, size);
  auto configuration = ltv::fuzz::CreateLibraryObject<IServerObjectConfiguration5>(
      CLSID_MeridonServerObjectConfiguration);
  if (configuration->LoadFromFile(ltv::Bstr::FromUtf8(input).Get()) != S_OK) return 0;
  if (configuration->SaveToFile(ltv::Bstr::FromUtf8(output).Get()) != S_OK) return 0;
  auto again = ltv::fuzz::CreateLibraryObject<IServerObjectConfiguration5>(
      CLSID_MeridonServerObjectConfiguration);
  again->LoadFromFile(ltv::Bstr::FromUtf8(output).Get());
  return 0;
}
