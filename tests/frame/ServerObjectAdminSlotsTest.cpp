// The administration slots: what a slot that does nothing answers, the text a host reads when it
// fails, and that no slot of the three administration classes is left unbuilt.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/siteadmin/IEnumMeridonCluster.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/PortalAdminSlots.h"
#include "frame/ServerObjectAdminSlots.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/PortalSignIn.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"
#include "support/LocalTestSite.h"

namespace ltv::test {
namespace {

// Makes the slot set of a site usable without the real administration class. The three overrides
// answer a bare E_NOTIMPL with no text of their own, and no case below calls them.
class SiteSlots final : public ComObject<SiteSlots, SiteAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"SiteSlots";
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot49(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }

 private:
  ~SiteSlots() override = default;
};

// Adds no slot of its own, so each answer the test sees comes from StubAdminSlots. Some of those
// slots succeed without doing anything, as GetMachine shows.
class OtherServerSlots final : public ComObject<OtherServerSlots, StubAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"OtherServerSlots";

 private:
  ~OtherServerSlots() override = default;
};

// Used through two interfaces below, the portal one and the REST administration under it, to show
// that both sets of slots explain themselves.
class PortalSlots final : public ComObject<PortalSlots, PortalAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"PortalSlots";

 private:
  ~PortalSlots() override = default;
};

