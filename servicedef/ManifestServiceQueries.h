// ServiceUtilities: the questions about a manifest's service that the service-definition files
// ask, the temporary folder of a package read and the installation's tiling-scheme folder.
#pragma once

#include "LTVClient/servicedef/ISVCManifest.h"
#include "platform/core/String.h"

namespace ltv::ServiceUtilities {

// The manifest's service configuration: the first element of its configuration list; S_OK and
// NULL when it has none.
HRESULT GetSVCConfigurationFromManifest(ISVCManifest* manifest,
                                        ISVCConfiguration** outConfiguration);
// True when the service is published from a tile package: a resource of the manifest is a
// ".tpk" or ".tpkx" file (letter case ignored).
bool IsTPKBasedService(ISVCManifest* manifest);
// True for a map service (an image service) whose definition's properties say "isCached"
// "true" (text or flag).
bool IsCachedMapService(ISVCManifest* manifest);
bool IsCachedImageService(ISVCManifest* manifest);
// A new empty folder (mode 0700) in the user's private temporary folder.
HRESULT CreateTempFolder(BSTR* outPath);
// The installation's "TilingSchemes" folder; false when no installation folder is set.
bool GetTilingSchemesFolder(platform::String& outFolder);

}  // namespace ltv::ServiceUtilities
