// Fuzz target of the portal requests' address and name rules, fed texts from the sign-in state
// and the portal's answers: whether an address may be sent to for a connection's own address,
// a search phrase's escaping and the item id check. The bytes are "<own address>\n<address>"
// (UTF-8).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/String.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBRestAdminContext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = bytes.find('\n');
  const ltv::platform::String own = ltv::platform::String::FromUtf8(bytes.substr(0, newline));
  const ltv::platform::String address = ltv::platform::String::FromUtf8(
      newline == std::string_view::npos ? std::string_view() : bytes.substr(newline + 1));
  static_cast<void>(ltv::PortalAddressAllowedFor(own, address));
  static_cast<void>(ltv::PortalAddressAllowedFor(ltv::platform::String(), address));
  const ltv::platform::String phrase = ltv::SearchPhraseValue(address);
  // Every quote of the phrase is escaped, so it cannot end the phrase it stands in.
  for (std::size_t i = 0; i < phrase.size(); ++i) {
    if (phrase[i] == u'\\') {
      ++i;
    } else if (phrase[i] == u'"') {
      __builtin_trap();
    }
  }
  static_cast<void>(ltv::PortalIdAllowed(own));
  return 0;
}
