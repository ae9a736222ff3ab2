// ProxyPolicy.
#include "platform/http/ProxyPolicy.h"

#include <strings.h>

#include <cstdlib>

#include "platform/http/ProxyCredentials.h"

namespace ltv::platform {

static std::string Environment(const char* lower, const char* upper) {
  const char* value = std::getenv(lower);
  if (!value || !*value) value = std::getenv(upper);
  return value ? value : "";
}

static std::string HostOf(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return {};
  std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - start - 3);
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(1, authority.find(']') - 1);
  return authority.substr(0, authority.find(':'));
}

bool ProxyPolicy::Bypassed(const std::string& host, const std::string& noProxy) {
  std::size_t pos = 0;
  while (pos <= noProxy.size()) {
    const std::size_t comma = noProxy.find(',', pos);
    std::string entry =
        noProxy.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    if (!entry.empty() && entry[0] == '.') entry.erase(0, 1);
    if (entry == "*") return true;
    if (!entry.empty() && host.size() >= entry.size() &&
        strcasecmp(host.c_str() + host.size() - entry.size(), entry.c_str()) == 0 &&
        (host.size() == entry.size() || host[host.size() - entry.size() - 1] == '.')) {
      return true;
    }
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return false;
}

void ProxyPolicy::Apply(HttpRequest& request) {
  ProxyCredentials::Snapshot shared = ProxyCredentials::Instance().Read();
  std::string proxy = shared.server;
  if (proxy.empty()) {
    const bool secure = strncasecmp(request.url.c_str(), "https:", 6) == 0;
    proxy = secure ? Environment("https_proxy", "HTTPS_PROXY")
                   : Environment("http_proxy", "HTTP_PROXY");
    if (proxy.empty()) proxy = Environment("all_proxy", "ALL_PROXY");
    if (!proxy.empty() && Bypassed(HostOf(request.url), Environment("no_proxy", "NO_PROXY"))) {
      proxy.clear();
    }
  }
  request.proxy.url = proxy;
  request.proxy.user.clear();
  request.proxy.password.Clear();
  if (!proxy.empty() && shared.accepted && !shared.user.empty()) {
    request.proxy.user = shared.user;
    request.proxy.password = shared.password;
  }
}

}  // namespace ltv::platform
