// PortalAdminSlots: every slot of the portal's administration interface, none of them built.
#pragma once

#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "frame/ServerObjectAdminSlots.h"
#include "frame/Stubs.h"

namespace ltv {

// Implements every slot of IRESTServerObjectAdmin and ILHBServerObjectAdmin: each answers
// E_NOTIMPL, touches no argument and says it is not built yet, until a class overrides it.
// Listed in a class's interfaces in place of ILHBServerObjectAdmin, which it answers with its
// chain. For stand-ins that script a few of the portal's operations; the portal's own class
// declares its slots itself.
class PortalAdminSlots : public ILHBServerObjectAdmin {
 public:
  using BaseInterface = IRESTServerObjectAdmin;

  // IRESTServerObjectAdmin
  HRESULT GetConfigurationInfos(BSTR folder, IEnumServerObjectConfigurationInfo** out) override {
    // The name is a plain literal that the compiler does not check against the method, so renaming
    // a slot means changing both places.
    return Unbuilt(u"GetConfigurationInfos", folder, out);
  }
  // The double is not written here, so a caller has to test the HRESULT before reading it.
  HRESULT GetServerVersion(double* out) override { return Unbuilt(u"GetServerVersion", out); }
  HRESULT GetServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo** out) override {
    return Unbuilt(u"GetServiceItemInfo", name, type, extra, out);
  }
  // The reading and the updating slot are independent: a derived class that overrides only one of
  // them still refuses the other with E_NOTIMPL.
  HRESULT UpdateServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo* info) override {
    return Unbuilt(u"UpdateServiceItemInfo", name, type, extra, info);
  }
  HRESULT GetServiceItemMetadata(BSTR name, BSTR type, BSTR extra, IPropertySet** out) override {
    return Unbuilt(u"GetServiceItemMetadata", name, type, extra, out);
  }
  HRESULT UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR extra,
                                    IPropertySet* metadata) override {
    return Unbuilt(u"UpdateServiceItemMetadata", name, type, extra, metadata);
  }

  // ILHBServerObjectAdmin
  HRESULT GetItemServiceConfiguration(IServerObjectConfiguration* service,
                                      IServerObjectConfiguration** out) override {
    // Takes one configuration and would answer another through out; here no object is created, so
    // the caller has no reference to release.
    return Unbuilt(u"GetItemServiceConfiguration", service, out);
  }
  HRESULT IsPublisher(VARIANT_BOOL* out) override { return Unbuilt(u"IsPublisher", out); }
  // This class has no data members, so the tracker is not kept. An override that wants to use it
  // later must store it and hold its own reference.
  HRESULT SetCancelTracker(ICancelTracker* tracker) override {
    return Unbuilt(u"SetCancelTracker", tracker);
  }
  HRESULT GetSignedInPortalString(BSTR* out) override {
    return Unbuilt(u"GetSignedInPortalString", out);
  }
  HRESULT GetStorageQuota(LONGLONG* out) override { return Unbuilt(u"GetStorageQuota", out); }
  // The two output strings stand before the last input, folder. An override has to repeat this
  // exact parameter order, or it does not match the slot and fails to compile because of the
  // override keyword.
  HRESULT PublishServiceDefinition(IServerObjectConfiguration* configuration,
                                   VARIANT_BOOL uploadOnly, VARIANT_BOOL overwrite, LONG reserved,
                                   BSTR* outMapItemId, BSTR* outFeatureItemId,
                                   BSTR folder) override {
    return Unbuilt(u"PublishServiceDefinition", configuration, uploadOnly, overwrite, reserved,
                   outMapItemId, outFeatureItemId, folder);
  }
  // An override that returns sharing options hands the caller a reference to release, as is usual
  // for COM output interfaces.
  HRESULT GetItemSharing(BSTR name, BSTR type, ILHBSharingOptions** out) override {
    return Unbuilt(u"GetItemSharing", name, type, out);
  }
  HRESULT ShareServiceItem(BSTR name, BSTR type, ILHBSharingOptions* options) override {
    return Unbuilt(u"ShareServiceItem", name, type, options);
  }
  HRESULT ShareItems(BSTR itemIds, ILHBSharingOptions* options) override {
    return Unbuilt(u"ShareItems", itemIds, options);
  }
  // There is no output parameter: targetPath is an input, and the HRESULT is all the caller
  // learns.
  HRESULT GetTilingServiceXml(BSTR name, BSTR type, BSTR targetPath) override {
    return Unbuilt(u"GetTilingServiceXml", name, type, targetPath);
  }
  HRESULT GetUserGroups(IEnumLHBGroupInfo** out) override { return Unbuilt(u"GetUserGroups", out); }
  HRESULT GetServiceDescriptionJson(IServerObjectConfiguration* configuration,
                                    IJsonObject** out) override {
    return Unbuilt(u"GetServiceDescriptionJson", configuration, out);
  }
  HRESULT GetJobs(IServerObjectConfiguration* configuration, IJsonObject** out) override {
    return Unbuilt(u"GetJobs", configuration, out);
  }
  HRESULT GetJob(IServerObjectConfiguration* configuration, BSTR jobId,
                 IJsonObject** out) override {
    return Unbuilt(u"GetJob", configuration, jobId, out);
  }
  HRESULT CancelServiceOperation(IServerObjectConfiguration* configuration) override {
    return Unbuilt(u"CancelServiceOperation", configuration);
  }
  HRESULT CancelJob(IServerObjectConfiguration* configuration, BSTR jobId) override {
    return Unbuilt(u"CancelJob", configuration, jobId);
  }
  HRESULT RerunJob(IServerObjectConfiguration* configuration, BSTR jobId) override {
    return Unbuilt(u"RerunJob", configuration, jobId);
  }
  HRESULT RerunJobInErrorMode(IServerObjectConfiguration* configuration, BSTR jobId) override {
    return Unbuilt(u"RerunJobInErrorMode", configuration, jobId);
  }
  // Paging values start and number arrive as BSTR, not as integers, so an override has to convert
  // them itself.
  HRESULT GetJobsPage(IServerObjectConfiguration* configuration, BSTR jobId, BSTR subResource,
                      BSTR start, BSTR number, IJsonObject** out) override {
    return Unbuilt(u"GetJobsPage", configuration, jobId, subResource, start, number, out);
  }
  HRESULT GetUserAccountAndRole(BSTR* out) override {
    return Unbuilt(u"GetUserAccountAndRole", out);
  }
  // Five separate outputs follow the two lists. None is set here, so a caller must not take its
  // own initial values for a cost.
  HRESULT GetPublishingCost(IStringList* names, IStringList* values, double* outFirst,
                            double* outSecond, double* outThird, VARIANT_BOOL* outFirstFlag,
                            VARIANT_BOOL* outSecondFlag) override {
    return Unbuilt(u"GetPublishingCost", names, values, outFirst, outSecond, outThird,
                   outFirstFlag, outSecondFlag);
  }
  // The failure is not an answer about the name: E_NOTIMPL leaves out unset, which differs from
  // success with VARIANT_FALSE.
  HRESULT IsServiceNameAvailable(BSTR name, BSTR type, VARIANT_BOOL* out) override {
    return Unbuilt(u"IsServiceNameAvailable", name, type, out);
  }
  HRESULT SetServiceScaleRange(IServerObjectConfiguration* configuration, double minScale,
                               double maxScale, BSTR layers) override {
    return Unbuilt(u"SetServiceScaleRange", configuration, minScale, maxScale, layers);
  }
  HRESULT SetExportTilesSettings(IServerObjectConfiguration* configuration) override {
    return Unbuilt(u"SetExportTilesSettings", configuration);
  }
  // Reads back the two scales that SetServiceScaleRange takes, but not its layers text; nothing
  // set through that slot is remembered in this class.
  HRESULT GetServiceScaleRange(IServerObjectConfiguration* configuration, double* outMinScale,
                               double* outMaxScale) override {
    return Unbuilt(u"GetServiceScaleRange", configuration, outMinScale, outMaxScale);
  }
  HRESULT FindRelatedServiceDefinition(BSTR itemId, BSTR* out) override {
    return Unbuilt(u"FindRelatedServiceDefinition", itemId, out);
  }
  HRESULT RefreshHostedService(IServerObjectConfiguration* configuration) override {
    return Unbuilt(u"RefreshHostedService", configuration);
  }
  // The result is typed only as IUnknown, so a caller of an override has to query it for the
  // interface it needs.
  HRESULT GetPortalFonts(IUnknown** out) override { return Unbuilt(u"GetPortalFonts", out); }
  HRESULT GetServiceJson(IServerObjectConfiguration* configuration, VARIANT_BOOL flag,
                         IJsonObject** out) override {
    return Unbuilt(u"GetServiceJson", configuration, flag, out);
  }
  HRESULT GetInitialCacheSettings(BSTR name, BSTR type, ISVCInitialCache** out) override {
    return Unbuilt(u"GetInitialCacheSettings", name, type, out);
  }
  HRESULT GetPortalSelf(IJsonObject** out) override { return Unbuilt(u"GetPortalSelf", out); }
  HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo** out) override {
    return Unbuilt(u"GetFederatedServers", out);
  }
  HRESULT GetUserPrivileges(VARIANT* out) override { return Unbuilt(u"GetUserPrivileges", out); }
  HRESULT GetUserFolders(BSTR* out) override { return Unbuilt(u"GetUserFolders", out); }
  HRESULT GetUserContent(BSTR folder, IJsonObject** out) override {
    return Unbuilt(u"GetUserContent", folder, out);
  }
  // With no arguments the parameter pack of Unbuilt is empty, and StubNotImplemented is called
  // with none.
  HRESULT UnbindConnection() override { return Unbuilt(u"UnbindConnection"); }

 protected:
  // Protected construction and destruction make this usable only as a base: outside code can
  // neither create a bare slot set nor delete an object through a PortalAdminSlots pointer.
  PortalAdminSlots() = default;
  ~PortalAdminSlots() = default;

 private:
  // One template serves every slot signature. Arguments bind by const reference, so the caller's
  // pointers cannot be reassigned here, and being static it needs nothing from the object.
  template <class... Args>
  static HRESULT Unbuilt(const char16_t* operation, const Args&... args) {
    // StubNotImplemented runs first and its HRESULT is passed on to the report. The IID is the
    // derived interface's even for slots inherited from IRESTServerObjectAdmin, so a report does
    // not tell the two groups apart; the operation name does.
    return ReportUnavailableOperation(StubNotImplemented(args...), operation,
                                      IID_ILHBServerObjectAdmin, true);
  }
};

}  // namespace ltv

// The slot set answers the IID of the interface it stands for.
template <>
constexpr const IID& IidOf<ltv::PortalAdminSlots>() {
  // C++ requires this specialization to be declared before the first use that would instantiate
  // IidOf for the class, so it stays in the same header.
  return IID_ILHBServerObjectAdmin;
}
