// ServiceUtilities: the service of a manifest, whether it is cached or built from a tile
// package, and the folders the service-definition files use.
#include "servicedef/ManifestServiceQueries.h"

#include <string_view>

#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/core/FileSystemPath.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/core/ServiceConstants.h"
#include "platform/resources/Resources.h"

namespace ltv::ServiceUtilities {

HRESULT GetSVCConfigurationFromManifest(ISVCManifest* manifest,
                                        ISVCConfiguration** outConfiguration) {
  // The out-pointer is checked and cleared before the manifest is looked at, so an E_INVALIDARG
  // return also leaves NULL in it.
  RETURN_IF_NULL_ARG(outConfiguration);
  *outConfiguration = nullptr;
  RETURN_HR_IF(E_INVALIDARG, !manifest);
  ComPtr<ISVCConfigurations> configurations;
  // A list that cannot be read counts as no configuration, so callers must test the pointer as
  // well as the result.
  if (FAILED(manifest->get_Configurations(configurations.Put())) || !configurations) return S_OK;
  LONG count = 0;
  if (FAILED(configurations->Count(&count))) return S_OK;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCConfiguration> configuration;
    // Takes the first element that can be fetched: with a NULL at index 0, the one at index 1 is
    // returned. Detach passes the reference to the caller, who must release it.
    if (SUCCEEDED(configurations->Element(i, configuration.Put())) && configuration) {
      *outConfiguration = configuration.Detach();
      return S_OK;
    }
  }
  return S_OK;
}

// Only text is folded, and only A to Z, so end must be given in lower case: "MAP.TPK" matches
// ".tpk", but nothing matches ".TPK".
static bool EndsWithNoCase(std::u16string_view text, std::u16string_view end) {
  // Without this check the unsigned subtraction below would wrap around and substr would throw.
  if (text.size() < end.size()) return false;
  const std::u16string_view tail = text.substr(text.size() - end.size());
  for (std::size_t i = 0; i < end.size(); ++i) {
    char16_t c = tail[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != end[i]) return false;
  }
  return true;
}

bool IsTPKBasedService(ISVCManifest* manifest) {
  ComPtr<ISVCResources> resources;
  if (!manifest || FAILED(manifest->get_Resources(resources.Put())) || !resources) return false;
  LONG count = 0;
  if (FAILED(resources->Count(&count))) return false;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCResource> resource;
    if (FAILED(resources->Element(i, resource.Put())) || !resource) continue;
    Bstr path;
    // A resource without the ISVCServerItem interface leaves the path empty and so cannot match.
    if (const auto item = resource.TryAs<ISVCServerItem>()) item->get_OnPremisePath(path.Put());
    // Both endings are needed: the last four characters of "a.tpkx" are "tpkx", which is not
    // ".tpk".
    if (EndsWithNoCase(path.View(), u".tpk") || EndsWithNoCase(path.View(), u".tpkx")) return true;
  }
  return false;
}

// Whether the manifest's service has type `typeName` and a cached definition.
static bool IsCachedService(ISVCManifest* manifest, const char16_t* typeName) {
  ComPtr<ISVCConfiguration> configuration;
  if (FAILED(GetSVCConfigurationFromManifest(manifest, configuration.Put())) || !configuration) {
    return false;
  }
  Bstr type;
  configuration->get_TypeName(type.Put());
  // The type is compared before the definition is fetched; an unread type name counts as empty
  // text.
  if (platform::WideCompareNoCase(type.Get() ? type.Get() : u"", typeName) != 0) return false;
  ComPtr<ISVCConfigurationDefinition> definition;
  ComPtr<IPropertySet> properties;
  // The order of the tests matters: each pointer is checked before the next call uses it.
  if (FAILED(configuration->get_Definition(definition.Put())) || !definition ||
      FAILED(definition->get_ConfigurationProperties(properties.Put())) || !properties) {
    return false;
  }
  Variant value;
  if (FAILED(properties->GetProperty(InlineBstr(platform::ServiceConstants::c_isCached).Get(),
                                     value.Put()))) {
    return false;
  }
  // The property may be held as a flag or as text. Other variant types, such as an integer 1, and
  // other texts, such as "1", count as not cached.
  if (value.vt == VT_BOOL) return value.boolVal != VARIANT_FALSE;
  return value.vt == VT_BSTR && value.bstrVal &&
         platform::WideCompareNoCase(value.bstrVal, u"true") == 0;
}

bool IsCachedMapService(ISVCManifest* manifest) { return IsCachedService(manifest, u"MapServer"); }

bool IsCachedImageService(ISVCManifest* manifest) {
  return IsCachedService(manifest, u"ImageServer");
}

// The caller owns the returned string and must free it; on failure the out-pointer stays NULL,
// because it is set only after the folder exists.
HRESULT CreateTempFolder(BSTR* outPath) try {
  RETURN_IF_NULL_ARG(outPath);
  *outPath = nullptr;
  platform::String path;
  RETURN_IF_FAILED(platform::LTVClientUtils::GenerateTempFolder(path));
  *outPath = Bstr(std::u16string_view(path)).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The output is emptied first, so a false return never leaves an earlier folder in it.
bool GetTilingSchemesFolder(platform::String& outFolder) {
  outFolder = platform::String();
  platform::String install;
  if (!QUORSxS::GetCurrentInstallDir(install) || install.empty()) return false;
  platform::FileSystemPath path(install.c_str());
  path.AppendFile(u"TilingSchemes");
  outFolder = path.Get();
  return true;
}

}  // namespace ltv::ServiceUtilities
