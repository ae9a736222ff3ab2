// SitePooling: the values, words and isolation rule of a site service's pooling settings, shared
// by the configuration and its file, the admin service JSON and the service definitions.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::site_pooling {

// Isolation: high runs one instance per container; low runs several and needs pooling.
inline constexpr LONG kHighIsolation = 0;
inline constexpr LONG kLowIsolation = 1;
// Start-up type: automatic (the service is started) or manual (stopped).
inline constexpr LONG kStartAutomatic = 0;
inline constexpr LONG kStartManual = 1;
// Load balancing: round robin is the only named kind.
inline constexpr LONG kRoundRobin = 0;

// The words of the configuration file and the service definitions.
inline constexpr const char16_t* kHighWord = u"high";
inline constexpr const char16_t* kLowWord = u"low";
inline constexpr const char16_t* kAutomaticWord = u"automatic";
inline constexpr const char16_t* kManualWord = u"manual";
// The words of the admin service JSON (and the definitions' configured state).
inline constexpr const char16_t* kHighJsonWord = u"HIGH";
inline constexpr const char16_t* kLowJsonWord = u"LOW";
inline constexpr const char16_t* kStartedWord = u"STARTED";
inline constexpr const char16_t* kStoppedWord = u"STOPPED";
inline constexpr const char16_t* kRoundRobinWord = u"ROUND_ROBIN";

// The isolation rule: the instances per container that `isolation` allows when `requested`
// are asked for; one under high isolation, else `requested` within 1..256 (8 outside it).
inline LONG InstancesPerContainerFor(LONG isolation, LONG requested) {
  if (isolation == kHighIsolation) return 1;
  return requested >= 1 && requested <= 256 ? requested : 8;
}

}  // namespace ltv::site_pooling
