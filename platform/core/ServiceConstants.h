// ServiceConstants: property names of the client utility library that services share.
#pragma once

namespace ltv::platform::ServiceConstants {

// The largest number of records one query of a feature service returns (a 32-bit integer).
inline constexpr const char16_t* c_maxRecordCount = u"maxRecordCount";
// Whether editors may change geometries of a feature service (the text "true" or "false").
inline constexpr const char16_t* c_fs_allowGeometryUpdates = u"allowGeometryUpdates";

}  // namespace ltv::platform::ServiceConstants
