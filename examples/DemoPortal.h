// DemoPortal: the example host's visit to the portal of its demo site.
#pragma once

#include <string>

// Signs in to the portal of the demo site whose admin URL is `siteAdminUrl` as "demo" (with
// `password`, through the site's token service), opens a publisher connection to it with that
// token, prints the user's hosted services and folders, and publishes a small service
// definition it writes itself, printing the new services' item ids. 0 when all of it worked, 1
// otherwise.
int DemoPortal(const std::string& siteAdminUrl, const std::string& password);