// Holds three things for each slot: its result, whether it leaves an error object with which text,
// and that it writes nothing to its output arguments.
TEST(ServerObjectAdminSlots, FailingSlotsSayWhyAndTouchNoArgument) {
  ComPtr<IServerObjectAdmin6> site = MakeObject<SiteSlots>().TryAs<IServerObjectAdmin6>();
  ComPtr<IServerObjectAdmin5> other = MakeObject<OtherServerSlots>().TryAs<IServerObjectAdmin5>();
  // The markers are addresses that are neither null nor ever dereferenced. A slot that cleared its
  // output or stored something there would change them, which a null start value could not show
  // for the clearing.
  auto* const configurationMarker = reinterpret_cast<IServerObjectConfiguration*>(0x10);
  auto* const machineMarker = reinterpret_cast<IServerMachine*>(0x10);
  IServerObjectConfiguration* configuration = configurationMarker;
  IServerMachine* machine = machineMarker;
  ComPtr<ILHBServerObjectAdmin> portal = MakeObject<PortalSlots>().TryAs<ILHBServerObjectAdmin>();
  ComPtr<IRESTServerObjectAdmin> portalRest = portal.TryAs<IRESTServerObjectAdmin>();
  // The portal lambdas below call through these two pointers, so the test cannot go on without
  // them.
  ASSERT_TRUE(portal && portalRest);
  auto* const jsonMarker = reinterpret_cast<IJsonObject*>(0x10);
  IJsonObject* json = jsonMarker;
  // 7.5 has an exact binary form, so the plain comparison at the end is reliable.
  double version = 7.5;
  // The calls capture the outputs by reference and therefore all share the same markers.
  struct Case {
    const char* label;
    std::function<HRESULT()> call;
    HRESULT expected;
    std::u16string text;  // empty: no error object
  };
  // E_NOTIMPL comes with two texts: one for a slot that is not built yet and one for a slot this
  // kind of server does not offer. Hosts can tell them apart only by the text, which names the
  // method without its interface.
  const Case cases[] = {
      {"not built yet", [&] { return site->CreateConfiguration(&configuration); }, E_NOTIMPL,
       u"CreateConfiguration is not built yet in this version of the library."},
      {"not built yet elsewhere", [&] { return other->StartConfiguration(nullptr, nullptr); },
       E_NOTIMPL, u"StartConfiguration is not built yet in this version of the library."},
      {"not built yet on a site", [&] { return site->CreateMachine(&machine); }, E_NOTIMPL,
       u"CreateMachine is not built yet in this version of the library."},
      {"reserved on a site", [&] { return site->ReservedSlot19(nullptr, nullptr); }, E_NOTIMPL,
       u"ReservedSlot19 is not offered by this kind of server."},
      {"nothing to do elsewhere", [&] { return other->GetMachine(nullptr, &machine); }, S_OK, u""},
      {"portal slot set", [&] { return portal->GetJobs(configuration, &json); }, E_NOTIMPL,
       u"GetJobs is not built yet in this version of the library."},
      {"portal slot set, its base", [&] { return portalRest->GetServerVersion(&version); },
       E_NOTIMPL, u"GetServerVersion is not built yet in this version of the library."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The error object belongs to the thread and outlives the call that set it. Taking it here
    // keeps one left by an earlier case from being counted for this one.
    TakeThreadError();
    EXPECT_EQ(c.call(), c.expected);
    const ThreadError error = TakeThreadError();
    // An empty expected text stands for no error object at all, so a successful slot that leaves
    // one fails here.
    EXPECT_EQ(error.present, !c.text.empty());
    EXPECT_EQ(error.description, c.text);
  }
  // One check after the loop covers all cases, because no case sets the outputs back.
  EXPECT_EQ(configuration, configurationMarker);
  EXPECT_EQ(machine, machineMarker);
  EXPECT_EQ(json, jsonMarker);
  EXPECT_EQ(version, 7.5);
}

// Calls `slot` of `object` as interface `I` with a default value for every argument (NULL
// pointers and texts, zero numbers); nothing when the object does not offer `I`.
template <class I, class... Args>
std::optional<HRESULT> CallWithNothing(IUnknown* object, HRESULT (I::*slot)(Args...)) {
  // The pointer holds a reference for the length of the call. An object without the interface
  // gives an empty optional, which cannot be confused with a failing HRESULT from the slot.
  ComPtr<I> offered = TryAs<I>(object);
  if (!offered) return std::nullopt;
  // Args is deduced from the slot's signature, and `Args{}` makes a zero value of each type. A
  // slot taking a BSTR, a long and an output pointer is called with null, 0 and null.
  return (offered.Get()->*slot)(Args{}...);
}

// With the slot as a template argument, each instantiation is an ordinary function taking one
// IUnknown. That lets slots with quite different parameter lists stand in one table.
template <class I, auto kSlot>
std::optional<HRESULT> CallSlotWithNothing(IUnknown* object) {
  return CallWithNothing<I>(object, kSlot);
}

// One row of the tables below: the name is shown when a check fails, and `call` returns nothing if
// the object lacks the interface.
struct Slot {
  const char* name;
  std::optional<HRESULT> (*call)(IUnknown* object);
};
// Both members come from the same two words, so the printed name cannot drift from the slot that
// is called: LTV_SLOT(IServerObjectAdmin, GetMachine) is named "IServerObjectAdmin::GetMachine".
#define LTV_SLOT(I, method) (Slot{#I "::" #method, &CallSlotWithNothing<I, &I::method>})

// The slots every administration class has: its binding, the REST administration and
// IServerObjectAdmin to IServerObjectAdmin5.
const Slot kSharedSlots[] = {
    LTV_SLOT(IRESTServerObjectAdminImpl, BindConnection),
    LTV_SLOT(IRESTServerObjectAdminImpl2, ForgetConnection),
    LTV_SLOT(IRESTServerObjectAdmin, GetConfigurationInfos),
    LTV_SLOT(IRESTServerObjectAdmin, GetServerVersion),
    LTV_SLOT(IRESTServerObjectAdmin, GetServiceItemInfo),
    LTV_SLOT(IRESTServerObjectAdmin, UpdateServiceItemInfo),
    LTV_SLOT(IRESTServerObjectAdmin, GetServiceItemMetadata),
    LTV_SLOT(IRESTServerObjectAdmin, UpdateServiceItemMetadata),
    LTV_SLOT(IServerObjectAdmin, CreateServerDirectory),
    LTV_SLOT(IServerObjectAdmin, AddServerDirectory),
    LTV_SLOT(IServerObjectAdmin, UpdateServerDirectory),
    LTV_SLOT(IServerObjectAdmin, DeleteServerDirectory),
    LTV_SLOT(IServerObjectAdmin, GetServerDirectory),
    LTV_SLOT(IServerObjectAdmin, GetServerDirectories),
    LTV_SLOT(IServerObjectAdmin, CreateConfiguration),
    LTV_SLOT(IServerObjectAdmin, AddConfiguration),
    LTV_SLOT(IServerObjectAdmin, GetConfiguration),
    LTV_SLOT(IServerObjectAdmin, UpdateConfiguration),
    LTV_SLOT(IServerObjectAdmin, DeleteConfiguration),
    LTV_SLOT(IServerObjectAdmin, GetConfigurations),
    LTV_SLOT(IServerObjectAdmin, GetConfigurationStatus),
    LTV_SLOT(IServerObjectAdmin, GetServerObjectTypes),
    LTV_SLOT(IServerObjectAdmin, StartConfiguration),
    LTV_SLOT(IServerObjectAdmin, StopConfiguration),
    LTV_SLOT(IServerObjectAdmin, ReservedSlot19),
    LTV_SLOT(IServerObjectAdmin, CreateMachine),
    LTV_SLOT(IServerObjectAdmin, AddMachine),
    LTV_SLOT(IServerObjectAdmin, GetMachines),
    LTV_SLOT(IServerObjectAdmin, DeleteMachine),
    LTV_SLOT(IServerObjectAdmin, GetMachine),
    LTV_SLOT(IServerObjectAdmin, UpdateMachine),
    LTV_SLOT(IServerObjectAdmin, GetSystemProperties),
    LTV_SLOT(IServerObjectAdmin, UpdateSystemProperties),
    LTV_SLOT(IServerObjectAdmin2, GetExtensionTypes),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot29),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot30),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot31),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot32),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot33),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot34),
    LTV_SLOT(IServerObjectAdmin2, CreateFolder),
    LTV_SLOT(IServerObjectAdmin2, DeleteFolder),
    LTV_SLOT(IServerObjectAdmin2, RenameFolder),
    LTV_SLOT(IServerObjectAdmin2, GetFolders),
    LTV_SLOT(IServerObjectAdmin2, GetFolderInfo),
    LTV_SLOT(IServerObjectAdmin2, UpdateFolderInfo),
    LTV_SLOT(IServerObjectAdmin2, GetFolderConfigurations),
    LTV_SLOT(IServerObjectAdmin2, ReservedSlot42),
    LTV_SLOT(IServerObjectAdmin3, ReservedSlot43),
    LTV_SLOT(IServerObjectAdmin4, ReservedSlot44),
    LTV_SLOT(IServerObjectAdmin4, ReservedSlot45),
    LTV_SLOT(IServerObjectAdmin5, ReservedSlot46),
    LTV_SLOT(IServerObjectAdmin5, ReservedSlot47),
};

