// SVCManifest: the root of a service definition, written as "manifest.xml".
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// The IID of the outside item-information component that a manifest carries.
inline constexpr IID IID_IItemInfo = {
    0x506A8D89, 0xC3AF, 0x4C4B, {0x8F, 0x03, 0x8F, 0x83, 0xB3, 0x6B, 0x53, 0x29}};

// The manifest: names and paths, kind and state, target server, the lists of databases,
// resources, folders, files and configurations, and the optional cache schema, item
// information, metadata, staging settings and initial cache levels. Its XML form is complete,
// or split (without configurations and what travels in files of its own) when the serializer
// environment sets "SplitManifest".
class SVCManifest final : public ComObject<SVCManifest, ISVCManifest, detail::ServerItem,
                                           detail::ModelCloneStubs, IXMLSerialize> {
 public:
  // Ties the C++ type to its COM class id for code that works from the type alone.
  static constexpr const CLSID& kClsid = CLSID_SVCManifest;
  // Pass `outer` only for aggregation; the default makes a manifest that stands alone.
  explicit SVCManifest(IUnknown* outer = nullptr);

  // Databases, resources and configurations exist in a new manifest, so a caller can add to them
  // without setting a list first.
  HRESULT get_Databases(ISVCDatabases** outValue) override {
    return detail::GetModelObject(m_databases, outValue);
  }
  HRESULT put_Databases(ISVCDatabases* value) override {
    return detail::PutModelObject(m_databases, value);
  }
  HRESULT get_Resources(ISVCResources** outValue) override {
    return detail::GetModelObject(m_resources, outValue);
  }
  HRESULT put_Resources(ISVCResources* value) override {
    return detail::PutModelObject(m_resources, value);
  }
  // Configurations are left out of the split XML form; whoever writes that form must store them
  // elsewhere.
  HRESULT get_Configurations(ISVCConfigurations** outValue) override {
    return detail::GetModelObject(m_configurations, outValue);
  }
  HRESULT put_Configurations(ISVCConfigurations* value) override {
    return detail::PutModelObject(m_configurations, value);
  }
  // Typed as IUnknown, so a caller has to query for the schema interface it needs. NULL in a new
  // manifest and absent from the split form.
  HRESULT get_CacheSchema(IUnknown** outValue) override {
    return detail::GetModelObject(m_cacheSchema, outValue);
  }
  HRESULT put_CacheSchema(IUnknown* value) override {
    return detail::PutModelObject(m_cacheSchema, value);
  }
  // IItemInfo is only declared here, so callers need its definition from elsewhere to call
  // anything on it.
  HRESULT get_ItemInfo(IItemInfo** outValue) override;
  // Accepts NULL, which removes the item information.
  HRESULT put_ItemInfo(IItemInfo* value) override;
  // Unlike the staging settings, metadata has no property set at the start; one must be put before
  // there is anything to fill. It is left out of the split form.
  HRESULT get_Metadata(IPropertySet** outValue) override {
    return detail::GetModelObject(m_metadata, outValue);
  }
  HRESULT put_Metadata(IPropertySet* value) override {
    return detail::PutModelObject(m_metadata, value);
  }
  // Created with the manifest and written in both XML forms.
  HRESULT get_StagingSettings(IPropertySet** outValue) override {
    return detail::GetModelObject(m_stagingSettings, outValue);
  }
  HRESULT put_StagingSettings(IPropertySet* value) override {
    return detail::PutModelObject(m_stagingSettings, value);
  }
  HRESULT get_ByReference(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_byReference, outValue);
  }
  HRESULT put_ByReference(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_byReference, value);
  }
  // A number in the interface but a text in XML: Serialize and Deserialize translate it through
  // detail::ServiceDefinitionTypeTexts(). A new value therefore needs an entry in that table as
  // well.
  HRESULT get_Type(LONG* outValue) override { return detail::GetModelValue(m_type, outValue); }
  HRESULT put_Type(LONG value) override { return detail::PutModelValue(m_type, value); }
  // Translated in XML through detail::SDStateTexts(), in the same way as the type.
  HRESULT get_State(LONG* outValue) override { return detail::GetModelValue(m_state, outValue); }
  HRESULT put_State(LONG value) override { return detail::PutModelValue(m_state, value); }
  // Has a table of its own, detail::SVCServerTypeTexts(); the numbers of type, state and server
  // type are not interchangeable.
  HRESULT get_ServerType(LONG* outValue) override {
    return detail::GetModelValue(m_serverType, outValue);
  }
  HRESULT put_ServerType(LONG value) override { return detail::PutModelValue(m_serverType, value); }
  HRESULT get_DataFolder(BSTR* outValue) override {
    return detail::GetModelText(m_dataFolder, outValue);
  }
  HRESULT put_DataFolder(BSTR value) override { return detail::PutModelText(m_dataFolder, value); }
  // Independent of KeepExistingMapCache: setting one does not change the other, and each has its
  // own XML element.
  HRESULT get_KeepExistingData(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_keepExistingData, outValue);
  }
  HRESULT put_KeepExistingData(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_keepExistingData, value);
  }
  HRESULT get_KeepExistingMapCache(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_keepExistingMapCache, outValue);
  }
  HRESULT put_KeepExistingMapCache(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_keepExistingMapCache, value);
  }
  // The whole initial-cache object, not just its levels. It is optional and appears only in the
  // complete XML form.
  HRESULT get_InitCacheLevels(ISVCInitialCache** outValue) override {
    return detail::GetModelObject(m_initCacheLevels, outValue);
  }
  HRESULT put_InitCacheLevels(ISVCInitialCache* value) override {
    return detail::PutModelObject(m_initCacheLevels, value);
  }
  HRESULT get_ClientHostName(BSTR* outValue) override {
    return detail::GetModelText(m_clientHostName, outValue);
  }
  HRESULT put_ClientHostName(BSTR value) override {
    return detail::PutModelText(m_clientHostName, value);
  }
  // Folders and files may be NULL, unlike the databases and resources of a new manifest, so check
  // before use. When present they are written in the split form too.
  HRESULT get_Folders(ISVCFolders** outValue) override {
    return detail::GetModelObject(m_folders, outValue);
  }
  HRESULT put_Folders(ISVCFolders* value) override {
    return detail::PutModelObject(m_folders, value);
  }
  HRESULT get_Files(ISVCFiles** outValue) override {
    return detail::GetModelObject(m_files, outValue);
  }
  HRESULT put_Files(ISVCFiles* value) override { return detail::PutModelObject(m_files, value); }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  // Meant for a fresh manifest; on one in use, a failed read can leave old and new values side by
  // side.
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // The target must be a different manifest: its optional lists are reset before the source's are
  // read, so copying onto itself would lose them.
  HRESULT CopyInto(SVCManifest& copy) const;

 private:
  // Callers end a manifest by releasing their references; the private destructor rules out a
  // direct delete.
  ~SVCManifest() override = default;

  Bstr m_dataFolder{u""};
  Bstr m_clientHostName{u""};
  LONG m_type = 0;
  LONG m_state = 0;
  // These three lists and the staging settings are filled by the constructor, which initializes
  // them in the order declared here.
  ComPtr<ISVCConfigurations> m_configurations;
  ComPtr<ISVCDatabases> m_databases;
  ComPtr<ISVCResources> m_resources;
  ComPtr<ISVCFolders> m_folders;
  ComPtr<ISVCFiles> m_files;
  ComPtr<IPropertySet> m_stagingSettings;
  // Held as IUnknown and copied through detail::CopyMember, whereas the item information needs its
  // IID named.
  ComPtr<IUnknown> m_cacheSchema;
  // The item information as its own interface (IID_IItemInfo), held as IUnknown.
  ComPtr<IUnknown> m_itemInfo;
  ComPtr<IPropertySet> m_metadata;
  VARIANT_BOOL m_byReference = VARIANT_FALSE;
  VARIANT_BOOL m_keepExistingData = VARIANT_FALSE;
  VARIANT_BOOL m_keepExistingMapCache = VARIANT_FALSE;
  LONG m_serverType = 0;
  ComPtr<ISVCInitialCache> m_initCacheLevels;
};

}  // namespace ltv
