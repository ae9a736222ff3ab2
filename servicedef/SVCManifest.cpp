// SVCManifest: its lists, the complete and split XML forms, and the deep copy.
#include "servicedef/SVCManifest.h"

namespace ltv {

// Holds the root of a service definition and carries it to XML, back again, and into a deep copy.
// The constructor creates the configurations, databases, resources and staging settings; folders,
// files, cache schema, item information, metadata and initial cache levels stay NULL until a
// setter, Deserialize or CopyInto fills them. Serialize writes the common part first and ends
// there for a split manifest, while Deserialize asks for the elements of both forms.
SVCManifest::SVCManifest(IUnknown* outer)
    : ComObject(outer),
      m_configurations(detail::CreateMember<ISVCConfigurations>(CLSID_SVCConfigurations)),
      m_databases(detail::CreateMember<ISVCDatabases>(CLSID_SVCDatabases)),
      m_resources(detail::CreateMember<ISVCResources>(CLSID_SVCResources)),
      m_stagingSettings(detail::CreateMember<IPropertySet>(CLSID_PropertySet)) {}

// The item information is only declared, never called: it is handed through as the pointer
// that a query for its IID gave.
HRESULT SVCManifest::get_ItemInfo(IItemInfo** outValue) {
  RETURN_IF_NULL_ARG(outValue);
  // The caller gets a reference of its own and must release it. Without item information the
  // result is NULL with S_OK.
  if (m_itemInfo) m_itemInfo->AddRef();
  *outValue = reinterpret_cast<IItemInfo*>(m_itemInfo.Get());
  return S_OK;
}

// The pointer is stored without a query, so it must already be the IID_IItemInfo interface;
// get_ItemInfo casts it straight back.
HRESULT SVCManifest::put_ItemInfo(IItemInfo* value) {
  m_itemInfo = ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(value));
  return S_OK;
}

