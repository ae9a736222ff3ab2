// MeridonServerObjectAdmin and its request state: binding, the server check, the checked
// request, the interfaces it answers and what it keeps once its connection is gone.
#include <gtest/gtest.h>

#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/ResultCodes.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/HttpComponents.h"
#include "siteadmin/MeridonRestAdminContext.h"
#include "siteadmin/MeridonServerObjectAdmin.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"

namespace ltv::test {
namespace {

// Checks how the administration takes over a connection, asks the admin root for the server's
// version and then sends requests of its own. AdminProperties and SiteConnection build a
// connection from a property set and a requester, and BindConnection takes both out of it. A bind
// queries the admin root at once, so the root's answer must be set up before it, and a test that
// counts later requests clears the log in between. Failures are read from the thread's error
// object, which is cleared beforehand where a leftover could mislead. The requester is kept by
// reference but the connection is not, which the last test relies on.
ComPtr<IPropertySet> AdminProperties(const std::string& adminUrl) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  // An empty address leaves the property out altogether, which gives the case of a connection
  // without "adminUrl".
  if (!adminUrl.empty()) {
    const platform::String url(platform::Utf8ToUtf16(adminUrl));
    EXPECT_EQ(set->SetProperty(Bstr(u"adminUrl").Get(), Variant::FromString(url.c_str())), S_OK);
  }
  return set;
}

// A connection to the local site whose "adminUrl" is `adminUrl`, with a real request object.
ComPtr<ILTVServerConnectionImpl2> SiteConnection(const std::string& adminUrl) {
  // The same set configures the requester and is handed out by the connection, so both see one
  // "adminUrl".
  ComPtr<IPropertySet> properties = AdminProperties(adminUrl);
  ComPtr<IRestRequester> requester;
  EXPECT_EQ(CreateRequester(properties.Get(), requester), S_OK);
  return MakeObject<BindingConnection>(requester.Get(), properties.Get());
}

// Each test gets a new fixture and with it a new server, so answers and logged requests do not
// carry over between tests.
class MeridonAdminTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the first object is created by class id.
    RegisterLibraryClasses();
    // The default answer lets a bind succeed. A test that needs another one sets it for the same
    // path before it binds.
    m_server.Answer("/admin/", 200, R"({"currentVersion":10.91})");
  }
  LocalHttpServer m_server;
};

TEST_F(MeridonAdminTest, BindCutsOneSlashAndChecksTheAdminRoot) {
  struct Case {
    const char* adminPath;
    const char* requestedPath;
  };
  // One trailing slash is cut and one is added for the request. "/admin/" and "/admin" both become
  // "/admin" and ask for "/admin/"; "/admin//" becomes "/admin/" and asks for "/admin//".
  const Case cases[] = {{"/admin/", "/admin/"}, {"/admin", "/admin/"}, {"/admin//", "/admin//"}};
  m_server.Answer("/admin//", 200, R"({"currentVersion":10.91})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adminPath);
    // The server is shared by all rounds, so the log must be emptied for the count of 1 below to
    // hold.
    m_server.ClearLog();
    MeridonRestAdminContext context;
    // Held in a variable because the context keeps only a plain pointer, which is compared below
    // while the object is still alive.
    ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection(m_server.Url(c.adminPath));
    ASSERT_EQ(context.BindConnection(connection.Get()), S_OK);
    EXPECT_EQ(context.Connection(), static_cast<IUnknown*>(connection.Get()));
    // The properties name no timeout, so this is the value a bound context starts with.
    EXPECT_EQ(context.Timeout(), 600);
    const auto requests = m_server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, c.requestedPath);
    EXPECT_EQ(requests[0].Field("f"), "json");
    // The version is known now: asking again sends nothing.
    double version = 0.0;
    EXPECT_EQ(context.GetServerVersion(&version), S_OK);
    EXPECT_DOUBLE_EQ(version, 10.91);
    EXPECT_EQ(m_server.Requests().size(), 1u);
  }
}

TEST_F(MeridonAdminTest, BindRefusesConnectionsItCannotUseBeforeSendingAnything) {
  ComPtr<IPropertySet> properties = AdminProperties(m_server.Url("/admin/"));
  ComPtr<IRestRequester> requester;
  // The requester and the address are usable, so each case below fails only because of the one
  // piece it lacks.
  ASSERT_EQ(CreateRequester(properties.Get(), requester), S_OK);
  // In order: no connection, an object without the needed interface, no requester, no properties,
  // and properties without "adminUrl".
  const ComPtr<IUnknown> cases[] = {
      nullptr,
      ComPtr<IUnknown>(properties.Get()),  // no ILTVServerConnectionImpl2
      ComPtr<IUnknown>(MakeObject<BindingConnection>(nullptr, properties.Get()).Get()),
      ComPtr<IUnknown>(MakeObject<BindingConnection>(requester.Get(), nullptr).Get()),
      ComPtr<IUnknown>(
          MakeObject<BindingConnection>(requester.Get(), AdminProperties("").Get()).Get()),
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    MeridonRestAdminContext context;
    EXPECT_EQ(context.BindConnection(cases[i].Get()), E_FAIL);
  }
  // The log is not cleared between rounds, so this one check covers all the cases.
  EXPECT_TRUE(m_server.Requests().empty());
}

