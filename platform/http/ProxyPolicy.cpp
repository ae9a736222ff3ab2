// ProxyPolicy.
#include "platform/http/ProxyPolicy.h"

#include <strings.h>
#include <unistd.h>

#include <string_view>

#include "platform/http/ProxyCredentials.h"

namespace ltv::platform {

namespace {

// The proxy variables of the environment, found in one pass over it.
class ProxyVariables {
 public:
  // Each lower-case name must be directly followed by its upper-case twin, since Get() reads lower
  // + 1. The order must also match kNames in Take(), which is indexed by these values.
  enum Name { kHttps, kHttpsUpper, kHttp, kHttpUpper, kAll, kAllUpper, kNo, kNoUpper, kCount };

  // Walks the environment once and keeps pointers to the values found. Switching on the first
  // letter leaves at most two name comparisons per entry.
  ProxyVariables() {
    for (char** entry = environ; entry && *entry; ++entry) {
      const char* text = *entry;
      // Every name starts with one of these letters; the rest of the environment is skipped.
      switch (text[0]) {
        case 'h':
          Take(text, kHttps);
          Take(text, kHttp);
          break;
        case 'H':
          Take(text, kHttpsUpper);
          Take(text, kHttpUpper);
          break;
        case 'a':
          Take(text, kAll);
          break;
        case 'A':
          Take(text, kAllUpper);
          break;
        case 'n':
          Take(text, kNo);
          break;
        case 'N':
          Take(text, kNoUpper);
          break;
        default:
          break;
      }
    }
  }

  // The lower-case variable unless it is unset or empty, else the upper-case one.
  std::string Get(Name lower) const {
    const char* value = m_values[lower];
    if (!value || !*value) value = m_values[lower + 1];
    return value ? value : "";
  }

 private:
  // Whether the entry "name=value" has that name; the comparison stops at the entry's end.
  static bool NameIs(const char* entry, std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (entry[i] != name[i]) return false;
    }
    // Reached only if the whole name matched, so this index is at most the terminating null.
    // Requiring '=' rejects longer names that merely begin with this one.
    return entry[name.size()] == '=';
  }

  // As getenv: the first entry of that name counts.
  void Take(const char* entry, Name name) {
    static constexpr std::string_view kNames[kCount] = {"https_proxy", "HTTPS_PROXY", "http_proxy",
                                                        "HTTP_PROXY",  "all_proxy",   "ALL_PROXY",
                                                        "no_proxy",    "NO_PROXY"};
    // An empty value still leaves a non-null pointer, so a later duplicate entry does not replace
    // it.
    if (!m_values[name] && NameIs(entry, kNames[name])) {
      // Points into the environment block and is not a copy, so the object must not outlive a
      // change to the environment. Get() returns a copy.
      m_values[name] = entry + kNames[name].size() + 1;
    }
  }

  const char* m_values[kCount] = {};
};

}  // namespace

static std::string HostOf(const std::string& url) {
  const std::size_t start = url.find("://");
  if (start == std::string::npos) return {};
  // Without a path, query or fragment, the subtraction from npos still leaves a count beyond the
  // end, which substr clamps.
  std::string authority = url.substr(start + 3, url.find_first_of("/?#", start + 3) - start - 3);
  const std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);
  if (!authority.empty() && authority[0] == '[')
    return authority.substr(1, authority.find(']') - 1);
  return authority.substr(0, authority.find(':'));
}

// Compares each comma-separated entry with the end of the host, ignoring case. The entry
// "example.com" covers "example.com" and "api.example.com" but not "badexample.com", because a
// longer host needs a dot just before the suffix.
bool ProxyPolicy::Bypassed(const std::string& host, const std::string& noProxy) {
  std::size_t pos = 0;
  while (pos <= noProxy.size()) {
    const std::size_t comma = noProxy.find(',', pos);
    std::string entry =
        noProxy.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
    while (!entry.empty() && entry.back() == ' ') entry.pop_back();
    // ".example.com" and "example.com" thus mean the same. An entry left empty here matches
    // nothing.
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

// Overwrites all proxy fields of the request. The choice depends on the scheme and host of
// request.url, so it holds only for that URL.
void ProxyPolicy::Apply(HttpRequest& request) {
  ProxyCredentials::Snapshot shared = ProxyCredentials::Instance().Read();
  std::string proxy = shared.server;
  if (proxy.empty()) {
    const bool secure = strncasecmp(request.url.c_str(), "https:", 6) == 0;
    // The environment is scanned afresh here, and only when no server is configured.
    const ProxyVariables variables;
    proxy = variables.Get(secure ? ProxyVariables::kHttps : ProxyVariables::kHttp);
    if (proxy.empty()) proxy = variables.Get(ProxyVariables::kAll);
    // no_proxy filters only a proxy that came from the environment; a configured server skips this
    // test.
    if (!proxy.empty() && Bypassed(HostOf(request.url), variables.Get(ProxyVariables::kNo))) {
      proxy.clear();
    }
  }
  request.proxy.url = proxy;
  // Cleared first, so that credentials from an earlier use of the request do not survive when the
  // condition below fails.
  request.proxy.user.clear();
  request.proxy.password.Clear();
  if (!proxy.empty() && shared.accepted && !shared.user.empty()) {
    request.proxy.user = shared.user;
    request.proxy.password = shared.password;
  }
}

}  // namespace ltv::platform
