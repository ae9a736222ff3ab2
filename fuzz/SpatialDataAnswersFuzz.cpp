// Fuzz target of the spatial data server administration's readers of server answers: any JSON
// object is read as a data source's "properties", as a service's run state and as a service JSON
// whose configuration is then built into a service definition; each fails with an HRESULT or
// fills its objects.
#include <cstdint>
#include <cstdlib>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/ComPtr.h"
#include "frame/JsonMembers.h"
#include "fuzz/FuzzJsonInput.h"
#include "platform/com/ComApi.h"
#include "support/LibraryClasses.h"
#include "vdpadmin/VDPRestAdminContext.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ltv::test::RegisterLibraryClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ltv::ComPtr<IJsonObject> json = ltv::fuzz::ParseJsonInput(data, size);
  if (!json) return 0;

  ltv::ComPtr<IVDPDataSourceConfiguration> dataSource;
  if (FAILED(BqCreateInstance(CLSID_VDPDataSourceConfiguration, dataSource.Put()))) std::abort();
  const ltv::ComPtr<IJsonObject> properties = ltv::detail::FindObject(json.Get(), u"properties");
  ltv::VDPRestAdminContext::ReadDataSourceProperties(properties ? properties.Get() : json.Get(),
                                                     dataSource.Get());

  ltv::ComPtr<IServerObjectConfigurationStatus> status;
  if (SUCCEEDED(ltv::VDPRestAdminContext::ReadConfigurationStatus(json.Get(), status.Put())) &&
      status) {
    LONG state = 0;
    status->get_Status(&state);
    if (state != 0 && state != 2) std::abort();
  }

  ltv::ComPtr<IVDPServerObjectConfiguration> configuration;
  if (FAILED(BqCreateInstance(CLSID_VDPServerObjectConfiguration, configuration.Put()))) {
    std::abort();
  }
  if (SUCCEEDED(configuration->put_ServiceJson(json.Get(), VARIANT_TRUE))) {
    // An unbound context: a definition that would carry a password is refused.
    configuration->put_ConnectionProperties(nullptr);
    ltv::VDPRestAdminContext context;
    ltv::ComPtr<IJsonObject> definition;
    context.BuildServiceDefinition(configuration.TryAs<IServerObjectConfiguration>().Get(),
                                   definition.Put());
  }
  return 0;
}