// One answer of the admin root and what the bind makes of it.
struct CheckCase {
  const char* name;
  int status;
  const char* body;
  // Compared exactly only when the status is 200; for other statuses the test asks just for a
  // failure.
  HRESULT result;
  const char16_t* description;  // the description-only error object, or NULL for none
  bool askedAgain;              // no version above 0 was kept
};

class MeridonServerCheck : public MeridonAdminTest,
                           public ::testing::WithParamInterface<CheckCase> {};

TEST_P(MeridonServerCheck, AcceptsOnlyASiteWithAVersion) {
  const CheckCase& c = GetParam();
  // Replaces the fixture's answer, and must do so before the bind, which reads it.
  m_server.Answer("/admin/", c.status, c.body);
  MeridonRestAdminContext context;
  SetErrorInfo(0, nullptr);
  const HRESULT bound = context.BindConnection(SiteConnection(m_server.Url("/admin")).Get());
  if (c.result == S_OK) {
    EXPECT_EQ(bound, S_OK);
  } else if (c.status == 200) {
    EXPECT_EQ(bound, c.result);
  } else {
    EXPECT_TRUE(FAILED(bound));
  }
  // With a null description the error object is not compared at all.
  if (c.description) {
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description, c.description);
    // An empty source shows that the error was made with a description only, unlike one passed on
    // from a requester.
    EXPECT_TRUE(error.source.empty());
  }
  // A failed check keeps what the bind took, so a later call asks again.
  EXPECT_NE(context.Requester(), nullptr);
  m_server.ClearLog();
  double version = 0.0;
  // The result is ignored because the repeated check may fail again; only whether a request went
  // out matters.
  context.GetServerVersion(&version);
  // A version of 0 counts as not known: the bind in "ZeroVersionIsNotKept" succeeds, yet this call
  // asks the site again.
  EXPECT_EQ(m_server.Requests().size(), c.askedAgain ? 1u : 0u);
}