// Slots asked of the site class only. The tables are written by hand and nothing compares them
// with the interfaces, so a slot added to an interface is not tested until it gets a row.
const Slot kSiteSlots[] = {
    LTV_SLOT(IServerObjectAdmin6, GetInputDirectoryPath),
    LTV_SLOT(IServerObjectAdmin6, ReservedSlot49),
    LTV_SLOT(IServerObjectAdmin6, ReservedSlot50),
    LTV_SLOT(IMeridonServerObjectAdmin, GetClusters),
    LTV_SLOT(IMeridonServerObjectAdmin, GetCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, EditClusterProtocol),
    LTV_SLOT(IMeridonServerObjectAdmin, CreateCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, AddCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, DeleteCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, AddClusterMachines),
    LTV_SLOT(IMeridonServerObjectAdmin, StartCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, StopCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, FindDataItemsByParent),
    LTV_SLOT(IMeridonServerObjectAdmin, FindDataItemsByParentAndType),
    LTV_SLOT(IMeridonServerObjectAdmin, FindDataItemsByAncestor),
    LTV_SLOT(IMeridonServerObjectAdmin, FindDataItemsByAncestorAndType),
    LTV_SLOT(IMeridonServerObjectAdmin, FindDataItemById),
    LTV_SLOT(IMeridonServerObjectAdmin, GetDataItem),
    LTV_SLOT(IMeridonServerObjectAdmin, RegisterDataItem),
    LTV_SLOT(IMeridonServerObjectAdmin, UnregisterDataItem),
    LTV_SLOT(IMeridonServerObjectAdmin, ComputeTotalRefCount),
    LTV_SLOT(IMeridonServerObjectAdmin, GetServiceStatistics),
    LTV_SLOT(IMeridonServerObjectAdmin, ClearRestCache),
    LTV_SLOT(IMeridonServerObjectAdmin, GetConfigStore),
    LTV_SLOT(IMeridonServerObjectAdmin, EditConfigStore),
    LTV_SLOT(IMeridonServerObjectAdmin, StartMachine),
    LTV_SLOT(IMeridonServerObjectAdmin, StopMachine),
    LTV_SLOT(IMeridonServerObjectAdmin, AddMachinesToCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, RemoveMachinesFromCluster),
    LTV_SLOT(IMeridonServerObjectAdmin, GetAvailableMachines),
    LTV_SLOT(IMeridonServerObjectAdmin, GetMachineStatus),
    LTV_SLOT(IMeridonServerObjectAdmin, GetLogSettings),
    LTV_SLOT(IMeridonServerObjectAdmin, EditLogSettings),
    LTV_SLOT(IMeridonServerObjectAdmin, GetIndexingStatus),
    LTV_SLOT(IMeridonServerObjectAdmin, RegisterFolders),
    LTV_SLOT(IMeridonServerObjectAdmin, GetRegisteredFolders),
    LTV_SLOT(IMeridonServerObjectAdmin, RenameService),
    LTV_SLOT(IMeridonServerObjectAdmin, ValidateDataItem),
    LTV_SLOT(IMeridonServerObjectAdmin, ValidateAllDataItems),
    LTV_SLOT(IMeridonServerObjectAdmin, GetCustomExtensionTypes),
    LTV_SLOT(IMeridonServerObjectAdmin, GetServiceManifest),
    LTV_SLOT(IMeridonServerObjectAdmin, GetInitialCacheSettings),
    LTV_SLOT(IMeridonServerObjectAdmin, GetDataStoreConfiguration),
    LTV_SLOT(IMeridonServerObjectAdmin, UpdateDataStoreConfiguration),
    LTV_SLOT(IMeridonServerObjectAdmin, GetServiceStatus),
    LTV_SLOT(IMeridonServerObjectAdmin, GetImageServicePath),
    LTV_SLOT(IMeridonServerObjectAdmin, GetUserPrivilege),
    LTV_SLOT(IMeridonServerObjectAdmin, ServiceExists),
    LTV_SLOT(IMeridonServerObjectAdmin, GetServiceManifestJson),
    LTV_SLOT(IMeridonServerObjectAdmin, ClearServiceRestCache),
    LTV_SLOT(IMeridonServerObjectAdmin, GetDataItemWithOptions),
    LTV_SLOT(IMeridonServerObjectAdmin, GetSecurityConfig),
    LTV_SLOT(IMeridonServerObjectAdmin, EditDataItem),
    LTV_SLOT(IMeridonServerObjectAdmin, CanCreateService),
};

