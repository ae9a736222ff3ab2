// StringIds: the entries of the library's string table (resources/strings.res) that the code
// loads, each named once. Ids 18-32, 39, 43 and 44 are kept for the administration texts.
#pragma once

#include "platform/com/ComTypes.h"

// One row per entry: ROW(name, id), in the order of the ids.
#define LTV_STRING_TABLE(ROW)              \
  ROW(kStringAddressCredentialsMissing, 1) \
  ROW(kStringErrorCaption, 2)              \
  ROW(kStringInsecureCaption, 3)           \
  ROW(kStringCertificateQuestion, 4)       \
  ROW(kStringManagerUnreachable, 5)        \
  ROW(kStringManagerNotRegistered, 6)      \
  ROW(kStringManagerAccessDenied, 7)       \
  ROW(kStringManagerDisabled, 8)           \
  ROW(kStringManagerUnspecified, 9)        \
  ROW(kStringCredentialsMissing, 10)       \
  ROW(kStringInsecureQuestion, 11)         \
  ROW(kStringInsecureNotice, 12)           \
  ROW(kStringInsecureTokenUrl, 13)         \
  ROW(kStringInsecureDeclined, 14)         \
  ROW(kStringCancelled, 15)                \
  ROW(kStringGeocodingCategory, 17)        \
  ROW(kStringPublishUploading, 18)         \
  ROW(kStringPublishExtracting, 19)        \
  ROW(kStringPublishPublishing, 20)        \
  ROW(kStringPublishPostProcessing, 21)    \
  ROW(kStringPublishCanceling, 22)         \
  ROW(kStringPublishFailed, 23)            \
  ROW(kStringFolderCannotBeDeleted, 24)    \
  ROW(kStringRedirected, 25)               \
  ROW(kStringNoDataItemsForMachine, 26)    \
  ROW(kStringUploadTooLarge, 27)           \
  ROW(kStringUploadStarting, 28)           \
  ROW(kStringUploadSent, 29)               \
  ROW(kStringUploadCommitting, 30)         \
  ROW(kStringUploadFinished, 31)           \
  ROW(kStringCannotOverwriteFolder, 32)    \
  ROW(kStringUtilityCategory, 33)          \
  ROW(kStringRouteCategory, 34)            \
  ROW(kStringLogisticsCategory, 35)        \
  ROW(kStringAnalysisCategory, 36)         \
  ROW(kStringTrafficCategory, 37)          \
  ROW(kStringElevationCategory, 38)        \
  ROW(kStringWarningCaption, 39)           \
  ROW(kStringInvalidUrl, 40)               \
  ROW(kStringProxyOnlyForSite, 41)         \
  ROW(kStringHydroCategory, 42)            \
  ROW(kStringAdminNotBound, 43)            \
  ROW(kStringNoServerVersion, 44)

namespace ltv {

// Turns a row into a typed constant: ROW(kStringErrorCaption, 2) becomes `inline constexpr UINT
// kStringErrorCaption = 2;`. The semicolon belongs to the macro because the table puts nothing
// between its rows.
#define LTV_STRING_ID(name, id) inline constexpr UINT name = id;
// The table is expanded twice, here for the constants and below for the array, so a new row
// reaches both. The macro must be undefined in between, since its second body differs. A name used
// twice fails to compile, but an id used twice does not. The array below is packed: id 16 has no
// row, so index 14 holds 15 and index 15 holds 17, and an id cannot be computed from its index.
LTV_STRING_TABLE(LTV_STRING_ID)
#undef LTV_STRING_ID

// Every named id, in the table's order.
#define LTV_STRING_ID(name, id) name,
inline constexpr UINT kNamedStringIds[] = {LTV_STRING_TABLE(LTV_STRING_ID)};
#undef LTV_STRING_ID

}  // namespace ltv
