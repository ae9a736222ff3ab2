// Localized resources of a module (string table, dialog templates) and the side-by-side
// installation record.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

#include <string_view>

// Resource text format, one entry a line ('#' starts a comment line):
//   STRING <id> "<text>"          with \" \\ \n \t escapes; UTF-8
//   DIALOG <id> ... END           a dialog template (read by the dialog host): the lines from
//                                 DIALOG to the first line that is just END, kept verbatim
// A module's own resources are given to it by the module itself; a satellite file
// "<module dir>/<language>/<module file name>.res" may replace them (see LoadLocalizedRes).

extern "C" {

// Copies string `id` of the module's resources into the buffer (terminated, cut to fit) and
// returns its length; 0 when there is no such string. A bufferMax of 0 stores a pointer to the
// read-only text into *buffer and returns its length.
LTV_PLATFORM_API INT LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, INT bufferMax);

}  // extern "C"

namespace ltv::platform {

// Gives the module its own resources from resource text (see the format above). Called once,
// when the module is loaded. Returns false when the text does not parse.
LTV_PLATFORM_API bool SetModuleResources(HMODULE module, std::string_view resourceText);
// The raw text of dialog template `id`, or an empty view.
LTV_PLATFORM_API std::string_view FindDialogTemplate(HINSTANCE module, UINT id);

}  // namespace ltv::platform

namespace QUORLocale {
// A satellite resource module for the user's language ($LTV_LANGUAGE, else the language part
// of $LC_ALL, $LC_MESSAGES or $LANG), or NULL when there is none. Free it with FreeLibrary.
LTV_PLATFORM_API HINSTANCE LoadLocalizedRes(HMODULE module);
// The primary language id of the user interface language (9 English, 4 Chinese, ...).
LTV_PLATFORM_API WORD GetLangID();
}  // namespace QUORLocale

namespace QUORSxS {
// The current side-by-side installation. Its first two fields form the installation's key
// segment; they come from $LTV_SXS_INSTALLATION ("first;second;third"), empty when unset.
struct Installation {
  ltv::platform::String first;
  ltv::platform::String second;
  ltv::platform::String third;
};
LTV_PLATFORM_API bool GetCurrentInstallation(Installation& outInstallation);
// The current installation's folder, from $LTV_INSTALL_DIR; false (and an empty text) when it
// is unset or empty.
LTV_PLATFORM_API bool GetCurrentInstallDir(ltv::platform::String& outFolder);
}  // namespace QUORSxS
