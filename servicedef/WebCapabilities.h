// The web capabilities of a manifest's service, made consistent before a draft is saved.
#pragma once

#include <string>

#include "LTVClient/servicedef/ISVCConfigurationDefinition.h"
#include "LTVClient/servicedef/ISVCManifest.h"

namespace ltv::detail {

// Adds "Uploads" (and for feature services "Editing") to the "WebCapabilities" of the
// manifest's service where its other capabilities need them, and takes them out where nothing
// does; for a map service the list of its "FeatureServer" extension. S_OK when adjusted or
// nothing had to be done, S_FALSE for a tile-package service without a list, E_FAIL when the
// list cannot be found.
HRESULT PrepareDraftCapabilities(ISVCManifest* manifest);
// Adjusts `list` for a service of kind `kind`; false only for a NULL kind.
bool AdjustWebCapabilities(std::u16string& list, const char16_t* kind);
// The "Info" set of the definition's first "FeatureServer" extension; false when there is none.
bool FindFeatureServerExtensionInfo(ISVCConfigurationDefinition* definition,
                                    IPropertySet** outInfo);
// Appends `name` after a "," unless the list already contains it (a substring search).
void AddCapability(const char16_t* name, std::u16string& list);
// Drops every item of the comma-separated list that is exactly `name`.
void RemoveCapability(const char16_t* name, std::u16string& list);

}  // namespace ltv::detail
