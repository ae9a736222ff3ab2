// LocalMachine: whether a URL's host is the machine this process runs on.
#pragma once

#include <string_view>

namespace ltv::detail {

// True when the host of `url` ("scheme://[user@]host[:port]/...") is a loopback address
// (127.0.0.0/8, ::1, "localhost") or exactly this machine's host name, in any letter case.
bool IsThisMachineUrl(std::u16string_view url);

}  // namespace ltv::detail