// Slots asked of the portal class only. GetInitialCacheSettings also stands in the site table, but
// there it is the method of another interface, and the interface in the name keeps the two apart.
const Slot kPortalSlots[] = {
    LTV_SLOT(ILHBServerObjectAdmin, GetItemServiceConfiguration),
    LTV_SLOT(ILHBServerObjectAdmin, IsPublisher),
    LTV_SLOT(ILHBServerObjectAdmin, SetCancelTracker),
    LTV_SLOT(ILHBServerObjectAdmin, GetSignedInPortalString),
    LTV_SLOT(ILHBServerObjectAdmin, GetStorageQuota),
    LTV_SLOT(ILHBServerObjectAdmin, PublishServiceDefinition),
    LTV_SLOT(ILHBServerObjectAdmin, GetItemSharing),
    LTV_SLOT(ILHBServerObjectAdmin, ShareServiceItem),
    LTV_SLOT(ILHBServerObjectAdmin, ShareItems),
    LTV_SLOT(ILHBServerObjectAdmin, GetTilingServiceXml),
    LTV_SLOT(ILHBServerObjectAdmin, GetUserGroups),
    LTV_SLOT(ILHBServerObjectAdmin, GetServiceDescriptionJson),
    LTV_SLOT(ILHBServerObjectAdmin, GetJobs),
    LTV_SLOT(ILHBServerObjectAdmin, GetJob),
    LTV_SLOT(ILHBServerObjectAdmin, CancelServiceOperation),
    LTV_SLOT(ILHBServerObjectAdmin, CancelJob),
    LTV_SLOT(ILHBServerObjectAdmin, RerunJob),
    LTV_SLOT(ILHBServerObjectAdmin, RerunJobInErrorMode),
    LTV_SLOT(ILHBServerObjectAdmin, GetJobsPage),
    LTV_SLOT(ILHBServerObjectAdmin, GetUserAccountAndRole),
    LTV_SLOT(ILHBServerObjectAdmin, GetPublishingCost),
    LTV_SLOT(ILHBServerObjectAdmin, IsServiceNameAvailable),
    LTV_SLOT(ILHBServerObjectAdmin, SetServiceScaleRange),
    LTV_SLOT(ILHBServerObjectAdmin, SetExportTilesSettings),
    LTV_SLOT(ILHBServerObjectAdmin, GetServiceScaleRange),
    LTV_SLOT(ILHBServerObjectAdmin, FindRelatedServiceDefinition),
    LTV_SLOT(ILHBServerObjectAdmin, RefreshHostedService),
    LTV_SLOT(ILHBServerObjectAdmin, GetPortalFonts),
    LTV_SLOT(ILHBServerObjectAdmin, GetServiceJson),
    LTV_SLOT(ILHBServerObjectAdmin, GetInitialCacheSettings),
    LTV_SLOT(ILHBServerObjectAdmin, GetPortalSelf),
    LTV_SLOT(ILHBServerObjectAdmin, GetFederatedServers),
    LTV_SLOT(ILHBServerObjectAdmin, GetUserPrivileges),
    LTV_SLOT(ILHBServerObjectAdmin, GetUserFolders),
    LTV_SLOT(ILHBServerObjectAdmin, GetUserContent),
    LTV_SLOT(ILHBServerObjectAdmin, UnbindConnection),
};

