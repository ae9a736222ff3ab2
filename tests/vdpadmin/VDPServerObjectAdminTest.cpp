// VDPServerObjectAdmin and its request state: binding, the server kind and its gate, the slots
// of its own, and what it keeps once its connection is gone.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalHttpServer.h"
#include "vdpadmin/VDPRestAdminContext.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv::test {
namespace {

// Binds administration objects to a local server whose answers each test chooses. The outcome of
// the bind is stored and not checked here, because one test needs a bind that fails.
class VDPAdminTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }

  // A connection to the local server whose "adminUrl" is the server's `path`.
  ComPtr<ILTVServerConnectionImpl2> Connection(const std::string& path) {
    // The same property set configures the request object and travels in the connection, where the
    // bind finds "adminUrl".
    ComPtr<IPropertySet> set;
    EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
    const platform::String url = platform::String::FromUtf8(m_server.Url(path));
    EXPECT_EQ(set->SetProperty(Bstr(u"adminUrl").Get(), Variant::FromString(url.c_str())), S_OK);
    ComPtr<IRestRequester> requester;
    EXPECT_EQ(CreateRequester(set.Get(), requester), S_OK);
    return MakeObject<BindingConnection>(requester.Get(), set.Get());
  }
  // The answer is set for the path without a slash while the connection names it with one; they
  // meet because the bind cuts the slash. Each call replaces the stored connection and result, so
  // a test can bind in a loop, but must read m_bindResult before the next call.
  ComPtr<IVDPServerObjectAdmin> BoundAdmin(const char* answer) {
    m_server.Answer("/vdp/admin", 200, answer);
    ComPtr<IRESTServerObjectAdminImpl> admin =
        CreateByClsid<IRESTServerObjectAdminImpl>(CLSID_VDPServerObjectAdmin);
    EXPECT_TRUE(admin);
    m_connection = Connection("/vdp/admin/");
    m_bindResult = admin->BindConnection(m_connection.Get());
    return admin.TryAs<IVDPServerObjectAdmin>();
  }

  LocalHttpServer m_server;
  // Held by the fixture so that the connection stays alive while a test uses the admin object, and
  // so that a test can let go of it on purpose.
  ComPtr<ILTVServerConnectionImpl2> m_connection;
  // A failure until BoundAdmin has run, so a test that forgets to bind cannot pass its check.
  HRESULT m_bindResult = E_FAIL;
};

TEST_F(VDPAdminTest, BindAsksTheAdminUrlItselfOnce) {
  ComPtr<IVDPServerObjectAdmin> admin = BoundAdmin(R"({"currentVersion":2.5})");
  ASSERT_EQ(m_bindResult, S_OK);
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/vdp/admin");  // the one trailing "/" is cut
  EXPECT_EQ(requests[0].Field("f"), "json");
  double version = 0.0;
  EXPECT_EQ(admin->GetServerVersion(&version), S_OK);
  EXPECT_DOUBLE_EQ(version, 2.5);
  // -1 is neither of the expected results, so the 0 below must have been written by the call. The
  // answer names no server type, which counts as a mapping server.
  LONG kind = -1;
  EXPECT_EQ(admin->IsDataSourceServer(&kind), S_OK);
  EXPECT_EQ(kind, 0);
  // Still the one request of the bind: version and kind are answered from what it learnt.
  EXPECT_EQ(m_server.Requests().size(), 1u);
  EXPECT_EQ(admin->IsDataSourceServer(nullptr), E_POINTER);
}

TEST_F(VDPAdminTest, OnlyOneTrailingSlashIsCut) {
  // The last case separates cutting one slash from cutting them all: "/vdp/admin//" must be asked
  // as "/vdp/admin/".
  const std::pair<const char*, const char*> cases[] = {
      {"/vdp/admin", "/vdp/admin"}, {"/vdp/admin/", "/vdp/admin"}, {"/vdp/admin//", "/vdp/admin/"}};
  for (const auto& [adminUrl, asked] : cases) {
    SCOPED_TRACE(adminUrl);
    m_server.ClearLog();
    ComPtr<IRESTServerObjectAdminImpl> admin =
        CreateByClsid<IRESTServerObjectAdminImpl>(CLSID_VDPServerObjectAdmin);
    ComPtr<ILTVServerConnectionImpl2> connection = Connection(adminUrl);
    // No answer is set up for these paths, so the result of the bind is ignored; the path of its
    // single request is what counts.
    admin->BindConnection(connection.Get());
    ASSERT_EQ(m_server.Requests().size(), 1u);
    EXPECT_EQ(m_server.Requests()[0].path, asked);
  }
}

