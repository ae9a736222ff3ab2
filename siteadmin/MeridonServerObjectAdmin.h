// MeridonServerObjectAdmin: the administration object of a connection to a Meridon site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "siteadmin/MeridonRestAdminContext.h"

namespace ltv {

// Administers a site over its REST admin interface through the connection's request object.
// Binding and the server check are in its own source file, the operations in one file per
// family; the reserved slots answer E_NOTIMPL and say that a site does not offer them.
class MeridonServerObjectAdmin final
    : public ComObject<MeridonServerObjectAdmin, IRESTServerObjectAdminImpl2,
                       IMeridonServerObjectAdmin, SiteAdminSlots> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectAdmin;

  // explicit keeps an IUnknown pointer from turning into an administration object unasked. The
  // context starts with its 600-second time-out and no connection, so BindConnection has to come
  // before an operation that sends.
  explicit MeridonServerObjectAdmin(IUnknown* outer = nullptr) : ComObject(outer) {}

  // The definition passes a written-out list of identifiers to AdminSupportsErrorInfo. The list is
  // not derived from the base classes, so a change of interfaces has to be considered there too.
  bool SupportsErrorInfo(REFIID iid) override;
  // Hands out a reference that lasts as long as this object. Being const, it allows SendPlain and
  // SiteVersionBelow, but not SendForAnswer, which changes the kept answers, nor
  // SendCheckedRequest.
  const MeridonRestAdminContext& Context() const { return m_context; }

  // IRESTServerObjectAdminImpl2
  HRESULT BindConnection(IUnknown* connection) override;
  // Returns S_OK whatever the context does, unlike BindConnection, which passes the context's
  // result on.
  HRESULT ForgetConnection() override;

  // The server check, with binding (siteadmin/MeridonServerObjectAdmin.cpp).
  HRESULT GetServerVersion(double* outVersion) override;

