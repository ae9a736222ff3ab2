// The example host's upload step: a file put on the demo's site in parts, with a progress line.
#pragma once

#include <string>

// Opens an administration connection to the site at `adminUrl` (user "demo", `password`),
// uploads a file of a few parts into the site's uploads area through the Uploader and prints
// its progress on one line; 0 when the upload succeeded.
int DemoUploads(const std::string& adminUrl, const std::string& password);
