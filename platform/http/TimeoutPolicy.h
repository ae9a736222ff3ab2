// TimeoutPolicy: how a requester's time-out in seconds limits one exchange.
#pragma once

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// Every exchange is limited as a whole, so that an answer dripping in byte by byte ends at the
// time-out too; a bulk transfer (an upload from disk or a download) is also stopped as soon as
// nothing moves for that long. Callers that move large bodies raise the time-out.
class LTV_PLATFORM_API TimeoutPolicy {
 public:
  static constexpr LONG kDefaultSeconds = 60;
  // seconds below 1 take the default.
  static void Apply(LONG seconds, bool bulkTransfer, HttpRequest& request);
};

}  // namespace ltv::platform
