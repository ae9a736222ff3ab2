// Fuzz target of the admin service JSON reader: any JSON object is read into a configuration of
// each server type, which is then written back to JSON and converted to a service-definition
// configuration and back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/FuzzJsonInput.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"
#include "support/LibraryClasses.h"

namespace {

template <class I>
ltv::ComPtr<I> Create(const CLSID& clsid) {
  ltv::ComPtr<I> object = ltv::test::CreateByClsid<I>(clsid);
  if (!object) std::abort();
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The conversions create their objects by CLSID, as in a registered library.
  ltv::test::RegisterLibraryClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ltv::ComPtr<IJsonObject> json = ltv::fuzz::ParseJsonInput(data, size);
  if (!json) return 0;
  auto helper = Create<IConfigurationHelper>(CLSID_ConfigurationHelper);
  const ltv::Bstr folder(u"Fuzz");
  for (const LONG serverType : {0, 1, 2}) {
    ltv::ComPtr<IServerObjectConfiguration> configuration;
    if (FAILED(helper->ConfigurationFromJSON(json.Get(), folder.Get(), serverType,
                                             configuration.Put()))) {
      continue;
    }
    ltv::Bstr outFolder;
    ltv::ComPtr<IJsonObject> written;
    helper->ConfigurationToJSON(configuration.Get(), outFolder.Put(), written.Put());
    ltv::ComPtr<ISVCConfiguration> definition;
    if (SUCCEEDED(
            helper->CreateSVCConfiguration(configuration.Get(), serverType, definition.Put()))) {
      ltv::ComPtr<IServerObjectConfiguration> back;
      helper->CreateServerObjectConfiguration(definition.Get(), serverType, back.Put());
    }
  }
  return 0;
}
