// FifoGuard: the call on a thread of its own, and the FIFO opened from the other end when the
// call waits on it.
#include "support/FifoGuard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"

namespace ltv::test {

GuardedOutcome CallWithFifo(const std::string& path, const std::function<HRESULT()>& call,
                            int seconds) {
  GuardedOutcome outcome;
  if (::mkfifo(path.c_str(), 0600) != 0) {
    ADD_FAILURE() << "mkfifo " << path;
    outcome.hr = E_UNEXPECTED;
    return outcome;
  }
  auto running = std::async(std::launch::async, [&call] {
    GuardedOutcome result;
    result.hr = call();
    ComPtr<IErrorInfo> info;
    Bstr description;
    if (GetErrorInfo(0, info.Put()) == S_OK && info &&
        SUCCEEDED(info->GetDescription(description.Put()))) {
      result.text = std::u16string(description.View());
    }
    return result;
  });
  const bool waited = running.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready;
  // Opening the other end lets a reader's open() return; closing it gives that reader the end.
  while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  outcome = running.get();
  outcome.waited = waited;
  EXPECT_FALSE(waited) << "the call waited on the FIFO " << path;
  ::unlink(path.c_str());
  return outcome;
}

}  // namespace ltv::test
