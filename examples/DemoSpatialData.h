// DemoSpatialData: the example host's steps on the demo site's spatial data server.
#pragma once

#include <string>

// Asks the demo site (`siteUrl`, its admin URL) where its spatial data server is, opens an
// administration connection to it, creates a data source, a feature service
// from it, starts, stops and deletes the service and the data source, printing each step in
// words. 0 when every step worked.
int DemoSpatialDataServer(const std::string& siteUrl, const std::string& password);
