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
// Binding and the server check are here; the operations that are not built yet answer
// E_NOTIMPL, as do the reserved slots.
class MeridonServerObjectAdmin final
    : public ComObject<MeridonServerObjectAdmin, IRESTServerObjectAdminImpl2,
                       IMeridonServerObjectAdmin, SiteAdminSlots> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectAdmin;

  explicit MeridonServerObjectAdmin(IUnknown* outer = nullptr) : ComObject(outer) {}

  bool SupportsErrorInfo(REFIID iid) override;
  const MeridonRestAdminContext& Context() const { return m_context; }

  // IRESTServerObjectAdminImpl2
  HRESULT BindConnection(IUnknown* connection) override;
  HRESULT ForgetConnection() override;

  // IRESTServerObjectAdmin
  HRESULT GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) override {
    return E_NOTIMPL;
  }
  HRESULT GetServerVersion(double* outVersion) override;
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override { return E_NOTIMPL; }
  HRESULT UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) override { return E_NOTIMPL; }
  HRESULT GetServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet**) override { return E_NOTIMPL; }
  HRESULT UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) override { return E_NOTIMPL; }

  // IMeridonServerObjectAdmin
  HRESULT GetClusters(IEnumMeridonCluster**) override { return E_NOTIMPL; }
  HRESULT GetCluster(BSTR, IMeridonCluster**) override { return E_NOTIMPL; }
  HRESULT EditClusterProtocol(BSTR, IMeridonClusterProtocol*) override { return E_NOTIMPL; }
  HRESULT CreateCluster(IMeridonCluster**) override { return E_NOTIMPL; }
  HRESULT AddCluster(IMeridonCluster*) override { return E_NOTIMPL; }
  HRESULT DeleteCluster(BSTR) override { return E_NOTIMPL; }
  HRESULT AddClusterMachines(IMeridonCluster*) override { return E_NOTIMPL; }
  HRESULT StartCluster(BSTR) override { return E_NOTIMPL; }
  HRESULT StopCluster(BSTR) override { return E_NOTIMPL; }
  HRESULT FindDataItemsByParent(BSTR, IEnumMeridonDataSpaceItem**) override { return E_NOTIMPL; }
  HRESULT FindDataItemsByParentAndType(BSTR, LONG, IEnumMeridonDataSpaceItem**) override {
    return E_NOTIMPL;
  }
  HRESULT FindDataItemsByAncestor(BSTR, IEnumMeridonDataSpaceItem**) override { return E_NOTIMPL; }
  HRESULT FindDataItemsByAncestorAndType(BSTR, LONG, IEnumMeridonDataSpaceItem**) override {
    return E_NOTIMPL;
  }
  HRESULT FindDataItemById(BSTR, IMeridonDataSpaceItem**) override { return E_NOTIMPL; }
  HRESULT GetDataItem(BSTR, IMeridonDataSpaceItem**) override { return E_NOTIMPL; }
  HRESULT RegisterDataItem(IMeridonDataSpaceItem*) override { return E_NOTIMPL; }
  HRESULT UnregisterDataItem(BSTR) override { return E_NOTIMPL; }
  HRESULT ComputeTotalRefCount(BSTR, LONG*) override { return E_NOTIMPL; }
  HRESULT GetServiceStatistics(BSTR, BSTR, IMeridonServiceStatistics**) override {
    return E_NOTIMPL;
  }
  HRESULT ClearRestCache() override { return E_NOTIMPL; }
  HRESULT GetConfigStore(IMeridonServerConfigStore**) override { return E_NOTIMPL; }
  HRESULT EditConfigStore(IMeridonServerConfigStore*) override { return E_NOTIMPL; }
  HRESULT StartMachine(BSTR) override { return E_NOTIMPL; }
  HRESULT StopMachine(BSTR) override { return E_NOTIMPL; }
  HRESULT AddMachinesToCluster(BSTR, IEnumBSTR*) override { return E_NOTIMPL; }
  HRESULT RemoveMachinesFromCluster(BSTR, IEnumBSTR*) override { return E_NOTIMPL; }
  HRESULT GetAvailableMachines(IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT GetMachineStatus(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetLogSettings(IMeridonServerLogSettings**) override { return E_NOTIMPL; }
  HRESULT EditLogSettings(IMeridonServerLogSettings*) override { return E_NOTIMPL; }
  HRESULT GetIndexingStatus(BSTR, BSTR, IMeridonIndexingStatus**) override { return E_NOTIMPL; }
  HRESULT RegisterFolders(BSTR, BSTR, IEnumBSTR*) override { return E_NOTIMPL; }
  HRESULT GetRegisteredFolders(BSTR, BSTR, IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT RenameService(BSTR, BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT ValidateDataItem(IMeridonDataSpaceItem*, VARIANT_BOOL*, BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT ValidateAllDataItems(VARIANT_BOOL*, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetCustomExtensionTypes(IEnumServerObjectExtensionType**) override { return E_NOTIMPL; }
  HRESULT GetServiceManifest(BSTR, BSTR, ISVCManifest**) override { return E_NOTIMPL; }
  HRESULT GetInitialCacheSettings(BSTR, BSTR, ISVCInitialCache**) override { return E_NOTIMPL; }
  HRESULT GetDataStoreConfiguration(IMeridonDataStoreConfiguration**) override { return E_NOTIMPL; }
  HRESULT UpdateDataStoreConfiguration(IMeridonDataStoreConfiguration*) override {
    return E_NOTIMPL;
  }
  HRESULT GetServiceStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) override {
    return E_NOTIMPL;
  }
  HRESULT GetImageServicePath(BSTR, BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetUserPrivilege(BSTR, LONG*) override { return E_NOTIMPL; }
  HRESULT ServiceExists(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetServiceManifestJson(BSTR, BSTR, IJsonObject**) override { return E_NOTIMPL; }
  HRESULT ClearServiceRestCache(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT GetDataItemWithOptions(BSTR, IPropertySet*, IMeridonDataSpaceItem**) override {
    return E_NOTIMPL;
  }
  // The site's security configuration ("security/config" of the admin URL).
  HRESULT GetSecurityConfig(IJsonObject** outConfig) override;
  HRESULT EditDataItem(BSTR, IMeridonDataSpaceItem*) override { return E_NOTIMPL; }
  HRESULT CanCreateService(BSTR, BSTR, IServerObjectConfiguration*, IJsonObject*, VARIANT_BOOL*,
                           BSTR*) override {
    return E_NOTIMPL;
  }

  // IServerObjectAdmin6
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot49(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }

 private:
  ~MeridonServerObjectAdmin() override = default;

  MeridonRestAdminContext m_context;
};

}  // namespace ltv