// An empty "serverType" is treated like a missing one, while any text such as "X" means another
// kind of server, even when a version is given.
INSTANTIATE_TEST_SUITE_P(
    Answers, MeridonServerCheck,
    ::testing::Values(CheckCase{"Site", 200, R"({"currentVersion":11.1})", S_OK, nullptr, false},
                      CheckCase{"EmptyServerType", 200,
                                R"({"serverType":"","currentVersion":11.1})", S_OK, nullptr, false},
                      CheckCase{"OtherServer", 200, R"({"serverType":"X","currentVersion":10.1})",
                                E_FAIL, u"Wrong connection type.", true},
                      CheckCase{"NoVersion", 200, R"({"status":"ok"})", E_FAIL, nullptr, true},
                      CheckCase{"ZeroVersionIsNotKept", 200, R"({"currentVersion":0})", S_OK,
                                nullptr, true},
                      CheckCase{"Refused", 500, R"({"error":{"code":500,"message":"down"}})",
                                E_FAIL, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A request object that fails as an unreachable server does, with an error object of its own.
class UnreachableRequester final : public ComObject<UnreachableRequester, IRestRequester> {
 public:
  static constexpr const OLECHAR* kClassName = u"UnreachableRequester";
  // Leaves an error object with both a description and a source on the thread, so the test can see
  // which of them the bind changes. The answer pointer is not touched.
  HRESULT Send(BSTR, LONG, IRequestParameterList*, IJsonObject**) override {
    ComPtr<ICreateErrorInfo> creator;
    CreateErrorInfo(creator.Put());
    creator->SetDescription(const_cast<LPOLESTR>(u"socket closed"));
    creator->SetSource(const_cast<LPOLESTR>(u"HttpRequester"));
    ComPtr<IErrorInfo> info;
    // SetErrorInfo takes the IErrorInfo side of the object, while the texts are set through
    // ICreateErrorInfo, so the other interface is queried here.
    creator.As(info.Put());
    SetErrorInfo(0, info.Get());
    // Differs from the E_FAIL that the context gives for its own refusals, so the test can tell
    // that the requester's code is passed through.
    return E_UNEXPECTED;
  }
  HRESULT SendRaw(BSTR, LONG, IRequestParameterList*, IUnknown**) override { return E_NOTIMPL; }
  HRESULT SendMultipart(BSTR, IPropertySetArray*, IJsonObject**) override { return E_NOTIMPL; }

 private:
  ~UnreachableRequester() override = default;
};

TEST_F(MeridonAdminTest, AnUnreachableServerIsSaidSoInTheRequestersErrorObject) {
  ComPtr<IRestRequester> requester = MakeObject<UnreachableRequester>();
  MeridonRestAdminContext context;
  EXPECT_EQ(context.BindConnection(
                MakeObject<BindingConnection>(requester.Get(), AdminProperties("http://h/a").Get())
                    .Get()),
            E_UNEXPECTED);
  const ThreadError error = TakeThreadError();
  // The requester's "socket closed" gives way to a general text, but its source stays, so a caller
  // still learns where the failure arose.
  EXPECT_EQ(error.description, u"Cannot connect to this server.");
  EXPECT_EQ(error.source, u"HttpRequester");
}

// One answer to a request sent after the bind, and the result and error text it should lead to.
struct CheckedCase {
  const char* name;
  const char* body;
  HRESULT result;
  // Null means that no error object may be present, which is stricter than a null in CheckCase.
  const char16_t* description;
};

class MeridonCheckedRequest : public MeridonAdminTest,
                              public ::testing::WithParamInterface<CheckedCase> {};

TEST_P(MeridonCheckedRequest, ReadsTheStatusAndDescribesFailures) {
  const CheckedCase& c = GetParam();
  // The path is the bound root followed by the part the test appends below.
  m_server.Answer("/admin/services/a.MapServer/start/", 200, c.body);
  MeridonRestAdminContext context;
  ASSERT_EQ(context.BindConnection(SiteConnection(m_server.Url("/admin")).Get()), S_OK);
  // Removes the GET of the bind, so that the first logged request is the one under test.
  m_server.ClearLog();
  ComPtr<IRequestParameterList> parameters;
  ASSERT_EQ(BqCreateInstance(CLSID_RequestParameterList, parameters.Put()), S_OK);
  parameters->AddString(Bstr(u"f").Get(), Bstr(u"json").Get());
  SetErrorInfo(0, nullptr);
  // AdminUrl has no slash at its end, so the appended part starts with one. The 0 is sent as a
  // POST, as checked below.
  EXPECT_EQ(context.SendCheckedRequest(context.AdminUrl() + u"/services/a.MapServer/start/", 0,
                                       parameters.Get()),
            c.result);
  // Taken in both branches, so no error object stays on the thread after the test.
  const ThreadError error = TakeThreadError();
  if (c.description) {
    EXPECT_EQ(error.description, c.description);
    EXPECT_TRUE(error.source.empty());
  } else {
    // This also covers the answer without a status, which fails with E_FAIL but leaves no text.
    EXPECT_FALSE(error.present);
  }
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].Field("f"), "json");
}

// Parts are joined with a comma, a line break and a space, and empty messages are skipped: "A",
// "", "B" gives "A,\n B". Without messages the generic text comes first. In "MachineReports" the
// detail "M" follows, then m1 with only its failed report "x", as "y" is STARTED. m2 is left out
// because the machine itself is started, despite its failed report, and the last machine has no
// name.
INSTANTIATE_TEST_SUITE_P(
    Answers, MeridonCheckedRequest,
    ::testing::Values(CheckedCase{"SuccessInCapitals", R"({"status":"SUCCESS"})", S_OK, nullptr},
                      CheckedCase{"NoStatus", R"({"code":1})", E_FAIL, nullptr},
                      CheckedCase{"Messages", R"({"status":"error","messages":["A","","B"]})",
                                  E_LTV_SERVER_REQUEST_FAILED, u"ERROR: A,\n B"},
                      CheckedCase{"NothingSaid", R"({"status":"failed"})",
                                  E_LTV_SERVER_REQUEST_FAILED, u"ERROR: Generic Server Error."},
                      CheckedCase{
                          "MachineReports",
                          R"({"status":"error","detail":{"message":"M","machines":[)"
                          R"({"machine":"m1","state":"STOPPED","reports":[)"
                          R"({"state":"FAILED","message":"x"},{"state":"STARTED","message":"y"}]},)"
                          R"({"machine":"m2","state":"started","reports":[)"
                          R"({"state":"FAILED","message":"z"}]},)"
                          R"({"state":"STOPPED","reports":[{"state":"FAILED","message":"w"}]}]}})",
                          E_LTV_SERVER_REQUEST_FAILED,
                          u"ERROR: Generic Server Error.,\n M,\n Machine: m1 [x],\n "
                          u"Machine: no machine name [w]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MeridonAdminTest, ClassAnswersTheSiteInterfacesAndNarrowsErrorInfo) {
  ComPtr<IRESTServerObjectAdminImpl> admin =
      CreateByClsid<IRESTServerObjectAdminImpl>(CLSID_MeridonServerObjectAdmin);
  ASSERT_TRUE(admin);
  ComPtr<IServerObjectAdmin3> third = admin.TryAs<IServerObjectAdmin3>();
  ComPtr<IServerObjectAdmin6> sixth = admin.TryAs<IServerObjectAdmin6>();
  ASSERT_TRUE(third && sixth);
  // Both versions share one address, so they belong to a single inheritance chain and not to
  // separate bases of the class.
  EXPECT_EQ(static_cast<void*>(third.Get()), static_cast<void*>(sixth.Get()));
  ComPtr<IRESTServerObjectAdmin> rest = admin.TryAs<IRESTServerObjectAdmin>();
  ComPtr<IMeridonServerObjectAdmin> site = admin.TryAs<IMeridonServerObjectAdmin>();
  ASSERT_TRUE(rest && site);
  EXPECT_EQ(static_cast<void*>(rest.Get()), static_cast<void*>(site.Get()));

  ComPtr<ISupportErrorInfo> errorInfo = admin.TryAs<ISupportErrorInfo>();
  ASSERT_TRUE(errorInfo);
  // Written out by value; the class must report error support for this interface too.
  const IID kOther = {0x1D869AB1, 0xDB39, 0x4CB8, {0x9E, 0x95, 0xA6, 0x4A, 0xC2, 0xBE, 0xB0, 0x29}};
  struct Case {
    const IID* iid;
    HRESULT answer;
  };
  // The two S_FALSE rows are interfaces that the object does answer, as the queries above show.
  // Supporting an interface and offering error information for it are separate here.
  const Case cases[] = {{&IID_IMeridonServerObjectAdmin, S_OK},
                        {&IID_IServerObjectAdmin6, S_OK},
                        {&kOther, S_OK},
                        {&IID_IRESTServerObjectAdmin, S_FALSE},
                        {&IID_IRESTServerObjectAdminImpl, S_FALSE}};
  for (const Case& c : cases) {
    EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(*c.iid), c.answer);
  }
  // The slots that are not built yet, like the reserved ones, answer E_NOTIMPL.
  EXPECT_EQ(sixth->ReservedSlot19(nullptr, nullptr), E_NOTIMPL);
  // Built slots of an unbound administration fail without a site to ask.
  ComPtr<IServerObjectConfigurationStatus> status;
  // E_FAIL and not E_NOTIMPL: the method is there but has no site to ask, and it leaves the output
  // empty.
  EXPECT_EQ(sixth->GetConfigurationStatus(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), status.Put()),
            E_FAIL);
  EXPECT_FALSE(status);
  EXPECT_EQ(site->ClearRestCache(), E_FAIL);
  Bstr url, path;
  EXPECT_EQ(site->GetImageServicePath(Bstr(u"a").Get(), url.Put(), path.Put()), E_FAIL);
}

TEST_F(MeridonAdminTest, OutlivesItsConnectionWithoutReachingIt) {
  ComPtr<IRESTServerObjectAdminImpl2> admin =
      CreateByClsid<IRESTServerObjectAdminImpl2>(CLSID_MeridonServerObjectAdmin);
  ASSERT_TRUE(admin);
  // Taken as a baseline, so the later check does not depend on how many connections are alive at
  // this point.
  const int liveBefore = BindingConnection::s_live;
  {
    // The inner block holds the only lasting reference, so the connection ends at the closing
    // brace while the administration lives on.
    ComPtr<ILTVServerConnectionImpl2> connection = SiteConnection(m_server.Url("/admin"));
    ASSERT_EQ(admin->BindConnection(connection.Get()), S_OK);
    // As the connection does on its way out.
    EXPECT_EQ(admin->ForgetConnection(), S_OK);
  }
  EXPECT_EQ(BindingConnection::s_live, liveBefore);  // the admin held no reference
  // The cast relies on the class id creating exactly this class. The context is part of the
  // administration, so the reference is good only while `admin` holds it.
  const auto& context = static_cast<MeridonServerObjectAdmin*>(admin.Get())->Context();
  EXPECT_EQ(context.Connection(), nullptr);
  // What it took by reference still serves.
  ASSERT_NE(context.Requester(), nullptr);
  double version = 0.0;
  // The bind has already read the version, so this is answered from what was kept, without the
  // connection.
  EXPECT_EQ(admin.TryAs<IRESTServerObjectAdmin>()->GetServerVersion(&version), S_OK);
  EXPECT_DOUBLE_EQ(version, 10.91);
}

}  // namespace
}  // namespace ltv::test
