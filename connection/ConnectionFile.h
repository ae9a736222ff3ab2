// ConnectionFile: ".ltv" connection files, a compound file with the stream "LTVConnProperties".
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

struct IPropertySet;

namespace ltv {

// Writes the file described by `fileProperties` (NAME, SELECTION, CONNECTION) beside `file`
// and puts it in place only once it is complete, so a failed save leaves any earlier file as
// it was. E_FAIL when the file cannot be made or a text cannot be written; the failures of
// saving the connection name and of the selection count unchanged. On a failure, `outFailure`
// (when given) receives a text for the user naming the file.
HRESULT SaveConnectionFileTo(const OLECHAR* file, IPropertySet* fileProperties,
                             platform::String* outFailure);
// A new file property set (NAME, SELECTION, CONNECTION, connectionfile) read from `file`.
// E_INVALIDARG for a name without ".ltv"; E_FAIL for a file that cannot be opened or holds a
// newer, truncated or oversized stream; a stored class other than a connection name is refused
// without being created. On a failure, `outFailure` (when given) receives a text for the user
// that tells a missing, empty, unreadable, foreign, newer and truncated file apart.
HRESULT LoadConnectionFileFrom(const OLECHAR* file, IPropertySet** outFileProperties,
                               platform::String* outFailure);

}  // namespace ltv
