// JsonStrings: reading an array element only when it is a JSON string. IJsonArray::GetString also
// answers the text of a number or a boolean, so its found flag does not tell a string apart.
#pragma once

#include "frame/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IJsonArray.h"

namespace ltv::detail {

// True and the text when the element at `index` is a string; false (and `outText` untouched)
// for any other kind, a null, or an index outside the array.
bool ElementString(IJsonArray* array, LONG index, Bstr& outText);

}  // namespace ltv::detail