HRESULT SVCManifest::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  // Asked once up front and used only at the early return below, so the elements before that point
  // are the same in both forms.
  const bool split = out.EnvironmentFlag(u"SplitManifest");
  out.Object(u"Databases", m_databases.Get());
  out.Object(u"Resources", m_resources.Get());
  out.OptionalObject(u"Folders", m_folders.Get());
  out.OptionalObject(u"Files", m_files.Get());
  detail::WriteItemPaths(out, m_item, true);
  out.Flag(u"ByReference", m_byReference);
  out.Enum(u"Type", detail::ServiceDefinitionTypeTexts(), m_type);
  out.Enum(u"State", detail::SDStateTexts(), m_state);
  out.Enum(u"ServerType", detail::SVCServerTypeTexts(), m_serverType);
  out.Text(u"DataFolder", m_dataFolder);
  out.Object(u"StagingSettings", m_stagingSettings.Get());
  out.Flag(u"KeepExistingData", m_keepExistingData);
  out.Flag(u"KeepExistingMapCache", m_keepExistingMapCache);
  out.Text(u"ClientHostName", m_clientHostName);
  out.Text(u"OnServerName", m_item.onServerName);
  // An element added above this line goes into both forms, one added below it only into the
  // complete form.
  if (split) return S_OK;
  out.Object(u"Configurations", m_configurations.Get());
  ComPtr<IUnknown> member;
  // The cache schema is fetched as IUnknown, so this code depends on no particular schema class.
  get_CacheSchema(member.Put());
  out.OptionalObject(u"CacheSchema", member.Get());
  out.OptionalObject(u"ItemInfo", m_itemInfo.Get());
  ComPtr<IPropertySet> metadata;
  get_Metadata(metadata.Put());
  out.OptionalObject(u"Metadata", metadata.Get());
  out.OptionalObject(u"InitCacheLevels", m_initCacheLevels.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Elements are asked for by name, so the order here need not follow Serialize. Reading works on
// the live members: a failure partway returns at once and leaves those already read with their new
// values.
HRESULT SVCManifest::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Object(u"Databases", m_databases));
  RETURN_IF_FAILED(in.Object(u"Resources", m_resources));
  RETURN_IF_FAILED(in.Object(u"Folders", m_folders));
  RETURN_IF_FAILED(in.Object(u"Files", m_files));
  RETURN_IF_FAILED(in.Object(u"Configurations", m_configurations));
  RETURN_IF_FAILED(detail::ReadItemPaths(in, m_item, true));
  RETURN_IF_FAILED(in.Flag(u"ByReference", m_byReference));
  RETURN_IF_FAILED(in.Enum(u"Type", detail::ServiceDefinitionTypeTexts(), m_type));
  RETURN_IF_FAILED(in.Enum(u"State", detail::SDStateTexts(), m_state));
  RETURN_IF_FAILED(in.Enum(u"ServerType", detail::SVCServerTypeTexts(), m_serverType));
  RETURN_IF_FAILED(in.Text(u"DataFolder", m_dataFolder));
  RETURN_IF_FAILED(in.Object(u"StagingSettings", m_stagingSettings));
  RETURN_IF_FAILED(in.Object(u"CacheSchema", m_cacheSchema));
  LONG index = -1;
  // Without this element the present item information is kept.
  if (in.Find(u"ItemInfo", index) == S_OK) {
    ComPtr<IUnknown> itemInfo;
    RETURN_IF_FAILED(in.Object(u"ItemInfo", itemInfo));
    m_itemInfo.Reset();
    // The reader gives a plain IUnknown, and the query turns it into the interface pointer that
    // get_ItemInfo may cast. An object that lacks the interface leaves the member NULL, and
    // reading goes on.
    if (itemInfo) itemInfo->QueryInterface(IID_IItemInfo, m_itemInfo.PutVoid());
  }
  RETURN_IF_FAILED(in.Object(u"Metadata", m_metadata));
  RETURN_IF_FAILED(in.Flag(u"KeepExistingData", m_keepExistingData));
  RETURN_IF_FAILED(in.Flag(u"KeepExistingMapCache", m_keepExistingMapCache));
  RETURN_IF_FAILED(in.Object(u"InitCacheLevels", m_initCacheLevels));
  RETURN_IF_FAILED(in.Text(u"ClientHostName", m_clientHostName));
  RETURN_IF_FAILED(in.Text(u"OnServerName", m_item.onServerName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Plain values go first, then the lists and objects, whose copies can fail; after a failure the
// target holds a mixture and should be dropped.
HRESULT SVCManifest::CopyInto(SVCManifest& copy) const {
  copy.m_item = m_item;
  copy.m_dataFolder = m_dataFolder;
  copy.m_clientHostName = m_clientHostName;
  copy.m_type = m_type;
  copy.m_state = m_state;
  copy.m_byReference = m_byReference;
  copy.m_keepExistingData = m_keepExistingData;
  copy.m_keepExistingMapCache = m_keepExistingMapCache;
  copy.m_serverType = m_serverType;
  RETURN_IF_FAILED((detail::CopyList<ISVCDatabases, ISVCDatabase>(
      CLSID_SVCDatabases, m_databases.Get(), copy.m_databases)));
  RETURN_IF_FAILED((detail::CopyList<ISVCResources, ISVCResource>(
      CLSID_SVCResources, m_resources.Get(), copy.m_resources)));
  RETURN_IF_FAILED((detail::CopyList<ISVCConfigurations, ISVCConfiguration>(
      CLSID_SVCConfigurations, m_configurations.Get(), copy.m_configurations)));
  // The reset makes a missing list in the source a missing list in the copy, even when the target
  // already had one. The same holds for files and item information below.
  copy.m_folders.Reset();
  if (m_folders) {
    RETURN_IF_FAILED((detail::CopyList<ISVCFolders, ISVCFolder>(CLSID_SVCFolders, m_folders.Get(),
                                                                copy.m_folders)));
  }
  copy.m_files.Reset();
  if (m_files) {
    RETURN_IF_FAILED(
        (detail::CopyList<ISVCFiles, ISVCFile>(CLSID_SVCFiles, m_files.Get(), copy.m_files)));
  }
  RETURN_IF_FAILED(detail::CopyMember(m_stagingSettings, copy.m_stagingSettings));
  RETURN_IF_FAILED(detail::CopyMember(m_cacheSchema, copy.m_cacheSchema));
  copy.m_itemInfo.Reset();
  if (m_itemInfo) {
    // The IID is named because the member is typed only as IUnknown, while its pointer must be the
    // item-information interface.
    RETURN_IF_FAILED(
        detail::CopyMemberObject(m_itemInfo.Get(), IID_IItemInfo, copy.m_itemInfo.PutVoid()));
  }
  RETURN_IF_FAILED(detail::CopyMember(m_metadata, copy.m_metadata));
  return detail::CopyMember(m_initCacheLevels, copy.m_initCacheLevels);
}

}  // namespace ltv
