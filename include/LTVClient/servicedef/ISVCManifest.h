// ISVCManifest: the root of a service definition.
#pragma once

#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCFiles.h"
#include "LTVClient/servicedef/ISVCFolders.h"
#include "LTVClient/servicedef/ISVCInitialCache.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/SVCEnums.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

struct IItemInfo;

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCManifest = {
    0x58A48931, 0x5E41, 0x439A, {0xA6, 0x9F, 0x06, 0x50, 0x33, 0xD7, 0x11, 0xB3}};
struct ISVCManifest : IUnknown {
  virtual HRESULT get_Databases(ISVCDatabases** outDatabases) = 0;                 // slot 3
  virtual HRESULT put_Databases(ISVCDatabases* databases) = 0;                     // slot 4
  virtual HRESULT get_Resources(ISVCResources** outResources) = 0;                 // slot 5
  virtual HRESULT put_Resources(ISVCResources* resources) = 0;                     // slot 6
  virtual HRESULT get_Configurations(ISVCConfigurations** outConfigurations) = 0;  // slot 7
  virtual HRESULT put_Configurations(ISVCConfigurations* configurations) = 0;      // slot 8
  virtual HRESULT get_CacheSchema(IUnknown** outCacheSchema) = 0;                  // slot 9
  virtual HRESULT put_CacheSchema(IUnknown* cacheSchema) = 0;                      // slot 10
  virtual HRESULT get_ItemInfo(IItemInfo** outItemInfo) = 0;                       // slot 11
  virtual HRESULT put_ItemInfo(IItemInfo* itemInfo) = 0;                           // slot 12
  virtual HRESULT get_Metadata(IPropertySet** outMetadata) = 0;                    // slot 13
  virtual HRESULT put_Metadata(IPropertySet* metadata) = 0;                        // slot 14
  virtual HRESULT get_StagingSettings(IPropertySet** outStagingSettings) = 0;      // slot 15
  virtual HRESULT put_StagingSettings(IPropertySet* stagingSettings) = 0;          // slot 16
  virtual HRESULT get_ByReference(VARIANT_BOOL* outByReference) = 0;               // slot 17
  virtual HRESULT put_ByReference(VARIANT_BOOL byReference) = 0;                   // slot 18
  // A quorServiceDefinitionType.
  virtual HRESULT get_Type(LONG* outType) = 0;  // slot 19
  virtual HRESULT put_Type(LONG type) = 0;      // slot 20
  // A quorSDState; the manifest never changes it itself.
  virtual HRESULT get_State(LONG* outState) = 0;  // slot 21
  virtual HRESULT put_State(LONG state) = 0;      // slot 22
  // A quorSVCServerType.
  virtual HRESULT get_ServerType(LONG* outServerType) = 0;                              // slot 23
  virtual HRESULT put_ServerType(LONG serverType) = 0;                                  // slot 24
  virtual HRESULT get_DataFolder(BSTR* outDataFolder) = 0;                              // slot 25
  virtual HRESULT put_DataFolder(BSTR dataFolder) = 0;                                  // slot 26
  virtual HRESULT get_KeepExistingData(VARIANT_BOOL* outKeepExistingData) = 0;          // slot 27
  virtual HRESULT put_KeepExistingData(VARIANT_BOOL keepExistingData) = 0;              // slot 28
  virtual HRESULT get_KeepExistingMapCache(VARIANT_BOOL* outKeepExistingMapCache) = 0;  // slot 29
  virtual HRESULT put_KeepExistingMapCache(VARIANT_BOOL keepExistingMapCache) = 0;      // slot 30
  virtual HRESULT get_InitCacheLevels(ISVCInitialCache** outInitCacheLevels) = 0;       // slot 31
  virtual HRESULT put_InitCacheLevels(ISVCInitialCache* initCacheLevels) = 0;           // slot 32
  virtual HRESULT get_ClientHostName(BSTR* outClientHostName) = 0;                      // slot 33
  virtual HRESULT put_ClientHostName(BSTR clientHostName) = 0;                          // slot 34
  virtual HRESULT get_Folders(ISVCFolders** outFolders) = 0;                            // slot 35
  virtual HRESULT put_Folders(ISVCFolders* folders) = 0;                                // slot 36
  virtual HRESULT get_Files(ISVCFiles** outFiles) = 0;                                  // slot 37
  virtual HRESULT put_Files(ISVCFiles* files) = 0;                                      // slot 38
};
template <>
constexpr const IID& IidOf<ISVCManifest>() {
  return IID_ISVCManifest;
}