  // The operations of IRESTServerObjectAdmin, IMeridonServerObjectAdmin and IServerObjectAdmin
  // to IServerObjectAdmin6, declared once here and defined by family, one source file each.
  // Services: siteadmin/MeridonAdminServices.cpp
  HRESULT CreateConfiguration(IServerObjectConfiguration**) override;
  // A single pointer takes an object in; the double pointer of CreateConfiguration hands one out,
  // and by the COM rule the caller releases it. The order of the declarations here does not fix
  // the vtable, whose slots come from the interfaces, so moving a line does not affect clients.
  HRESULT AddConfiguration(IServerObjectConfiguration*) override;
  HRESULT GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) override;
  HRESULT UpdateConfiguration(IServerObjectConfiguration*) override;
  HRESULT DeleteConfiguration(BSTR, BSTR) override;
  // All three parameters have one type, so the compiler cannot notice swapped arguments; the same
  // holds for other methods here that take several texts.
  HRESULT RenameService(BSTR, BSTR, BSTR) override;
  // Two texts come back; by the COM rule the caller frees each with SysFreeString.
  HRESULT GetImageServicePath(BSTR, BSTR*, BSTR*) override;
  // Manifests: siteadmin/MeridonAdminManifests.cpp
  HRESULT GetServiceManifest(BSTR, BSTR, ISVCManifest**) override;
  HRESULT GetServiceManifestJson(BSTR, BSTR, IJsonObject**) override;
  HRESULT GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) override;

  // Folders: siteadmin/MeridonAdminFolders.cpp
  HRESULT CreateFolder(BSTR) override;
  HRESULT DeleteFolder(BSTR) override;
  HRESULT RenameFolder(BSTR, BSTR) override;
  HRESULT GetFolders(BSTR, IEnumBSTR**) override;
  HRESULT GetFolderInfo(BSTR, IPropertySet**) override;
  HRESULT UpdateFolderInfo(BSTR, IPropertySet*) override;
  HRESULT RegisterFolders(BSTR, BSTR, IEnumBSTR*) override;

  // Types: siteadmin/MeridonAdminTypes.cpp
  HRESULT GetServerObjectTypes(IEnumServerObjectType**) override;
  HRESULT GetExtensionTypes(BSTR, IEnumServerObjectExtensionType**) override;
  HRESULT GetCustomExtensionTypes(IEnumServerObjectExtensionType**) override;

  // RunState: siteadmin/MeridonAdminRunState.cpp
  HRESULT StartConfiguration(BSTR, BSTR) override;
  HRESULT StopConfiguration(BSTR, BSTR) override;
  HRESULT StartCluster(BSTR) override;
  HRESULT StopCluster(BSTR) override;
  HRESULT StartMachine(BSTR) override;
  HRESULT StopMachine(BSTR) override;
  // VARIANT_TRUE is -1, not 1, so a caller tests the value against VARIANT_FALSE rather than
  // comparing it with 1 or TRUE.
  HRESULT GetMachineStatus(BSTR, VARIANT_BOOL*) override;

  // Listing: siteadmin/MeridonAdminListing.cpp
  HRESULT GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) override;
  HRESULT GetConfigurations(IEnumServerObjectConfiguration**) override;
  HRESULT GetFolderConfigurations(BSTR, IEnumServerObjectConfiguration**) override;
  HRESULT GetConfigurationStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) override;
  HRESULT GetServiceStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) override;
  HRESULT ServiceExists(BSTR, BSTR, VARIANT_BOOL*) override;
  // Has two out-values besides the HRESULT, a flag and a text, and by the COM rule the text is the
  // caller's to free.
  HRESULT CanCreateService(BSTR, BSTR, IServerObjectConfiguration*, IJsonObject*, VARIANT_BOOL*,
                           BSTR*) override;

  // Statistics: siteadmin/MeridonAdminStatistics.cpp
  HRESULT GetServiceStatistics(BSTR, BSTR, IMeridonServiceStatistics**) override;
  HRESULT GetIndexingStatus(BSTR, BSTR, IMeridonIndexingStatus**) override;
  HRESULT GetRegisteredFolders(BSTR, BSTR, IEnumBSTR**) override;
  HRESULT ClearRestCache() override;
  HRESULT ClearServiceRestCache(BSTR, BSTR) override;

  // Clusters: siteadmin/MeridonAdminClusters.cpp
  HRESULT GetClusters(IEnumMeridonCluster**) override;
  HRESULT GetCluster(BSTR, IMeridonCluster**) override;
  HRESULT EditClusterProtocol(BSTR, IMeridonClusterProtocol*) override;
  HRESULT CreateCluster(IMeridonCluster**) override;
  HRESULT AddCluster(IMeridonCluster*) override;
  HRESULT DeleteCluster(BSTR) override;
  HRESULT AddClusterMachines(IMeridonCluster*) override;
  HRESULT AddMachinesToCluster(BSTR, IEnumBSTR*) override;
  HRESULT RemoveMachinesFromCluster(BSTR, IEnumBSTR*) override;

  // Machines: siteadmin/MeridonAdminMachines.cpp
  HRESULT CreateMachine(IServerMachine**) override;
  HRESULT AddMachine(IServerMachine*) override;
  HRESULT GetMachines(IEnumServerMachine**) override;
  HRESULT DeleteMachine(BSTR) override;
  HRESULT GetMachine(BSTR, IServerMachine**) override;
  HRESULT UpdateMachine(IServerMachine*) override;
  HRESULT GetAvailableMachines(IEnumBSTR**) override;

  // Directories: siteadmin/MeridonAdminDirectories.cpp
  HRESULT CreateServerDirectory(IServerDirectory**) override;
  HRESULT AddServerDirectory(IServerDirectory*) override;
  HRESULT UpdateServerDirectory(IServerDirectory*) override;
  HRESULT DeleteServerDirectory(BSTR) override;
  HRESULT GetServerDirectory(BSTR, IServerDirectory**) override;
  HRESULT GetServerDirectories(IEnumServerDirectory**) override;
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override;

  // SystemSettings: siteadmin/MeridonAdminSystemSettings.cpp
  // The site's security configuration (a POST to "security/config/" of the admin URL).
  HRESULT GetSecurityConfig(IJsonObject** outConfig) override;
  HRESULT GetSystemProperties(IPropertySet**) override;
  HRESULT UpdateSystemProperties(IPropertySet*) override;
  HRESULT GetLogSettings(IMeridonServerLogSettings**) override;
  HRESULT EditLogSettings(IMeridonServerLogSettings*) override;
  HRESULT GetConfigStore(IMeridonServerConfigStore**) override;
  HRESULT EditConfigStore(IMeridonServerConfigStore*) override;
  HRESULT GetUserPrivilege(BSTR, LONG*) override;

  // DataItems: siteadmin/MeridonAdminDataItems.cpp
  HRESULT FindDataItemsByParent(BSTR, IEnumMeridonDataSpaceItem**) override;
  // The LONG is all that sets this signature apart from FindDataItemsByParent. COM interfaces do
  // without overloads, so the variant has a name of its own.
  HRESULT FindDataItemsByParentAndType(BSTR, LONG, IEnumMeridonDataSpaceItem**) override;
  HRESULT FindDataItemsByAncestor(BSTR, IEnumMeridonDataSpaceItem**) override;
  HRESULT FindDataItemsByAncestorAndType(BSTR, LONG, IEnumMeridonDataSpaceItem**) override;
  HRESULT FindDataItemById(BSTR, IMeridonDataSpaceItem**) override;
  HRESULT GetDataItem(BSTR, IMeridonDataSpaceItem**) override;
  HRESULT GetDataItemWithOptions(BSTR, IPropertySet*, IMeridonDataSpaceItem**) override;
  HRESULT RegisterDataItem(IMeridonDataSpaceItem*) override;
  HRESULT UnregisterDataItem(BSTR) override;
  HRESULT EditDataItem(BSTR, IMeridonDataSpaceItem*) override;
  HRESULT ComputeTotalRefCount(BSTR, LONG*) override;
  HRESULT ValidateDataItem(IMeridonDataSpaceItem*, VARIANT_BOOL*, BSTR*) override;
  HRESULT ValidateAllDataItems(VARIANT_BOOL*, BSTR*) override;
  HRESULT GetDataStoreConfiguration(IMeridonDataStoreConfiguration**) override;
  HRESULT UpdateDataStoreConfiguration(IMeridonDataStoreConfiguration*) override;

  // ItemInfo: siteadmin/MeridonAdminItemInfo.cpp
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override;
  HRESULT GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) override;

  // Uploads: siteadmin/MeridonAdminUploads.cpp
  HRESULT UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) override;
  // The third text is unnamed in the definition and not read, as in UpdateServiceItemInfo. The
  // property set must also offer IPersistStreamInit, because it is the object's own saved form
  // that is uploaded.
  HRESULT UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) override;

  // Reserved slots of IServerObjectAdmin6 (the earlier ones come from SiteAdminSlots); like those,
  // E_NOTIMPL saying that a site does not offer them.
  HRESULT ReservedSlot49(IUnknown*) override {
    // Answers the same whether or not a connection is bound: the argument is not read and the
    // context is not touched. The slot name is passed as text, so renaming the method means
    // changing the text as well.
    return ReportUnavailableOperation(E_NOTIMPL, u"ReservedSlot49", IID_IServerObjectAdmin6, false);
  }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override {
    return ReportUnavailableOperation(E_NOTIMPL, u"ReservedSlot50", IID_IServerObjectAdmin6, false);
  }

 private:
  // Private, so that outside code cannot delete the object or put one on the stack; a COM object's
  // life ends through its reference count. The base destructor is virtual, as override requires,
  // so deletion through the base runs this one.
  ~MeridonServerObjectAdmin() override = default;

  // Held by value, so the binding, the site version and the kept answers belong to this one object
  // and go with it. Two administration objects for the same site do not share what they have read.
  MeridonRestAdminContext m_context;
};

}  // namespace ltv
