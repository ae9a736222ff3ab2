// The error texts of ServiceDefinitionIO, written once.
#pragma once

namespace ltv::sdtext {

// Gives the methods of ServiceDefinitionIO the wording they pass to Fail along with an HRESULT, in
// package reading and manifest building alike. The constants are inline pointers to string
// literals, so several source files can include them and a pointer stays valid for the whole run.
// A changed text changes what callers read in the error description.
inline constexpr const char16_t* kInvalidOutputFolder = u"Invalid output folder.";
inline constexpr const char16_t* kInvalidInputFolder = u"Invalid input folder.";
inline constexpr const char16_t* kDeleteManifest = u"Unable to delete existing manifest xml files.";
inline constexpr const char16_t* kDeleteServiceConfiguration =
    u"Unable to delete existing service configuration file.";
inline constexpr const char16_t* kDeleteTiling = u"Unable to delete existing tiling file.";
inline constexpr const char16_t* kDeleteMetadata = u"Unable to delete existing metadata file.";
inline constexpr const char16_t* kNoConfigurations = u"No configurations set in the manifest.";
inline constexpr const char16_t* kConfigurationCount =
    u"Invalid number of service configurations in manifest.";
// Also opens the message for an unreadable package, where UnreadablePackageText adds a space and
// the reader's own description. It therefore has to remain a complete sentence.
inline constexpr const char16_t* kNoManifestXml = u"Unable to find manifest.xml in input folder.";
inline constexpr const char16_t* kNotAManifest = u"Unable to deserialize manifest.";
inline constexpr const char16_t* kNoServiceConfiguration =
    u"Unable to find service configuration file in input folder.";
inline constexpr const char16_t* kBadServiceConfiguration =
    u"ERROR: invalid service definition. Unable to deserialize service configuration.";
inline constexpr const char16_t* kLinkInFolder =
    u"The service definition folder holds a link, which is not read.";
inline constexpr const char16_t* kNoManifest = u"No manifest was given.";
// ReadPackage uses it for a null path and for an empty one.
inline constexpr const char16_t* kNoPath = u"No path was given.";
inline constexpr const char16_t* kDraftNotWritten = u"Unable to write the draft file.";
inline constexpr const char16_t* kDraftNotAManifest = u"The draft does not hold a manifest.";
// Covers both a package file that is not there and an archive object that cannot be created.
inline constexpr const char16_t* kNoPackage = u"Unable to open the service definition package.";
inline constexpr const char16_t* kCapabilities =
    u"Unable to adjust the web capabilities of the service.";
// Spells out the argument check in CreateManifest, where -1 counts as no server kind or service
// type; the two have to change together.
inline constexpr const char16_t* kManifestArguments =
    u"A manifest needs a document path, an on-premise path and a service name, and a "
    u"connection name, a server kind or a service type.";
inline constexpr const char16_t* kNoManifestOut = u"No place for the new manifest was given.";
inline constexpr const char16_t* kManifestNotCreated = u"Unable to create the manifest.";

}  // namespace ltv::sdtext
