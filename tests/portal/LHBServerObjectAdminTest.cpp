// LHBServerObjectAdmin and its request state: binding and unbinding, the slots that do
// nothing, the cancel tracker, the sign-in string, the catalog's types, what it keeps once its
// connection is gone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/ICancelTracker.h"
#include "LTVClient/frame/IProgressStepper.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "LTVClient/portal/IEnumLHBGroupInfo.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/com/CountingUnknown.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/PortalSignIn.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"
#include "support/TestClassFactory.h"

namespace ltv::test {
namespace {

namespace fs = std::filesystem;

// Tests the portal administration from its unbound state: the fixture creates the object, a
// property set and a requester, and each test that needs a connection binds one through Binding().
// Context() opens the object's request state, so tests can see what a bind or unbind left there.
// Fake trackers and progress sinks stand in for the caller's side of long operations. Several
// tests change state of the whole process, namely the portal sign-in, a class registration or an
// environment variable, and put it back before they end.
class LHBAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The classes have to be registered before anything is created by its class id.
    RegisterLibraryClasses();
    m_admin = CreateByClsid<ILHBServerObjectAdmin>(CLSID_LHBServerObjectAdmin);
    ASSERT_TRUE(m_admin);
    ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, m_properties.Put()), S_OK);
    ASSERT_EQ(CreateRequester(m_properties.Get(), m_requester), S_OK);
  }
  // The reference points into the object that m_admin holds, so it is valid as long as m_admin is.
  // Since it is not a copy, calling it again after a bind shows the current state.
  const LHBRestAdminContext& Context() {
    return static_cast<LHBServerObjectAdmin*>(static_cast<ILHBServerObjectAdmin*>(m_admin.Get()))
        ->Context();
  }
  // The queried reference is kept in m_binding so that the raw pointer handed out stays backed by
  // one after the return.
  IRESTServerObjectAdminImpl2* Binding() {
    m_binding = m_admin.TryAs<IRESTServerObjectAdminImpl2>();
    return m_binding.Get();
  }

  ComPtr<ILHBServerObjectAdmin> m_admin;
  ComPtr<IRESTServerObjectAdminImpl2> m_binding;
  ComPtr<IPropertySet> m_properties;
  ComPtr<IRestRequester> m_requester;
};

TEST_F(LHBAdminTest, BindTakesTheRequestObjectAndUnbindDropsIt) {
  // Counted before the inner scope, so the comparison after it shows whether the administration
  // kept the connection alive.
  const int liveBefore = BindingConnection::s_live;
  {
    ComPtr<ILTVServerConnectionImpl2> connection =
        MakeObject<BindingConnection>(m_requester.Get(), nullptr);  // reads no property
    ASSERT_EQ(Binding()->BindConnection(connection.Get()), S_OK);
    EXPECT_EQ(Context().Requester(), m_requester.Get());
    EXPECT_EQ(Context().Connection(), static_cast<IUnknown*>(connection.Get()));
    EXPECT_EQ(Context().Timeout(), 240);
    // A fresh bind marks the version as not yet read with -1, while an unbound object holds 0.
    EXPECT_DOUBLE_EQ(Context().CachedVersion(), -1.0);
    // As the connection does on its way out.
    EXPECT_EQ(Binding()->ForgetConnection(), S_OK);
  }
  EXPECT_EQ(BindingConnection::s_live, liveBefore);  // no reference was held
  EXPECT_EQ(Context().Connection(), nullptr);
  EXPECT_EQ(Context().Requester(), nullptr);
  EXPECT_DOUBLE_EQ(Context().CachedVersion(), 0.0);

  // Unbinding an unbound object, and binding to NULL, succeed; a later bind works.
  EXPECT_EQ(m_admin->UnbindConnection(), S_OK);
  EXPECT_EQ(Binding()->BindConnection(nullptr), S_OK);
  ComPtr<ILTVServerConnectionImpl2> again =
      MakeObject<BindingConnection>(m_requester.Get(), nullptr);
  EXPECT_EQ(Binding()->BindConnection(again.Get()), S_OK);
  EXPECT_EQ(Context().Requester(), m_requester.Get());
}

