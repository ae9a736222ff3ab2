// ProxyPolicy: which proxy an exchange goes through, with which credentials.
#pragma once

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// The platform setting (ProxyCredentialsStore's proxy server) comes first; without it the usual
// environment variables (https_proxy / http_proxy / all_proxy, upper case too) with no_proxy.
// Credentials are sent only once the user accepted them.
class LTV_PLATFORM_API ProxyPolicy {
 public:
  static void Apply(HttpRequest& request);
  // Whether `host` is covered by a no_proxy list ("*", or suffixes separated by commas).
  static bool Bypassed(const std::string& host, const std::string& noProxy);
};

}  // namespace ltv::platform
