// Calls handed a FIFO that must answer at once: each runs on a thread of its own, so that one
// waiting on the FIFO fails its test instead of holding up the suite.
#pragma once

#include <functional>
#include <string>

#include "platform/com/ComTypes.h"

namespace ltv::test {

struct GuardedOutcome {
  HRESULT hr = S_OK;
  std::u16string text;  // the description of the error object the call left, if any
  bool waited = false;  // the call was still waiting after the time allowed
};

// Makes the FIFO `path` (mkfifo) and runs `call` on a thread of its own. A call still running
// after `seconds` fails the test and is let go by opening and closing the FIFO's other end
// until it returns.
GuardedOutcome CallWithFifo(const std::string& path, const std::function<HRESULT()>& call,
                            int seconds = 10);

}  // namespace ltv::test
