// ServiceUtilities.
#include "platform/http/ServiceUtilities.h"

#include "platform/core/String.h"

#include <iterator>

namespace ltv::platform::ServiceUtilities {

// The service type names, indexed by their quorSVCServiceType value.
static constexpr const char16_t* kServiceTypeNames[] = {
    u"GeocodeServer", u"GeoDataServer", u"GeometryService", u"GlobeServer",
    u"GPServer",      u"ImageServer",   u"MapServer",       u"SearchServer",
    u"FeatureServer", u"TaskDeskService", u"SceneServer",
};
static constexpr LONG kServiceTypeCount = static_cast<LONG>(std::size(kServiceTypeNames));

std::u16string ToString(LONG serviceType) {
  if (serviceType < 0 || serviceType >= kServiceTypeCount) return {};
  return kServiceTypeNames[serviceType];
}

LONG ServiceTypeFromString(const char16_t* name) {
  if (!name) return kUnknownServiceType;
  for (LONG type = 0; type < kServiceTypeCount; ++type) {
    if (WideCompareNoCase(name, kServiceTypeNames[type]) == 0) return type;
  }
  return kUnknownServiceType;
}

bool IsRedirection(int status) {
  return status == 300 || status == 301 || status == 302 || status == 303 || status == 307 ||
         status == 308;
}

std::u16string GetServerHttpsUrl(std::u16string_view url) {
  const std::size_t schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos) return {};
  const std::u16string scheme(url.substr(0, schemeEnd));
  const bool plain = WideCompareNoCase(scheme.c_str(), u"http") == 0;
  if (!plain && WideCompareNoCase(scheme.c_str(), u"https") != 0) return {};
  const std::size_t hostStart = schemeEnd + 3;
  const std::size_t authorityEnd = url.find_first_of(u"/?#", hostStart);
  std::u16string authority(url.substr(hostStart, authorityEnd == std::u16string_view::npos
                                                     ? std::u16string_view::npos
                                                     : authorityEnd - hostStart));
  if (authority.empty()) return {};
  const std::u16string rest(authorityEnd == std::u16string_view::npos ? u""
                                                                      : url.substr(authorityEnd));
  if (!plain) return u"https://" + authority + rest;
  const std::size_t closing = authority.rfind(u']');
  const std::size_t colon = authority.rfind(u':');
  if (colon != std::u16string::npos && (closing == std::u16string::npos || colon > closing) &&
      authority.substr(colon + 1) == u"80") {
    authority.erase(colon);
  }
  return u"https://" + authority + rest;
}

}  // namespace ltv::platform::ServiceUtilities
