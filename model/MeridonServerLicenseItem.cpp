// MeridonServerLicenseItem: copying the expiration value in and out.
#include "model/MeridonServerLicenseItem.h"

namespace ltv::detail {

HRESULT CopyExpiration(const Variant& field, VARIANT* outValue) {
  RETURN_IF_NULL_ARG(outValue);
  VariantInit(outValue);
  return VariantCopy(outValue, &field);
}

HRESULT StoreExpiration(Variant& field, const VARIANT& value) {
  Variant copy;
  RETURN_IF_FAILED(VariantCopy(&copy, &value));
  field.Swap(copy);
  return S_OK;
}

}  // namespace ltv::detail
