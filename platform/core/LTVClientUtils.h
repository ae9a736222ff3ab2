// LTVClientUtils: temporary files and folders of the client utility library.
#pragma once

#include "platform/core/String.h"

// One namespace with the multipart part builders of platform/http/LTVClientUtils.h, so a file may
// include both.
namespace ltv::platform::LTVClientUtils {

// Creates a new empty file (mode 0600) in QuorOSDir::GetTempPathW whose name ends in
// `extension` (".png", or any text without '/' or '\\') and gives its path. E_INVALIDARG for an
// extension holding a separator; the failure of the temporary folder otherwise. The file is
// private to the user and made atomically.
LTV_PLATFORM_API HRESULT GenerateTempFile(const char16_t* extension, String& outPath);
// Creates a new empty folder (mode 0700) in the temporary folder and gives its path.
LTV_PLATFORM_API HRESULT GenerateTempFolder(String& outPath);

}  // namespace ltv::platform::LTVClientUtils
