// ServiceConstants: the member names of a service definition's "manifest.json".
#pragma once

namespace ltv::platform::ServiceConstants {

// Holds the member names of the JSON manifest as UTF-16 literals. The texts are part of the file
// format and JSON names are case-sensitive, so altering one, even in case, stops it matching
// manifests written with the present name; renaming a constant affects only the code that uses it.
inline constexpr const char16_t* c_json_man_Databases = u"databases";
inline constexpr const char16_t* c_json_man_Resources = u"resources";
inline constexpr const char16_t* c_json_man_ByReference = u"byReference";
inline constexpr const char16_t* c_json_man_OnServerWorkspaceFactoryProgID =
    u"onServerWorkspaceFactoryProgID";
inline constexpr const char16_t* c_json_man_OnServerConnectionString = u"onServerConnectionString";
inline constexpr const char16_t* c_json_man_OnPremiseConnectionString =
    u"onPremiseConnectionString";
inline constexpr const char16_t* c_json_man_OnServerName = u"onServerName";
inline constexpr const char16_t* c_json_man_OnPremisePath = u"onPremisePath";
inline constexpr const char16_t* c_json_man_Datasets = u"datasets";
inline constexpr const char16_t* c_json_man_ClientName = u"clientName";
inline constexpr const char16_t* c_json_man_ServerPath = u"serverPath";

}  // namespace ltv::platform::ServiceConstants
