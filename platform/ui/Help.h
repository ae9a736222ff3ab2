// Context help of dialogs. There is no help viewer: requests are accepted and nothing opens.
#pragma once

#include "platform/com/ComTypes.h"

inline constexpr UINT HELP_CONTEXTMENU = 0x000A;

namespace QUORLocale {
// Opens `helpFile` for `window` with `command` and its `data` (for HELP_CONTEXTMENU an array of
// (control id, help context) pairs ended by (0, 0)). Answers FALSE: no help is shown.
LTV_PLATFORM_API BOOL QUOR_WinHelp(HWND window, const char16_t* helpFile, UINT command,
                                   UINT_PTR data);
}  // namespace QUORLocale
