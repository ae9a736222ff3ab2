// The file names of a service-definition folder and the path rules its readers and writers share.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace ltv::detail {

inline constexpr const char16_t* kManifestXml = u"manifest.xml";
inline constexpr const char16_t* kServiceConfigurationJson = u"serviceconfiguration.json";
inline constexpr const char16_t* kTilingServiceXml = u"tilingservice.xml";
inline constexpr const char16_t* kMetadataXml = u"metadata.xml";
inline constexpr const char16_t* kInitialCacheSettingsJson = u"initialcachesettings.json";
inline constexpr const char16_t* kManifestJson = u"manifest.json";
inline constexpr const char16_t* kItemInfoXml = u"quorinfo/iteminfo.xml";
inline constexpr const char16_t* kThumbnailPng = u"quorinfo/thumbnail/thumbnail.png";
inline constexpr const char16_t* kItemMetadataXml = u"quorinfo/metadata/metadata.xml";

// `folder` and `name` joined with one '/'.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// True when `path` is not empty and names an existing folder (a link to one counts).
bool IsFolder(const std::u16string& path);
// Looks `relativeName` ('/' or '\\' between parts) up below `folder`, each part without regard
// to letter case: S_OK and the file's path for a regular file, S_FALSE when there is none, and
// E_ACCESSDENIED when a part found is a symbolic link (a folder may come from elsewhere, so
// nothing inside it is followed).
HRESULT FindDefinitionFile(const std::u16string& folder, std::u16string_view relativeName,
                           std::u16string& outPath);

}  // namespace ltv::detail

struct IJsonObject;
struct IXmlSerializer;

namespace ltv::detail {

// Which classes a read of an XML file may create.
enum class XmlFileTypes {
  // The service-definition model's classes alone (a document read from a server).
  ModelOnly,
  // Those, and for any other type name an element kept and written back unchanged (the files of
  // folders, drafts and packages).
  KeepOthers,
};
// Reads the object of the XML document at `path` with `serializer` (NULL: a new one), every
// dataset of it sharing one dataset-type converter. E_POINTER for a NULL out-value (set to NULL
// first); the failure of the load or of the read.
HRESULT ReadXmlFile(IXmlSerializer* serializer, XmlFileTypes types, const std::u16string& path,
                    IUnknown** outObject);

// Writes `root` as the JSON file `path` (created or replaced); the stream's or writer's failure.
HRESULT WriteJsonFile(IJsonObject* root, const std::u16string& path);
// Reads the JSON file `path` into a new object.
HRESULT ReadJsonFile(const std::u16string& path, IJsonObject** outRoot);
// Takes clear passwords out of every text of `json` (members and array elements, at any depth)
// that is a "KEY=value;..." connection string with a PASSWORD or PWD pair: the pairs holding
// credentials are removed. Encrypted passwords alone are left as they are.
HRESULT RemoveClearPasswords(IJsonObject* json);
// `text` without its credential pairs when it holds a clear PASSWORD or PWD pair, else as it is.
std::u16string WithoutClearPassword(std::u16string_view text);

}  // namespace ltv::detail
