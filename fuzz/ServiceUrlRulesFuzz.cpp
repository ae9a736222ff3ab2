// Fuzz target of the URL rules applied to texts from a server's answers: a portal's helper
// service URLs, the SOAP catalog's service URLs rebased onto the connection's host, and a
// service URL moved to the connection's scheme. The bytes are "<url>\n<other url>" (UTF-8).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "connection/LTVEnumServerObjectName.h"
#include "connection/LTVServerConnection.h"
#include "connection/LTVServerObjectName.h"
#include "platform/core/String.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = bytes.find('\n');
  const ltv::platform::String first = ltv::platform::String::FromUtf8(bytes.substr(0, newline));
  const ltv::platform::String second = ltv::platform::String::FromUtf8(
      newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1));

  namespace helpers = ltv::helper_services;
  helpers::HelperServiceUrl parsed;
  if (helpers::ParseHelperServiceUrl(first, parsed)) {
    static_cast<void>(helpers::HelperCategoryEntry(parsed.serverUrl));
  }
  static_cast<void>(helpers::ToServicesUrl(first));
  static_cast<void>(ltv::LTVEnumServerObjectName::RebaseUrl(first, second));
  static_cast<void>(ltv::LTVServerObjectName::MatchScheme(first, second));
  static_cast<void>(ltv::detail::FindNoCase(first, second));
  return 0;
}
