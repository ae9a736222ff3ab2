// FeatureServiceJson: a spatial data server's service JSON read into its configuration and list
// entry, and a configuration written back into its service JSON. Nothing here sends a request.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IJsonObject.h"

namespace ltv::detail {

// Fills `configuration` from a feature service's JSON. `type` names the service type; when it is
// empty the JSON's "adminServiceInfo" "type" is taken. Only "FeatureServer" (any letter case) is
// read. E_FAIL for NULL arguments, a missing "adminServiceInfo", name or type, or a layer that is
// not an object (what was set before stays set, and no extent is set).
HRESULT ReadServiceConfiguration(IJsonObject* json, const char16_t* type,
                                 IServerObjectConfiguration* configuration);

// Fills a service list entry from one service JSON; the entry's URL is the REST URL that
// `connection` (answering ILTVServerConnectionImpl2) gives for the service. E_FAIL for NULL
// arguments, a missing name, a type other than "FeatureServer" and a connection without that
// interface; the URL's failure is returned. Nothing is set on a failure.
HRESULT ReadServiceListEntry(IJsonObject* json, IUnknown* connection,
                             IServerObjectConfigurationInfo* entry);

// Writes the name, the capabilities, the record limit and the geometry-update switch of
// `configuration` into `json` in place. E_POINTER for NULL arguments, E_FAIL without an
// "adminServiceInfo" object.
HRESULT UpdateServiceJson(IJsonObject* json, IServerObjectConfiguration* configuration);

}  // namespace ltv::detail
