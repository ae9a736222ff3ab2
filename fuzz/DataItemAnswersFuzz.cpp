// Fuzz target of the site's data-register answers: any JSON object is read as a validation
// report, as one machine's report, as a data-store configuration and as a data item, which is
// then written back to its JSON form.
#include <cstdint>
#include <cstdlib>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/FuzzJsonInput.h"
#include "siteadmin/DataItemJson.h"
#include "support/LibraryClasses.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers create their objects by CLSID, as in a registered library.
  ltv::test::RegisterLibraryClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ltv::ComPtr<IJsonObject> json = ltv::fuzz::ParseJsonInput(data, size);
  if (!json) return 0;
  VARIANT_BOOL valid = VARIANT_FALSE;
  ltv::Bstr message;
  if (FAILED(ltv::ReadValidationReport(json.Get(), &valid, message.Put()))) std::abort();
  (void)ltv::FormatMachineValidationReport(json.Get());
  (void)ltv::BlockDataCopyFromJson(json.Get());
  ltv::ComPtr<IMeridonDataSpaceItem> item =
      ltv::test::CreateByClsid<IMeridonDataSpaceItem>(CLSID_MeridonDataSpaceItem);
  if (!item) std::abort();
  if (SUCCEEDED(ltv::DataItemFromJson(json.Get(), item.Get()))) {
    ltv::ComPtr<IJsonObject> written;
    ltv::DataItemToJson(item.Get(), written);
    (void)ltv::DataItemCarriesPassword(item.Get());
  }
  return 0;
}
