// The example host's publishing step: a manifest for a map service, kept as a draft.
#pragma once

#include <string>

// Builds a manifest for the map service Lakes on the site at `adminUrl` (administration as
// "demo" with `password`) and saves it as a draft in the folder $LTV_DEMO_OUTPUT, printing what
// the manifest holds and where the draft went. Returns 0 when the manifest was built and saved.
int DemoManifest(const std::string& adminUrl, const std::string& password);