// Slots asked of the spatial data class only. As Join puts the shared rows in front, a slot
// already listed there needs no second row here.
const Slot kSpatialDataSlots[] = {
    LTV_SLOT(IVDPServerObjectAdmin, GetDataSources),
    LTV_SLOT(IVDPServerObjectAdmin, GetDataSource),
    LTV_SLOT(IVDPServerObjectAdmin, GetDataSourceMetadata),
    LTV_SLOT(IVDPServerObjectAdmin, CreateDataSourceMapping),
    LTV_SLOT(IVDPServerObjectAdmin, GetDataSourceMappings),
    LTV_SLOT(IVDPServerObjectAdmin, DeleteDataSourceMapping),
    LTV_SLOT(IVDPServerObjectAdmin, ValidateDataSourceMapping),
    LTV_SLOT(IVDPServerObjectAdmin, ValidateDataSource),
    LTV_SLOT(IVDPServerObjectAdmin, CreateDataSource),
    LTV_SLOT(IVDPServerObjectAdmin, DeleteDataSource),
    LTV_SLOT(IVDPServerObjectAdmin, CreateFeatureServiceFromJson),
    LTV_SLOT(IVDPServerObjectAdmin, EditFeatureServiceFromJson),
    LTV_SLOT(IVDPServerObjectAdmin, IsDataSourceServer),
};

