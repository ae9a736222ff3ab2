// PropertySetWalk: visiting the parallel name and value arrays a property set lists.
#pragma once

#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"

namespace ltv {

// Calls visit(read, name, value) once per index of the first dimension of `names`, in index
// order, with the name and the value at that index of `values`. `read` is S_OK, or the failure
// of reading either element (the pair is then incomplete); an array without bounds visits nothing.
template <class Visit>
void WalkPropertyArrays(SAFEARRAY* names, SAFEARRAY* values, Visit&& visit) {
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(names, 1, &lower);
  SafeArrayGetUBound(names, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    Bstr name;
    Variant value;
    HRESULT read = SafeArrayGetElement(names, &i, name.Put());
    if (SUCCEEDED(read)) read = SafeArrayGetElement(values, &i, value.Put());
    visit(read, static_cast<const Bstr&>(name), static_cast<const Variant&>(value));
  }
}

}  // namespace ltv
