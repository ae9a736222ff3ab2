// Context help: no viewer exists, so nothing is opened.
#include "platform/ui/Help.h"

namespace QUORLocale {

BOOL QUOR_WinHelp(HWND /*window*/, const char16_t* /*helpFile*/, UINT /*command*/,
                  UINT_PTR /*data*/) {
  return FALSE;
}

}  // namespace QUORLocale
