// File: whole-file and folder operations of the core library.
#pragma once

#include "platform/core/String.h"

namespace ltv::platform {

// Folder operations that never leave the folder they were given.
class LTV_PLATFORM_API File {
 public:
  // Deletes the folder `path` with everything in it. Symbolic links inside are removed as links,
  // never followed, so nothing outside the folder is touched; a `path` that is itself a
  // symbolic link is refused. True when the folder is gone.
  static bool DeleteDirectory(const char16_t* path);
};

}  // namespace ltv::platform