#undef LTV_SLOT

// The arrays are taken by reference so that their lengths are deduced and std::end works; as plain
// pointers they would lose their size. The rows of `first` come before those of `second`, and both
// keep their order.
template <std::size_t kFirst, std::size_t kSecond>
std::vector<Slot> Join(const Slot (&first)[kFirst], const Slot (&second)[kSecond]) {
  std::vector<Slot> all(std::begin(first), std::end(first));
  all.insert(all.end(), std::begin(second), std::end(second));
  return all;
}

// Calls every slot of `slots` on `admin` with nothing in its arguments: none answers that it is
// not built yet, those that answer E_NOTIMPL say that this kind of server does not offer them,
// and every one that fails says why in its error object.
void CallEverySlotWithNothing(IUnknown* admin, const std::vector<Slot>& slots) {
  for (const Slot& slot : slots) {
    SCOPED_TRACE(slot.name);
    // Clears the error object of the thread, so that the text read after the call can only come
    // from this slot.
    SetErrorInfo(0, nullptr);
    const std::optional<HRESULT> answer = slot.call(admin);
    // The ASSERT leaves this function only. The slots after it are skipped, but the calling test
    // goes on with its next step.
    ASSERT_TRUE(answer.has_value()) << "the class does not offer the slot's interface";
    const ThreadError error = TakeThreadError();
    // Checked whatever the result is, so a slot cannot hide the text behind another code, or
    // behind success.
    EXPECT_EQ(error.description.find(u"not built yet"), std::u16string::npos)
        << platform::Utf16ToUtf8(error.description);
    // E_NOTIMPL is allowed, but only as a lasting answer for this kind of server. A slot that
    // returns the bare code fails here and in the next check too.
    if (*answer == E_NOTIMPL) {
      EXPECT_NE(error.description.find(u"is not offered by this kind of server."),
                std::u16string::npos)
          << platform::Utf16ToUtf8(error.description);
    }
    // This covers every failure, also those from missing arguments. Which code a slot returns is
    // left open, as long as it leaves a text.
    if (FAILED(*answer)) {
      EXPECT_FALSE(error.description.empty())
          << "fails with 0x" << std::hex << static_cast<unsigned>(*answer) << " and no text";
    }
  }
}

// A new property set holding "adminUrl" = `adminUrl`.
ComPtr<IPropertySet> AdminUrlProperties(const std::string& adminUrl) {
  ComPtr<IPropertySet> properties;
  // An EXPECT is needed here, since the ASSERT macros return without a value and do not compile in
  // a function that returns one.
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // Both Bstr temporaries live until the end of the whole statement, so the raw pointers taken
  // from them stay valid during the call.
  properties->SetProperty(Bstr(u"adminUrl").Get(),
                          Variant::FromString(Bstr::FromUtf8(adminUrl).Get()));
  return properties;
}

