// LTVClientUtils: temporary files and folders of the client utility library.
#pragma once

#include "platform/core/String.h"

namespace ltv::platform {

// New temporary files and folders, created atomically and private to the user.
class LTV_PLATFORM_API LTVClientUtils {
 public:
  // Creates a new empty file (mode 0600) in QuorOSDir::GetTempPathW whose name ends in
  // `extension` (".png", or any text without '/' or '\\') and gives its path. E_INVALIDARG for
  // an extension holding a separator; the failure of the temporary folder otherwise.
  static HRESULT GenerateTempFile(const char16_t* extension, String& outPath);
  // Creates a new empty folder (mode 0700) in the temporary folder and gives its path.
  static HRESULT GenerateTempFolder(String& outPath);
};

}  // namespace ltv::platform
