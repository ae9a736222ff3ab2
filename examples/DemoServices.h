// The example host's administration step: a service's life on a site, told in words.
#pragma once

#include <string>

// Opens an administration connection to the site at `adminUrl` as "demo" with `password`,
// creates the service Lakes (a map service), starts, stops and deletes it, printing one line
// per step. Returns 0 when every step succeeded.
int RunServiceDemo(const std::string& adminUrl, const std::string& password);
