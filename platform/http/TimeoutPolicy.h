// TimeoutPolicy: how a requester's time-out in seconds limits one exchange.
#pragma once

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// A request whose body and answer are small is limited as a whole; a bulk transfer (an upload
// from disk or a download) may take longer and is limited by how long nothing moves.
class LTV_PLATFORM_API TimeoutPolicy {
 public:
  static constexpr LONG kDefaultSeconds = 60;
  // seconds below 1 take the default.
  static void Apply(LONG seconds, bool bulkTransfer, HttpRequest& request);
};

}  // namespace ltv::platform
