/*
 * Hands out an array element's text only when its variant type is VT_BSTR, moving the string from
 * variant to caller.
 */
#include "frame/JsonStrings.h"

#include <utility>

#include "frame/Variant.h"

namespace ltv::detail {

bool ElementString(IJsonArray* array, LONG index, Bstr& outText) {
  Variant element;
  if (!array || FAILED(array->GetElement(index, element.Put())) || element.vt != VT_BSTR) return false;
  outText = Bstr::Adopt(std::exchange(element.bstrVal, nullptr));
  element.vt = VT_EMPTY;
  return true;
}

}  // namespace ltv::detail