// Every slot of the three administration classes is built and every failing one says why:
// called with nothing in its arguments, unbound and then bound to the local test site.
TEST(ServerObjectAdminSlots, NoSlotOfTheAdministrationClassesIsLeftUnbuilt) {
  // The administration objects are created by CLSID further down, so the classes are registered
  // before anything else.
  RegisterLibraryClasses();
  LocalTestSite site;
  // The sign-in is state of the process and not of an object made here. It points to the local
  // site for the whole test and is emptied at the end.
  SignInToPortal(site.Url("/"));
  // Ties a class to the slots it must offer and to the address its connection is given.
  struct Family {
    const char* name;
    const CLSID* clsid;
    std::vector<Slot> slots;
    std::string adminUrl;
  };
  // Each family gets the shared slots and its own. The addresses differ in form: "/admin" for the
  // site, the bare root for the portal, and "/vdp/admin/" with a closing slash for the spatial
  // data server.
  const Family families[] = {
      {"site", &CLSID_MeridonServerObjectAdmin, Join(kSharedSlots, kSiteSlots), site.Url("/admin")},
      {"portal", &CLSID_LHBServerObjectAdmin, Join(kSharedSlots, kPortalSlots), site.Url("")},
      {"spatial data server", &CLSID_VDPServerObjectAdmin, Join(kSharedSlots, kSpatialDataSlots),
       site.Url("/vdp/admin/")},
  };
  for (const Family& family : families) {
    SCOPED_TRACE(family.name);
    {
      // The inner block ends both this trace and the first object, so the second run starts with a
      // new object and reports only "bound".
      SCOPED_TRACE("unbound");
      ComPtr<IUnknown> admin = CreateByClsid<IUnknown>(*family.clsid);
      ASSERT_TRUE(admin);
      CallEverySlotWithNothing(admin.Get(), family.slots);
    }
    SCOPED_TRACE("bound");
    // Asked for as IRESTServerObjectAdminImpl2 because the test needs both BindConnection and
    // ForgetConnection from it.
    ComPtr<IRESTServerObjectAdminImpl2> admin =
        CreateByClsid<IRESTServerObjectAdminImpl2>(*family.clsid);
    ASSERT_TRUE(admin);
    // The same property set goes to the requester and to the connection, so both work with one
    // adminUrl.
    ComPtr<IPropertySet> properties = AdminUrlProperties(family.adminUrl);
    ComPtr<IRestRequester> requester;
    ASSERT_EQ(CreateRequester(properties.Get(), requester), S_OK);
    ComPtr<IUnknown> connection(
        MakeObject<BindingConnection>(requester.Get(), properties.Get()).Get());
    // Binding has to succeed before the second run, or that run would only repeat the unbound one.
    ASSERT_EQ(admin->BindConnection(connection.Get()), S_OK);
    CallEverySlotWithNothing(admin.Get(), family.slots);
    // Undoes the binding while the connection is still held here. The locals of the loop go in
    // reverse order, so without this call `admin` would be the last to go, after the references to
    // connection, requester and properties.
    admin->ForgetConnection();
  }
  // Empties the sign-in, so that later tests in the process do not inherit the address of a site
  // that has gone.
  platform::SetPortalSignIn({});
}

