// MeridonDataStoreConfiguration: the accessors.
#include "model/MeridonDataStoreConfiguration.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

HRESULT MeridonDataStoreConfiguration::get_BlockDataCopy(VARIANT_BOOL* outBlockDataCopy) {
  return detail::GetValueField(m_blockDataCopy, outBlockDataCopy);
}
// The value is stored as given and not normalized to VARIANT_TRUE, so a reader gets back exactly
// what was put.
HRESULT MeridonDataStoreConfiguration::put_BlockDataCopy(VARIANT_BOOL blockDataCopy) {
  m_blockDataCopy = blockDataCopy;
  return S_OK;
}

}  // namespace ltv
