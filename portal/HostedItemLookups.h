// HostedItemLookups: finding the signed-in user's portal items: by search, folder and relation.
#pragma once

#include <string_view>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "portal/LHBRestAdminContext.h"

namespace ltv {

// The portal's item type for a server-object type name ("MapServer" gives "Map Service") and
// back; a name of neither table is passed on unchanged.
platform::String ToPortalServiceType(std::u16string_view serverObjectType);
platform::String ToServerObjectType(std::u16string_view portalType);

// `value` as the inside of a quoted search phrase: "\" and a double quote get a "\" before them,
// so a name cannot end the phrase and add terms of its own.
platform::String SearchPhraseValue(std::u16string_view value);

// Whether `id` may name an item in a URL path: not empty, no "/", "?" or "#", not "." or "..".
// A refused id installs an error text; the caller answers E_INVALIDARG without a request.
bool PortalIdAllowed(std::u16string_view id);

// The user's hosted service `name` ("folder/name": the part after the last "/" is the title)
// of the portal type `portalType`: searched by title, then by name. Only a result whose title
// (or name) and owner equal the searched ones, letter case aside, counts. E_FAIL for an empty
// name or type or an answer without "results"; S_OK with NULL when nothing matches.
HRESULT FindHostedServiceItem(const LHBRestAdminContext& context, const OLECHAR* name,
                              const OLECHAR* portalType, ComPtr<IJsonObject>& outItem);
// Any item of the user with the whole `title` and the type `type`; as above.
HRESULT FindItemByTitle(const LHBRestAdminContext& context, const OLECHAR* title,
                        const OLECHAR* type, ComPtr<IJsonObject>& outItem);
// The id of the user's folder titled `folder` (letter case aside): E_FAIL for an empty name, no
// request object or an answer without "folders"; S_OK with an empty id when none matches.
HRESULT FindFolderId(const LHBRestAdminContext& context, const OLECHAR* folder,
                     const platform::String& user, const platform::String& portalUrl,
                     Bstr& outFolderId);
// The first item related to `itemId` as "Service2Data": its id (not written when it has no
// "type") and, when asked, whether it is a "Service Definition".
HRESULT FindRelatedServiceDefinition(const LHBRestAdminContext& context, const OLECHAR* itemId,
                                     Bstr& outRelatedId, bool* outIsDefinition);

}  // namespace ltv
