// DefaultTables: the text helpers behind the default properties of services and extensions.
#pragma once

#include <string_view>

#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "platform/core/String.h"

namespace ltv::detail {

// The address of a site's services for a site URL: an "admin" piece becomes "services", a
// doubled "services" is dropped, a last piece "lintra" gains "/services", empty pieces go.
platform::String ToServicesUrl(std::u16string_view url);

// The public address of an OGC extension: services address/folder/name/service type name/
// extension type, from the connection's "URL"; "" without a connection name or URL.
platform::String BuildOnlineResourceUrl(ILTVServerConnectionName* connectionName, LONG serviceType,
                                        const OLECHAR* extensionType, const OLECHAR* serviceName,
                                        const OLECHAR* folderName);

}  // namespace ltv::detail
