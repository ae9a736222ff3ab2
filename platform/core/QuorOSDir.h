// QuorOSDir: the folders of the operating system the library works in.
#pragma once

#include "platform/core/String.h"

namespace ltv::platform {

// The temporary folder of the current user.
class LTV_PLATFORM_API QuorOSDir {
 public:
  static constexpr std::size_t kMaxPathLength = 260;

  // The user's private temporary folder, ending in '/': "ltvclient-<uid>" under $TMPDIR (or
  // /tmp), created with mode 0700 on first use. Fixed file names inside it cannot be taken over
  // by other users. E_ACCESSDENIED when the folder exists but is not a folder owned by the user
  // and closed to others; E_FAIL when it cannot be made or its path is longer than
  // kMaxPathLength.
  static HRESULT GetTempPathW(String& outPath);
};

}  // namespace ltv::platform