// An administration object of any family used before it is bound says so in the one text of
// all three, whatever the operation, and sends nothing.
TEST(ServerObjectAdminSlots, UnboundAdministrationsSaySoInOneText) {
  RegisterLibraryClasses();
  // The portal asks the sign-in state for its address before it looks at its binding.
  LocalHttpServer server;
  // The sign-in gives the portal class an address it could send to. Without it, a portal call
  // might stop before it reaches the check for its binding.
  SignInToPortal(server.Url("/"));
  ComPtr<IMeridonServerObjectAdmin> site =
      CreateByClsid<IMeridonServerObjectAdmin>(CLSID_MeridonServerObjectAdmin);
  ComPtr<ILHBServerObjectAdmin> portal =
      CreateByClsid<ILHBServerObjectAdmin>(CLSID_LHBServerObjectAdmin);
  ComPtr<IVDPServerObjectAdmin> spatial =
      CreateByClsid<IVDPServerObjectAdmin>(CLSID_VDPServerObjectAdmin);
  // The calls below go through these three pointers and the interfaces taken from them, so a
  // missing class ends the test here.
  ASSERT_TRUE(site && portal && spatial);
  // These are further interfaces of the same three objects, not new ones, so their slots must find
  // the same missing binding.
  ComPtr<IServerObjectAdmin6> siteAdmin = site.TryAs<IServerObjectAdmin6>();
  ComPtr<IServerObjectAdmin5> portalAdmin = portal.TryAs<IServerObjectAdmin5>();
  ComPtr<IServerObjectAdmin5> spatialAdmin = spatial.TryAs<IServerObjectAdmin5>();
  ComPtr<IPropertySet> properties;
  // A real property set is passed to UpdateSystemProperties, so that its failure is not merely the
  // answer to a null argument.
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // Most calls get a service name and type that are filled in, for the same reason: what they lack
  // is the binding.
  const Bstr name(u"Roads");
  const Bstr type(u"MapServer");
  ComPtr<IEnumMeridonCluster> clusters;
  ComPtr<IServerObjectConfigurationStatus> status;
  ComPtr<IJsonObject> json;
  ComPtr<ISVCManifest> manifest;
  ComPtr<IEnumServerObjectConfiguration> configurations;
  ComPtr<IItemInfo> info;
  ComPtr<IEnumBSTR> names;
  Bstr text;
  Bstr second;
  VARIANT_BOOL flag = VARIANT_FALSE;
  // There is no text in a case, unlike in the first test of the slots, because one text is
  // expected for all of them.
  struct Case {
    const char* label;
    std::function<HRESULT()> call;
    HRESULT expected;
  };
  // The text is shared but the codes are not. UpdateSystemProperties answers 0x8000000A and
  // GetUserFolders E_INVALIDARG, while the others answer E_FAIL. Callers may depend on the codes,
  // so each is held on its own.
  const Case cases[] = {
      {"site clusters", [&] { return site->GetClusters(clusters.Put()); }, E_FAIL},
      {"site service status",
       [&] { return site->GetServiceStatus(name.Get(), type.Get(), status.Put()); }, E_FAIL},
      {"site security configuration", [&] { return site->GetSecurityConfig(json.Put()); }, E_FAIL},
      {"site creation check",
       [&] {
         // The arguments left null are not what is tested. The answer must be the same text as for
         // the calls with complete arguments.
         return site->CanCreateService(nullptr, type.Get(), nullptr, nullptr, &flag, text.Put());
       },
       E_FAIL},
      {"site image service path",
       [&] { return site->GetImageServicePath(name.Get(), text.Put(), second.Put()); }, E_FAIL},
      {"site manifest",
       [&] { return site->GetServiceManifest(name.Get(), type.Get(), manifest.Put()); }, E_FAIL},
      {"site system properties",
       [&] { return siteAdmin->UpdateSystemProperties(properties.Get()); },
       static_cast<HRESULT>(0x8000000AU)},
      {"site service deletion",
       [&] { return siteAdmin->DeleteConfiguration(name.Get(), type.Get()); }, E_FAIL},
      {"portal services", [&] { return portalAdmin->GetConfigurations(configurations.Put()); },
       E_FAIL},
      {"portal role", [&] { return portal->IsPublisher(&flag); }, E_FAIL},
      {"portal folders", [&] { return portal->GetUserFolders(text.Put()); }, E_INVALIDARG},
      {"portal related items",
       [&] { return portal->FindRelatedServiceDefinition(name.Get(), text.Put()); }, E_FAIL},
      {"portal item information",
       [&] { return portal->GetServiceItemInfo(name.Get(), type.Get(), nullptr, info.Put()); },
       E_FAIL},
      {"spatial data sources", [&] { return spatial->GetDataSources(names.Put()); }, E_FAIL},
      {"spatial data service start",
       [&] { return spatialAdmin->StartConfiguration(name.Get(), type.Get()); }, E_FAIL},
      {"spatial data services",
       [&] { return spatialAdmin->GetConfigurations(configurations.Put()); }, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Without this, a call that fails silently would pass with the text of the case before it, as
    // all cases expect the same one.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(), c.expected);
    EXPECT_EQ(TakeThreadError().description,
              u"The operation could not be carried out: the administration object is not bound, "
              u"or an argument or the server's answer lacks what it needs.");
  }
  // The server records what reaches it, so one look after the loop shows that no case sent a
  // request.
  EXPECT_TRUE(server.Requests().empty());
  // Clears the sign-in while the server still exists, so the process does not keep its address.
  platform::SetPortalSignIn({});
}

}  // namespace
}  // namespace ltv::test