TEST_F(LHBAdminTest, BindRefusesWhatCannotServe) {
  ComPtr<ILTVServerConnectionImpl2> connection =
      MakeObject<BindingConnection>(m_requester.Get(), nullptr);
  // A working connection is bound first so that the two refusals can be told apart: the first
  // keeps its requester, the second drops it.
  ASSERT_EQ(Binding()->BindConnection(connection.Get()), S_OK);
  // Not a connection: nothing changes.
  EXPECT_EQ(Binding()->BindConnection(m_properties.Get()), E_FAIL);
  EXPECT_EQ(Context().Requester(), m_requester.Get());
  // A connection without a request object: none is held afterwards.
  ComPtr<ILTVServerConnectionImpl2> empty = MakeObject<BindingConnection>(nullptr, nullptr);
  EXPECT_EQ(Binding()->BindConnection(empty.Get()), E_FAIL);
  EXPECT_EQ(Context().Requester(), nullptr);
}

TEST_F(LHBAdminTest, SlotsThatDoNothingSucceedUnboundAndTouchNothing) {
  ComPtr<IServerObjectAdmin5> server = m_admin.TryAs<IServerObjectAdmin5>();
  ASSERT_TRUE(server);
  const Bstr name(u"a");
  const Bstr type(u"MapServer");
  EXPECT_EQ(server->StartConfiguration(name.Get(), type.Get()), S_OK);
  EXPECT_EQ(server->StopConfiguration(name.Get(), type.Get()), S_OK);
  EXPECT_EQ(server->CreateFolder(name.Get()), S_OK);
  // The pointer holds its own address as a marker; finding the same value afterwards proves that
  // the slot succeeds without writing its output.
  IServerMachine* machine = reinterpret_cast<IServerMachine*>(&machine);
  EXPECT_EQ(server->GetMachine(name.Get(), &machine), S_OK);
  EXPECT_EQ(machine, reinterpret_cast<IServerMachine*>(&machine));
  // The one slot here that answers E_NOTIMPL instead of quietly succeeding.
  EXPECT_EQ(server->UpdateConfiguration(nullptr), E_NOTIMPL);
  EXPECT_EQ(m_admin.TryAs<IServerObjectAdmin6>(), nullptr);

  // The slot hands out a new, blank portal configuration.
  ComPtr<IServerObjectConfiguration> configuration;
  EXPECT_EQ(server->CreateConfiguration(configuration.Put()), S_OK);
  ASSERT_TRUE(configuration);
  EXPECT_TRUE(configuration.TryAs<ILHBServerObjectConfiguration>());

  ComPtr<ISupportErrorInfo> errorInfo = m_admin.TryAs<ISupportErrorInfo>();
  ASSERT_TRUE(errorInfo);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IServerObjectAdmin3), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_ILHBServerObjectAdmin), S_OK);
  // The object does implement this interface, but does not announce error information for it.
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IRESTServerObjectAdmin), S_FALSE);
}

TEST_F(LHBAdminTest, KeepsOneCancelTrackerAtATime) {
  CountingUnknown first;
  CountingUnknown second;
  // CountingUnknown is no tracker, so this cast holds only while SetCancelTracker calls nothing
  // beyond the reference counting.
  EXPECT_EQ(m_admin->SetCancelTracker(reinterpret_cast<ICancelTracker*>(&first)), S_OK);
  // One reference belongs to the test and one to the administration; replacing the tracker brings
  // the count back to 1.
  EXPECT_EQ(first.Count(), 2u);
  EXPECT_EQ(m_admin->SetCancelTracker(reinterpret_cast<ICancelTracker*>(&second)), S_OK);
  EXPECT_EQ(first.Count(), 1u);
  EXPECT_EQ(second.Count(), 2u);
  // Clearing the tracker also matters for the cleanup: both counters are locals and are destroyed
  // before the fixture's m_admin.
  EXPECT_EQ(m_admin->SetCancelTracker(nullptr), S_OK);
  EXPECT_EQ(second.Count(), 1u);
}

