// VDPDataSourceMappingInfo: the four texts of a mapping.
#include "vdpadmin/VDPDataSourceMappingInfo.h"

#include "frame/Result.h"
#include "model/ValueFields.h"

namespace ltv {

HRESULT VDPDataSourceMappingInfo::Put(Bstr& field, BSTR text) try {
  detail::SetTextField(field, text);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPDataSourceMappingInfo::Get(const Bstr& field, BSTR* outText) {
  return detail::GetTextField(field, outText);
}

}  // namespace ltv