TEST_F(VDPAdminTest, ServerTypeDecidesTheKindAndTheGate) {
  struct Case {
    const char* answer;
    LONG dataSourceServer;
  };
  // "Java VDP" is matched without regard to case. An empty type and a missing one differ: the
  // empty text is simply another type and gives a data source server, while a missing member gives
  // a mapping server.
  const Case cases[] = {
      {R"({"serverType":"Java VDP","currentVersion":2})", 0},
      {R"({"serverType":"java vdp","currentVersion":2})", 0},
      {R"({"serverType":"","currentVersion":2})", 1},
      {R"({"serverType":"Native","currentVersion":2})", 1},
      {R"({"currentVersion":2})", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    ComPtr<IVDPServerObjectAdmin> admin = BoundAdmin(c.answer);
    ASSERT_EQ(m_bindResult, S_OK);
    LONG kind = -1;
    EXPECT_EQ(admin->IsDataSourceServer(&kind), S_OK);
    EXPECT_EQ(kind, c.dataSourceServer);
    // Drops the request of the bind, so the empty log at the end of the pass speaks for the two
    // gated calls alone.
    m_server.ClearLog();
    // The wrong kind is refused at the gate; the right one passes on to its argument checks.
    const HRESULT dataSource = admin->CreateDataSource(nullptr);
    const HRESULT mapping = admin->GetDataSourceMappings(nullptr);
    // Both calls get null on purpose. E_UNEXPECTED means the gate stopped the call, while
    // E_INVALIDARG or E_POINTER means it got through to its argument check.
    EXPECT_EQ(dataSource, c.dataSourceServer ? E_INVALIDARG : E_UNEXPECTED);
    EXPECT_EQ(mapping, c.dataSourceServer ? E_UNEXPECTED : E_POINTER);
    EXPECT_TRUE(m_server.Requests().empty());  // the version is known: the gate sends nothing
  }
}

TEST_F(VDPAdminTest, WithoutAVersionEveryGateAsksAgain) {
  ComPtr<IVDPServerObjectAdmin> admin = BoundAdmin(R"({"serverType":"Native"})");
  // An answer without "currentVersion" makes the bind fail, although its server type was readable.
  EXPECT_EQ(m_bindResult, E_FAIL);
  m_server.ClearLog();
  // The failed bind learnt the kind; the gate asks again because no version is known.
  EXPECT_EQ(admin->DeleteDataSource(Bstr(u"").Get()), E_INVALIDARG);
  EXPECT_EQ(admin->CreateDataSourceMapping(nullptr), E_UNEXPECTED);
  // One request for each gated call. Both calls are refused before their own operation, so these
  // are the gate's questions.
  EXPECT_EQ(m_server.Requests().size(), 2u);
}

TEST_F(VDPAdminTest, UnboundObjectIsAMappingServerThatSendsNothing) {
  ComPtr<IVDPServerObjectAdmin> admin =
      CreateByClsid<IVDPServerObjectAdmin>(CLSID_VDPServerObjectAdmin);
  ASSERT_TRUE(admin);
  // With no server asked yet, the kind is that of a mapping server, so a data source operation
  // stops at the gate before its null argument is looked at.
  EXPECT_EQ(admin->CreateDataSource(nullptr), E_UNEXPECTED);
  double version = 0.0;
  EXPECT_EQ(admin->GetServerVersion(&version), E_FAIL);
  ComPtr<IRESTServerObjectAdminImpl> binding = admin.TryAs<IRESTServerObjectAdminImpl>();
  // A null connection is reported as E_FAIL, not as a bad argument.
  EXPECT_EQ(binding->BindConnection(nullptr), E_FAIL);
}

TEST_F(VDPAdminTest, SlotsOfItsOwnAndTheInterfacesItAnswers) {
  ComPtr<IVDPServerObjectAdmin> admin =
      CreateByClsid<IVDPServerObjectAdmin>(CLSID_VDPServerObjectAdmin);
  ASSERT_TRUE(admin);
  // The variable's own address serves as a non-null junk value, so a slot that writes null can be
  // told from one that writes nothing.
  IItemInfo* info = reinterpret_cast<IItemInfo*>(&info);
  // This slot succeeds and clears its result, unlike GetFolders below. A caller of GetFolders has
  // to set its pointer to null beforehand.
  EXPECT_EQ(admin->GetServiceItemInfo(nullptr, nullptr, nullptr, &info), S_OK);
  EXPECT_EQ(info, nullptr);
  ComPtr<IServerObjectAdmin5> server = admin.TryAs<IServerObjectAdmin5>();
  ASSERT_TRUE(server);
  IEnumBSTR* folders = reinterpret_cast<IEnumBSTR*>(&folders);
  EXPECT_EQ(server->GetFolders(nullptr, &folders), S_OK);
  EXPECT_EQ(folders, reinterpret_cast<IEnumBSTR*>(&folders));  // left untouched
  EXPECT_EQ(server->StartConfiguration(Bstr(u"a").Get(), Bstr(u"b").Get()), E_FAIL);  // unbound
  // IServerObjectAdmin5 is the newest of these interfaces the object answers to.
  EXPECT_EQ(admin.TryAs<IServerObjectAdmin6>(), nullptr);
  // The base interface and IServerObjectAdmin5 are served by one and the same pointer. The casts
  // to void compare the addresses without any conversion between the types.
  EXPECT_EQ(static_cast<void*>(admin.TryAs<IServerObjectAdmin>().Get()),
            static_cast<void*>(server.Get()));

  ComPtr<ISupportErrorInfo> errorInfo = admin.TryAs<ISupportErrorInfo>();
  ASSERT_TRUE(errorInfo);
  // Error texts are promised for the administration interfaces, older ones included, but not for
  // the two REST interfaces, although the object can be bound through one of them.
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IVDPServerObjectAdmin), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IServerObjectAdmin3), S_OK);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IRESTServerObjectAdmin), S_FALSE);
  EXPECT_EQ(errorInfo->InterfaceSupportsErrorInfo(IID_IRESTServerObjectAdminImpl), S_FALSE);
}