TEST_F(LHBAdminTest, SignedInStringNeedsASignedInUserAndCreatesNothingWithout) {
  TestClassFactory factory;  // makes no sign-in state
  DWORD cookie = 0;
  // While this registration stands, creating the sign-in state goes through the counting factory,
  // so factory.made tells how often it was tried.
  ASSERT_EQ(CoRegisterClassObject(CLSID_PortalSignIn, &factory, CLSCTX_INPROC_SERVER, 0, &cookie),
            S_OK);
  EXPECT_EQ(m_admin->GetSignedInPortalString(nullptr), E_POINTER);
  BSTR text = reinterpret_cast<BSTR>(&text);
  EXPECT_EQ(m_admin->GetSignedInPortalString(&text), E_FAIL);
  EXPECT_EQ(text, nullptr);
  // The failure came from looking for existing sign-in state; none was created on the way.
  EXPECT_EQ(factory.made, 0);
  // The lookups the portal operations make create the sign-in state anew each time and pass
  // its failure on.
  Bstr url;
  EXPECT_EQ(GetPortalUrl(url.Put()), E_NOINTERFACE);
  EXPECT_EQ(GetPortalUserName(url.Put()), E_NOINTERFACE);
  EXPECT_EQ(factory.made, 2);
  // The factory is a local, so it must be revoked before the test returns, and before the lookup
  // below can reach the platform's own class.
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  // Then the platform's own state answers: it knows no portal.
  EXPECT_EQ(GetPortalUrl(url.Put()), S_OK);
  EXPECT_TRUE(url.Empty());
}

