// DataStorePaths: the checks a data store registration applies to what a site sends: which
// texts may stand as a data store id in a connection string, and whether a folder lies inside
// a registered folder.
#pragma once

#include <string_view>

#include "platform/core/String.h"

namespace ltv::detail {

// Whether `id` may go into "DSID=%s": 1 to 64 letters, digits, "-" and "_", so that no text of
// a server can add or change a pair of the connection string.
bool IsDataStoreIdText(std::u16string_view id);

// The canonical form of a folder path: "\" and "/" both separate, repeated separators and "."
// pieces go, ".." takes back the piece before it (never above the root), a drive letter or a
// UNC server and share stay the root; pieces are joined with "\". Empty when ".." climbs above
// the root.
platform::String CanonicalFolder(std::u16string_view path);

// Whether `folder` is `registered` or lies below it, decided piece by piece on the canonical
// paths without regard to case (so C:\gis\..\other is not inside C:\gis, nor \\srv\database
// inside \\srv\data).
bool IsFolderWithin(std::u16string_view folder, std::u16string_view registered);

}  // namespace ltv::detail