TEST_F(VDPAdminTest, EveryFailureCarriesAText) {
  // A data source server with a known version: the gate lets the data source calls through without
  // a request and refuses the mapping call.
  ComPtr<IVDPServerObjectAdmin> admin = BoundAdmin(R"({"serverType":"Native","currentVersion":2})");
  ASSERT_EQ(m_bindResult, S_OK);
  // The calls are lambdas without captures, so they fit a plain function pointer. An empty text
  // marks the row whose wording comes from the request component.
  struct Case {
    const char* what;
    HRESULT (*call)(IVDPServerObjectAdmin*);
    HRESULT result;
    std::u16string text;
  };
  const Case cases[] = {
      {"an empty name", [](IVDPServerObjectAdmin* a) { return a->DeleteDataSource(nullptr); },
       E_INVALIDARG,
       u"A name, configuration or property the operation needs is missing, empty or of the "
       u"wrong kind."},
      {"no result pointer", [](IVDPServerObjectAdmin* a) { return a->GetDataSources(nullptr); },
       E_POINTER, u"A place for the result is needed."},
      {"the other kind", [](IVDPServerObjectAdmin* a) { return a->GetDataSourceMappings(nullptr); },
       E_UNEXPECTED, u"Only a mapping server offers this."},
      // The local server has no such resource: the request component's own text stays.
      {"a refused request",
       [](IVDPServerObjectAdmin* a) {
         // A real place for the result is given, so the call passes its argument check and fails
         // on the request itself.
         IEnumBSTR* names = nullptr;
         return a->GetDataSources(&names);
       },
       E_FAIL, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HRESULT hr = c.call(admin.Get());
    // Taken straight after the call, because the error belongs to the thread and a later call
    // could replace it.
    const ThreadError error = TakeThreadError();
    EXPECT_TRUE(error.present);
    if (!c.text.empty()) {
      EXPECT_EQ(hr, c.result);
      EXPECT_EQ(error.description, c.text);
    } else {
      // For the row without a text, any failure code will do; its result column is not compared.
      EXPECT_TRUE(FAILED(hr));
      EXPECT_FALSE(error.description.empty());
      // The request component's text must not be replaced by this general wording.
      EXPECT_EQ(error.description.find(u"The operation could not"), std::u16string::npos);
    }
  }
}

// The slots a spatial data server has nothing behind succeed at once, send nothing and leave
// their out-parameters as the caller set them.
TEST_F(VDPAdminTest, SlotsWithoutAnOperationSucceedAndTouchNothing) {
  ComPtr<IVDPServerObjectAdmin> bound = BoundAdmin(R"({"currentVersion":2.5})");
  ComPtr<IServerObjectAdmin5> admin = bound.TryAs<IServerObjectAdmin5>();
  m_server.ClearLog();
  // The address of a local variable is a non-null value that can be recognised afterwards. It is
  // cast to interface pointers but must not be used as one.
  int marker = 0;
  void* const mark = &marker;
  const Bstr name(u"x");
  // One signature serves every slot: those without a name or a result ignore the parameter. The
  // casts let a single void pointer stand in for each type of result.
  struct Case {
    const char* slot;
    HRESULT (*call)(IServerObjectAdmin5*, BSTR, void**);
  };
  const Case cases[] = {
      {"CreateServerDirectory",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->CreateServerDirectory(reinterpret_cast<IServerDirectory**>(out));
       }},
      {"GetServerDirectories",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->GetServerDirectories(reinterpret_cast<IEnumServerDirectory**>(out));
       }},
      {"CreateConfiguration",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->CreateConfiguration(reinterpret_cast<IServerObjectConfiguration**>(out));
       }},
      {"CreateMachine",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->CreateMachine(reinterpret_cast<IServerMachine**>(out));
       }},
      {"GetMachines",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->GetMachines(reinterpret_cast<IEnumServerMachine**>(out));
       }},
      {"GetMachine",
       [](IServerObjectAdmin5* a, BSTR n, void** out) {
         return a->GetMachine(n, reinterpret_cast<IServerMachine**>(out));
       }},
      {"GetSystemProperties",
       [](IServerObjectAdmin5* a, BSTR, void** out) {
         return a->GetSystemProperties(reinterpret_cast<IPropertySet**>(out));
       }},
      {"GetFolderInfo",
       [](IServerObjectAdmin5* a, BSTR n, void** out) {
         return a->GetFolderInfo(n, reinterpret_cast<IPropertySet**>(out));
       }},
      {"GetFolderConfigurations",
       [](IServerObjectAdmin5* a, BSTR n, void** out) {
         return a->GetFolderConfigurations(n,
                                           reinterpret_cast<IEnumServerObjectConfiguration**>(out));
       }},
      {"CreateFolder", [](IServerObjectAdmin5* a, BSTR n, void**) { return a->CreateFolder(n); }},
      {"DeleteMachine", [](IServerObjectAdmin5* a, BSTR n, void**) { return a->DeleteMachine(n); }},
      {"RenameFolder",
       [](IServerObjectAdmin5* a, BSTR n, void**) { return a->RenameFolder(n, n); }},
      {"ReservedSlot30", [](IServerObjectAdmin5* a, BSTR, void**) { return a->ReservedSlot30(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // Set afresh for each slot, so a slot that overwrote it cannot affect the next row.
    void* out = mark;
    EXPECT_EQ(c.call(admin.Get(), name.Get(), &out), S_OK);
    // This tells something only for slots that take a result pointer; for the others the return
    // value and the request log are the test.
    EXPECT_EQ(out, mark);
  }
  // The log was cleared before the loop, so this one check covers the whole table.
  EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(VDPAdminTest, OutlivesItsConnectionWithoutReachingIt) {
  ComPtr<IVDPServerObjectAdmin> admin = BoundAdmin(R"({"currentVersion":2.5})");
  ASSERT_EQ(m_bindResult, S_OK);
  // The object is told to forget the connection before the fixture drops its own reference; the
  // order keeps it from holding on to one that may be gone.
  EXPECT_EQ(admin.TryAs<IRESTServerObjectAdminImpl2>()->ForgetConnection(), S_OK);
  m_connection = nullptr;
  const auto& context =
      static_cast<VDPServerObjectAdmin*>(static_cast<IVDPServerObjectAdmin*>(admin.Get()))
          ->Context();
  EXPECT_EQ(context.Connection(), nullptr);
  // The request object outlasts the connection it came from, because the context holds on to it
  // separately.
  EXPECT_NE(context.Requester(), nullptr);
  LONG kind = -1;
  // The kind was learnt at the bind, so the question needs no connection.
  EXPECT_EQ(admin->IsDataSourceServer(&kind), S_OK);
}

}  // namespace
}  // namespace ltv::test
