// IServiceDefinitionIO: moves a service definition between memory and files (unpacked folders,
// drafts, packages, "manifest.json" and initial cache settings).
#pragma once

#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "LTVClient/servicedef/ISVCManifest.h"

// Every failure that the object itself detects sets the thread's error object; the failures of
// the components it calls (files, XML, JSON) are passed on unchanged.
inline constexpr IID IID_IServiceDefinitionIO = {
    0x24DE878E, 0x7484, 0x4028, {0xA9, 0x13, 0x6D, 0x21, 0xD5, 0x54, 0x0C, 0x7F}};
struct IServiceDefinitionIO : IUnknown {
  // Writes `manifest` into the existing folder `folder`: the split "manifest.xml",
  // "serviceconfiguration.json" (its one configuration), and when the manifest has them
  // "tilingservice.xml", the item information under "quorinfo" and
  // "initialcachesettings.json". E_POINTER for a NULL manifest; E_INVALIDARG for a folder that
  // does not exist or a manifest without exactly one configuration; E_ACCESSDENIED when an
  // earlier file cannot be deleted. Files written before a failure stay.
  virtual HRESULT WriteFolder(ISVCManifest* manifest, BSTR folder) = 0;  // slot 3
  // Reads a folder that WriteFolder wrote (file names are matched without regard to letter
  // case; a link inside the folder is refused with E_ACCESSDENIED). The manifest's
  // configurations are those of "serviceconfiguration.json". E_INVALIDARG for a folder that
  // does not exist or a "manifest.xml" without a manifest, E_FAIL for a missing required file.
  virtual HRESULT ReadFolder(BSTR folder, ISVCManifest** outManifest) = 0;  // slot 4
  // Adjusts the web capabilities of the manifest's service and writes the complete manifest as
  // a draft: `path` with its extension set to ".sddraft". The draft is written beside the
  // target and renamed over it when complete, so a failed write leaves an earlier draft as it
  // was. `connectionName` may be NULL and is not used. E_INVALIDARG for a NULL manifest, E_FAIL
  // when the capabilities cannot be adjusted or the draft cannot be put in place.
  virtual HRESULT SaveDraft(ISVCManifest* manifest, BSTR path,
                            ILTVServerConnectionName* connectionName) = 0;  // slot 5
  // Reads the manifest of a draft (any extension). E_POINTER for a NULL out pointer; E_FAIL
  // when the file holds something other than a manifest; the XML components' failure else.
  virtual HRESULT ReadDraft(BSTR path, ISVCManifest** outManifest) = 0;  // slot 6
  // Unpacks the files of a service-definition package (zip or 7z) into a private temporary
  // folder, reads that folder as ReadFolder does and removes it before returning. Only the
  // definition's own regular files are unpacked, inside that folder. E_INVALIDARG for a NULL
  // or empty path, E_FAIL for a missing package; ReadFolder's failures else.
  virtual HRESULT ReadPackage(BSTR packagePath, ISVCManifest** outManifest) = 0;  // slot 7
  // Builds a new draft manifest for publishing `documentPath` as the service `serviceName` in
  // `folderName` (NULL: the root): identity, staging settings, one resource for the document,
  // one configuration with the default definition of `serviceType` (0 geocoding .. 10 scene)
  // for the target, and for a tiled target the installation's default tiling scheme. The
  // target is `connectionName` (opened to ask the server about existing services and extension
  // types) or else the server kind `serverType` (0 site, 1 hosted portal, 2 spatial data
  // server). `definitionType` 0 asks the server whether the service exists, 2 replaces it, any
  // other value makes a new service. Steps that cannot be done leave their part unset.
  // E_POINTER for a NULL out pointer; E_INVALIDARG for a NULL document path, on-premise path
  // or service name, or without a connection name, server kind and service type; E_FAIL when
  // no manifest can be made. The manifest is the caller's.
  virtual HRESULT CreateManifest(BSTR documentPath, BSTR onPremisePath, BSTR serviceName,
                                 BSTR folderName, IUnknown* connectionName, LONG serverType,
                                 LONG serviceType, IUnknown* sourceObject, VARIANT_BOOL byValue,
                                 LONG definitionType,
                                 ISVCManifest** outManifest) = 0;  // slot 8
  // Writes "manifest.json" (the databases with their datasets and the resources) into the
  // existing folder `folder`, replacing an earlier one. Connection strings are written without
  // clear passwords. E_POINTER for a NULL manifest, E_INVALIDARG for a folder that does not
  // exist.
  virtual HRESULT WriteManifestJson(ISVCManifest* manifest, BSTR folder) = 0;  // slot 9
  // Reads initial cache settings from an "initialcachesettings.json" file.
  virtual HRESULT ReadInitialCacheSettingsFile(BSTR path,
                                               ISVCInitialCache** outSettings) = 0;  // slot 10
  // Reads initial cache settings from a JSON object. E_INVALIDARG for a NULL object, E_POINTER
  // for a NULL out pointer, E_FAIL for an incomplete "extent" or a missing "lodInfos"; level
  // objects without "level" or "scale" are left out.
  virtual HRESULT ReadInitialCacheSettings(IJsonObject* settings,
                                           ISVCInitialCache** outSettings) = 0;  // slot 11
};
template <>
constexpr const IID& IidOf<IServiceDefinitionIO>() {
  return IID_IServiceDefinitionIO;
}