TEST_F(LHBAdminTest, LookupsReadTheProcessSignInState) {
  platform::PortalSignInSettings settings;
  settings.connectedToPortal = true;
  settings.portalUrl = u"https://portal.example.test/hub/";
  settings.signedInUser = u"publisher";
  // The sign-in state belongs to the process, not to m_admin, so the lookups see it without any
  // bind.
  platform::SetPortalSignIn(settings);
  Bstr url;
  EXPECT_EQ(GetPortalUrl(url.Put()), S_OK);
  EXPECT_EQ(url.View(), u"https://portal.example.test/hub/");
  Bstr user;
  EXPECT_EQ(GetPortalUserName(user.Put()), S_OK);
  EXPECT_EQ(user.View(), u"publisher");
  EXPECT_TRUE(IsUserConnectedToPortal());
  // The session's sign-in string names the user and the portal, and nothing secret.
  Bstr text;
  EXPECT_EQ(m_admin->GetSignedInPortalString(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"publisher @ https://portal.example.test/hub/");
  // Connected but nobody signed in: the session's text is empty, which is a failure.
  settings.signedInUser.clear();
  platform::SetPortalSignIn(settings);
  BSTR none = reinterpret_cast<BSTR>(&none);
  EXPECT_EQ(m_admin->GetSignedInPortalString(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);
  // Default settings end the sign-in, so tests that follow in this process do not inherit it.
  platform::SetPortalSignIn({});
  EXPECT_FALSE(IsUserConnectedToPortal());
}

TEST_F(LHBAdminTest, TypesComeFromAFreshCatalogOnEveryCall) {
  static std::atomic<int> s_counter{0};
  // The process id keeps parallel test processes apart, and the counter separates repeated runs
  // within one process.
  const fs::path folder = fs::temp_directory_path() / ("ltv-portal-" + std::to_string(::getpid()) +
                                                       "-" + std::to_string(++s_counter));
  fs::create_directories(folder / "Bin");
  const char* previous = std::getenv("LTV_INSTALL_DIR");
  // The value is copied because the pointer from getenv may no longer be valid once setenv changes
  // the variable.
  const std::string kept = previous ? previous : "";
  ::setenv("LTV_INSTALL_DIR", folder.c_str(), 1);
  ComPtr<IServerObjectAdmin5> server = m_admin.TryAs<IServerObjectAdmin5>();
  ComPtr<IEnumServerObjectType> types;
  // This failure must not be remembered: after the file is copied in, the same object has to
  // succeed.
  EXPECT_EQ(server->GetServerObjectTypes(types.Put()), E_FAIL);  // no catalog file installed
  fs::copy_file(fs::path(LTV_FIXTURES_DIR) / "ServerTypes.dat", folder / "Bin" / "ServerTypes.dat");
  ASSERT_EQ(server->GetServerObjectTypes(types.Put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(types->Count(&count), S_OK);
  EXPECT_GT(count, 0);
  // Only the pointer's nullness is used here, to tell a variable that was unset from one that was
  // set to an empty text.
  if (previous) {
    ::setenv("LTV_INSTALL_DIR", kept.c_str(), 1);
  } else {
    ::unsetenv("LTV_INSTALL_DIR");
  }
  // With an error code, a failed cleanup does not throw and so does not fail the test.
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

// A progress sink with an indicator, and the tracker that hands it out.
class FakeProgress final : public ComObject<FakeProgress, IProgressSink, IProgressStepper> {
 public:
  HRESULT put_Message(BSTR text) override {
    // A NULL text would be recorded as an empty message, so the size of the list shows whether
    // put_Message was called at all.
    messages.emplace_back(text ? text : u"");
    return S_OK;
  }
  HRESULT Step() override {
    ++position;
    return S_OK;
  }
  HRESULT get_MaxRange(LONG* outMaximum) override {
    *outMaximum = maximum;
    return S_OK;
  }
  HRESULT get_Position(LONG* outPosition) override {
    *outPosition = position;
    return S_OK;
  }
  HRESULT put_Position(LONG value) override {
    position = value;
    return S_OK;
  }

  std::vector<std::u16string> messages;
  LONG maximum = 3;
  // With a maximum of 3 and a start at 1, the first report moves to 2 and the second goes back to
  // 1, so the position does not rest at 3.
  LONG position = 1;

 private:
  ~FakeProgress() override = default;
};

// A tracker steered through its public fields: sink is what it hands out, answer and failContinue
// decide what Continue returns, and asked counts the calls.
class FakeTracker final : public ComObject<FakeTracker, ICancelTracker> {
 public:
  HRESULT get_ProgressSink(IProgressSink** outSink) override {
    *outSink = nullptr;
    // CopyTo gives the caller a reference of its own; without a sink the call still succeeds and
    // returns NULL.
    return sink ? sink.CopyTo(outSink) : S_OK;
  }
  HRESULT Continue(VARIANT_BOOL* outContinue) override {
    ++asked;
    // On failure the output is left unwritten, so a caller has to look at the returned code before
    // it trusts the value.
    if (!failContinue) *outContinue = answer;
    return failContinue ? E_FAIL : S_OK;
  }

  ComPtr<IProgressSink> sink;
  VARIANT_BOOL answer = VARIANT_TRUE;
  bool failContinue = false;
  int asked = 0;

 private:
  ~FakeTracker() override = default;
};

TEST(LHBProgressTest, ReportsStepsAndGoesOnOnlyForVariantTrue) {
  // Without a tracker nobody can cancel, so the work goes on.
  EXPECT_TRUE(LHBRestAdminContext::ReportProgressAndContinue(nullptr, u"nobody listens"));

  ComPtr<ICancelTracker> trackerRef = MakeObject<FakeTracker>();
  // The typed pointer gives access to the fake's fields and owns nothing; trackerRef keeps the
  // object alive.
  auto* tracker = static_cast<FakeTracker*>(trackerRef.Get());
  ComPtr<IProgressSink> sinkRef = MakeObject<FakeProgress>();
  auto* progress = static_cast<FakeProgress*>(sinkRef.Get());
  tracker->sink = sinkRef;
  EXPECT_TRUE(LHBRestAdminContext::ReportProgressAndContinue(tracker, u"Uploading"));
  EXPECT_EQ(progress->messages, std::vector<std::u16string>{u"Uploading"});
  EXPECT_EQ(progress->position, 2);
  // At the indicator's end it starts again at 1; no message is shown for NULL.
  EXPECT_TRUE(LHBRestAdminContext::ReportProgressAndContinue(tracker, nullptr));
  EXPECT_EQ(progress->position, 1);
  EXPECT_EQ(progress->messages.size(), 1u);

  struct Case {
    VARIANT_BOOL answer;
    bool fails;
    bool goOn;
  };
  // VARIANT_TRUE is -1, so an answer of 1 is not zero and still means stop. In the last case the
  // answer would allow going on, but the failed Continue overrules it.
  for (const Case& c : {Case{VARIANT_FALSE, false, false}, Case{1, false, false},
                        Case{VARIANT_TRUE, true, false}}) {
    SCOPED_TRACE(c.answer);
    tracker->answer = c.answer;
    tracker->failContinue = c.fails;
    EXPECT_EQ(LHBRestAdminContext::ReportProgressAndContinue(tracker, nullptr), c.goOn);
  }
  // Without a sink the tracker is still asked.
  tracker->sink = nullptr;
  tracker->answer = VARIANT_TRUE;
  tracker->failContinue = false;
  const int before = tracker->asked;
  EXPECT_TRUE(LHBRestAdminContext::ReportProgressAndContinue(tracker, u"x"));
  EXPECT_EQ(tracker->asked, before + 1);
}

// Unbound, every operation that sends fails with its code and nothing reaches the portal.
TEST_F(LHBAdminTest, UnboundOperationsFailWithoutARequest) {
  LocalHttpServer server;
  // The user is signed in to this server's address, so a request sent by mistake would arrive here
  // and be recorded.
  SignInToPortal(server.Url("/"));
  ComPtr<IServerObjectAdmin5> admin = m_admin.TryAs<IServerObjectAdmin5>();
  const Bstr name(u"Roads");
  const Bstr type(u"MapServer");
  ComPtr<IEnumServerObjectConfiguration> list;
  EXPECT_EQ(admin->GetConfigurations(list.Put()), E_FAIL);
  EXPECT_EQ(admin->DeleteConfiguration(name.Get(), type.Get()), E_FAIL);
  // Starts as VARIANT_TRUE so that the check after the two failing calls shows that the flag was
  // cleared.
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(m_admin->IsServiceNameAvailable(name.Get(), type.Get(), &flag), E_FAIL);
  EXPECT_EQ(m_admin->IsPublisher(&flag), E_FAIL);
  EXPECT_EQ(flag, VARIANT_FALSE);
  Bstr text;
  // The folder and content calls report E_INVALIDARG when unbound, where the other operations here
  // return E_FAIL.
  EXPECT_EQ(m_admin->GetUserFolders(text.Put()), E_INVALIDARG);
  ComPtr<IJsonObject> json;
  EXPECT_EQ(m_admin->GetUserContent(name.Get(), json.Put()), E_INVALIDARG);
  EXPECT_EQ(m_admin->GetPortalSelf(json.Put()), E_FAIL);
  ComPtr<IEnumLHBGroupInfo> groups;
  EXPECT_EQ(m_admin->GetUserGroups(groups.Put()), E_FAIL);
  ComPtr<IEnumLHBFederatedServerInfo> servers;
  EXPECT_EQ(m_admin->GetFederatedServers(servers.Put()), E_FAIL);
  // A value other than 0, so that the check below proves that the failing call reset it.
  LONGLONG left = 5;
  EXPECT_EQ(m_admin->GetStorageQuota(&left), E_FAIL);
  EXPECT_EQ(left, 0);
  Variant bits;
  EXPECT_EQ(m_admin->GetUserPrivileges(&bits), E_FAIL);
  double version = 0;
  EXPECT_EQ(m_admin.TryAs<IRESTServerObjectAdmin>()->GetServerVersion(&version), E_FAIL);
  // Checked after all the calls, so one look covers every operation above.
  EXPECT_TRUE(server.Requests().empty());
  platform::SetPortalSignIn({});
}

}  // namespace
}  // namespace ltv::test
