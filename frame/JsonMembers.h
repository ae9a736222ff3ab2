// JsonMembers: the typed member lookups of every JSON reader; a member counts only when
// the lookup's found flag says so.
#pragma once

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IExtent.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"

namespace ltv::detail {

// True and the text when the member is found (a number or boolean gives its JSON text).
bool FindString(IJsonObject* json, const char16_t* name, Bstr& outText);
// True and the text when the member is found and its text is not empty.
bool FindNonEmptyString(IJsonObject* json, const char16_t* name, Bstr& outText);
bool FindLong(IJsonObject* json, const char16_t* name, LONG& outValue);
bool FindDouble(IJsonObject* json, const char16_t* name, double& outValue);
bool FindBoolean(IJsonObject* json, const char16_t* name, VARIANT_BOOL& outValue);
// The member's time as an automation date.
bool FindDate(IJsonObject* json, const char16_t* name, DATE& outValue);
// The member object or array; NULL when not found.
ComPtr<IJsonObject> FindObject(IJsonObject* json, const char16_t* name);
ComPtr<IJsonArray> FindArray(IJsonObject* json, const char16_t* name);
// The element at `index` as an object; NULL when it is not one.
ComPtr<IJsonObject> ElementObject(IJsonArray* array, LONG index);
// True and the text when the element at `index` is a string (or a number or boolean, as its
// JSON text).
bool ElementString(IJsonArray* array, LONG index, Bstr& outText);
// True and the value when the element at `index` is a number that fits a LONG.
bool ElementLong(IJsonArray* array, LONG index, LONG& outValue);
// The number of elements; 0 for a NULL array or one that cannot say.
LONG ElementCount(IJsonArray* array);

// A decimal text read as a signed 64-bit integer: leading blanks, an optional sign, then the
// digits up to the first other character; 0 when no digit comes first. Saturates at the ends
// of the range.
LONGLONG DecimalInt64(BSTR text);

// A new Extent from the numbers "xmin", "ymin", "xmax", "ymax" of `extent`; NULL when any is
// missing or the extent cannot be made.
ComPtr<IExtent> ExtentFromJson(IJsonObject* extent);

}  // namespace ltv::detail
