// DemoPortal: the example host's visit to the portal of its demo site.
#pragma once

#include <string>

// Signs in to the portal of the demo site whose admin URL is `siteAdminUrl` as "demo" (with
// `password`, through the site's token service), opens a publisher connection to it with that
// token and prints the user's hosted services and folders. 0 when all of it worked, 1 otherwise.
int DemoPortal(const std::string& siteAdminUrl, const std::string& password);
