// ServiceDefinitionIO: reading an unpacked service-definition folder into a manifest.
#include "servicedef/ServiceDefinitionIO.h"

#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/data/IItemInfo.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ManifestServiceQueries.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

// Rebuilds a manifest from the files of a folder. The manifest XML and the service configuration
// are required, while the tiling scheme, item information and initial cache settings are added
// when their files exist. Each file goes through the same lookup, then its reader, and the result
// is put on the manifest. The caller's pointer is set at the very end, so a failure on the way
// leaves it null.
HRESULT ServiceDefinitionIO::ReadFolder(BSTR folder, ISVCManifest** outManifest) try {
  RETURN_IF_NULL_ARG(outManifest);
  *outManifest = nullptr;
  const std::u16string source(Bstr(folder).View());
  if (!detail::IsFolder(source)) return Fail(E_INVALIDARG, sdtext::kInvalidInputFolder);
  // Every file is looked up without regard to letter case; a link met on the way is refused.
  const auto find = [&](const char16_t* name, std::u16string& outPath) {
    // S_OK means found, another success code means absent, and a failure stops the read. Callers
    // therefore test for failure first and for S_OK second.
    const HRESULT hr = detail::FindDefinitionFile(source, name, outPath);
    return hr == E_ACCESSDENIED ? Fail(hr, sdtext::kLinkInFolder) : hr;
  };
  std::u16string path;
  HRESULT found = find(detail::kManifestXml, path);
  RETURN_IF_FAILED(found);
  if (found != S_OK) return Fail(E_FAIL, sdtext::kNoManifestXml);
  ComPtr<IUnknown> object;
  RETURN_IF_FAILED(ReadXmlFile(path, object.Put()));
  const auto manifest = object.TryAs<ISVCManifest>();
  if (!manifest) return Fail(E_INVALIDARG, sdtext::kNotAManifest);

  ComPtr<ISVCConfigurations> configurations;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCConfigurations, configurations.Put()));
  // The collection is attached while still empty and filled below through the same pointer. This
  // relies on the manifest holding that very object.
  RETURN_IF_FAILED(manifest->put_Configurations(configurations.Get()));
  found = find(detail::kServiceConfigurationJson, path);
  RETURN_IF_FAILED(found);
  if (found != S_OK) return Fail(E_FAIL, sdtext::kNoServiceConfiguration);
  ComPtr<ISVCConfiguration> configuration;
  RETURN_IF_FAILED(ReadServiceConfigurationFile(path, configuration.Put()));
  RETURN_IF_FAILED(configurations->Add(configuration.Get()));

  found = find(detail::kTilingServiceXml, path);
  RETURN_IF_FAILED(found);
  // A folder without a tiling scheme is valid; the manifest then keeps whatever its XML gave it.
  if (found == S_OK) {
    ComPtr<IUnknown> cacheSchema;
    RETURN_IF_FAILED(ReadXmlFile(path, cacheSchema.Put()));
    RETURN_IF_FAILED(manifest->put_CacheSchema(cacheSchema.Get()));
  }

  found = find(detail::kItemInfoXml, path);
  RETURN_IF_FAILED(found);
  if (found == S_OK) {
    ComPtr<IItemInfoIO> itemInfo;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_ItemInfo, itemInfo.Put()));
    RETURN_IF_FAILED(itemInfo->LoadFromFile(Bstr(path).Get()));
    // The lookup reuses `path`, so the item information has to be loaded before this line. A
    // thumbnail is looked for just when item information exists.
    found = find(detail::kThumbnailPng, path);
    RETURN_IF_FAILED(found);
    if (found == S_OK) RETURN_IF_FAILED(itemInfo->LoadThumbnail(Bstr(path).Get()));
    RETURN_IF_FAILED(manifest->put_ItemInfo(itemInfo.TryAs<IItemInfo>().Get()));
  }

  found = find(detail::kInitialCacheSettingsJson, path);
  RETURN_IF_FAILED(found);
  if (found == S_OK) {
    // Asked after the configuration and cache schema have been put on the manifest, so the queries
    // see the assembled service.
    const bool cached = ServiceUtilities::IsCachedMapService(manifest.Get()) ||
                        ServiceUtilities::IsCachedImageService(manifest.Get());
    ComPtr<ISVCInitialCache> settings;
    const HRESULT read = ReadInitialCacheSettingsFile(Bstr(path).Get(), settings.Put());
    if (FAILED(read)) {
      // Unreadable settings are an error for a cached map or image service. For other services
      // they have no such weight, so a new settings object takes their place and the read goes on.
      if (cached) return read;
      RETURN_IF_FAILED(BqCreateInstance(CLSID_SVCInitialCache, settings.Put()));
    }
    RETURN_IF_FAILED(manifest->put_InitCacheLevels(settings.Get()));
  }
  return manifest.CopyTo(outManifest);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
