// TimeoutPolicy.
#include "platform/http/TimeoutPolicy.h"

namespace ltv::platform {

// Turns a time-out in seconds into millisecond limits on one request: 0 or less becomes 60000 ms,
// and without bulk transfer idleTimeout is 0.
void TimeoutPolicy::Apply(LONG seconds, bool bulkTransfer, HttpRequest& request) {
  const std::chrono::milliseconds limit(
      static_cast<std::int64_t>(seconds > 0 ? seconds : kDefaultSeconds) * 1000);
  request.connectTimeout = limit;
  request.totalTimeout = limit;
  request.idleTimeout = bulkTransfer ? limit : std::chrono::milliseconds(0);
}

}  // namespace ltv::platform
