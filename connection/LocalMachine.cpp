// LocalMachine: the host of a URL against the loopback addresses and the machine's name.
#include "connection/LocalMachine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "connection/ConnectionProperties.h"
#include "platform/core/String.h"

namespace ltv::detail {

// Decides whether a URL points at this machine by cutting out its host and comparing it with
// localhost, the loopback ranges and the system's host name. The cheap text and address tests run
// first. No name is resolved, so an alias or another address of this machine does not match.
static std::u16string_view HostOf(std::u16string_view url) {
  const std::size_t scheme = url.find(u"://");
  if (scheme == std::u16string_view::npos) return {};
  std::u16string_view rest = url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of(u"/?#"));
  // The authority is already cut at the path, so an @ later in the URL cannot be mistaken for the
  // end of the user part.
  const std::size_t at = rest.rfind(u'@');
  if (at != std::u16string_view::npos) rest = rest.substr(at + 1);
  if (!rest.empty() && rest.front() == u'[') {
    const std::size_t close = rest.find(u']');
    return close == std::u16string_view::npos ? std::u16string_view() : rest.substr(1, close - 1);
  }
  return rest.substr(0, rest.find(u':'));
}

static bool IsLoopbackAddress(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
    return std::memcmp(&v6, &in6addr_loopback, sizeof(v6)) == 0;
  }
  return false;
}

bool IsThisMachineUrl(std::u16string_view url) {
  std::u16string_view host = HostOf(url);
  if (!host.empty() && host.back() == u'.') host.remove_suffix(1);
  if (host.empty()) return false;
  if (EqualNoCase(host, u"localhost")) return true;
  if (IsLoopbackAddress(platform::Utf16ToUtf8(host))) return true;
  char name[256] = {};
  if (gethostname(name, sizeof(name) - 1) != 0 || name[0] == '\0') return false;
  return EqualNoCase(host, platform::Utf8ToUtf16(name));
}

}  // namespace ltv::detail
