// Starting and stopping services, clusters and machines, renaming a service, a folder's
// information, registered folders and a user's privilege, against the local site's log.
#include <functional>
#include <string>
#include <vector>

#include "LTVClient/ResultCodes.h"
#include "frame/EnumBSTR.h"
#include "frame/HeapArray.h"
#include "platform/http/HttpResults.h"
#include "SiteAdminTestSupport.h"

namespace ltv::test {
namespace {

// An enumerator of `texts`, in order.
ComPtr<IEnumBSTR> Strings(std::initializer_list<const char16_t*> texts) {
  // `held` owns the texts while `strings` lists them as raw BSTRs, so it has to live until the
  // enumerator is built.
  std::vector<Bstr> held;
  HeapArray<BSTR> strings;
  for (const char16_t* text : texts) {
    held.emplace_back(text);
    // Index -1 adds at the end, keeping the order that the RegisterFolders cases depend on.
    strings.InsertAt(held.back().Get(), -1);
  }
  return MakeObject<EnumBSTR>(strings);
}

// An empty list gives an empty set, not a null one. UpdateFolderInfo accepts the first and answers
// the second with E_POINTER.
ComPtr<IPropertySet> FolderInfo(std::initializer_list<std::pair<const char16_t*, Variant>> values) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, set.Put()), S_OK);
  for (const auto& [name, value] : values) set->SetProperty(Bstr(name).Get(), value);
  return set;
}

// The same service name and type exist in the root and in "Maps", so an operation that reached the
// wrong one would show in the states checked afterwards.
class MeridonRunStateTest : public SiteAdminTest {
 protected:
  void SetUp() override {
    SiteAdminTest::SetUp();
    Services().AddFolder("Maps");
    Services().AddService("", "Roads", "MapServer");
    Services().AddService("Maps", "Roads", "MapServer");
  }
};

// One operation with the single request it must cause. `call` is given both interfaces because the
// operations are divided between them; each lambda uses the one it needs.
struct RequestCase {
  const char* name;
  std::function<HRESULT(IMeridonServerObjectAdmin*, IServerObjectAdmin6*)> call;
  HRESULT result;
  const char* method;
  const char* path;  // below the admin URL
  std::vector<std::string> fields;
};

// The cases share one site and run in table order, and the checks after the loop depend on that.
// Maps/Roads is started, stopped and then renamed to Streets, so Streets must end as STOPPED and
// the old name must be gone.
TEST_F(MeridonRunStateTest, EachOperationSendsItsPathAndFieldsInOrder) {
  const RequestCase cases[] = {
      {"StartInTheRoot",
       [](auto*, auto* admin) { return admin->StartConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get()); },
       S_OK, "POST", "/services/Roads.MapServer/start/", {"f=json"}},
      {"StartInAFolder",
       [](auto*, auto* admin) {
         // The name is split at its slash: "Maps" becomes a path segment and "Roads" is joined to
         // the type.
         return admin->StartConfiguration(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get());
       },
       S_OK, "POST", "/services/Maps/Roads.MapServer/start/", {"f=json"}},
      {"StopWithALeadingSlashIsNoFolder",
       [](auto*, auto* admin) {
         // The leading slash is not trimmed, which leaves an empty folder segment and a double
         // slash. The site answers not found, and the root's own Roads keeps running, as the
         // STARTED check at the end shows.
         return admin->StopConfiguration(Bstr(u"/Roads").Get(), Bstr(u"MapServer").Get());
       },
       E_HTTP_NOT_FOUND, "POST", "/services//Roads.MapServer/stop/", {"f=json"}},
      {"StopInAFolder",
       [](auto*, auto* admin) {
         return admin->StopConfiguration(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get());
       },
       S_OK, "POST", "/services/Maps/Roads.MapServer/stop/", {"f=json"}},
      {"StartCluster", [](auto* site, auto*) { return site->StartCluster(Bstr(u"default").Get()); },
       S_OK, "POST", "/clusters/default/start/", {"f=json"}},
      {"StopCluster", [](auto* site, auto*) { return site->StopCluster(Bstr(u"default").Get()); },
       S_OK, "POST", "/clusters/default/stop/", {"f=json"}},
      {"StartMachine", [](auto* site, auto*) { return site->StartMachine(Bstr(u"M1").Get()); },
       S_OK, "POST", "/machines/M1/start/", {"f=json"}},
      {"StopMachine", [](auto* site, auto*) { return site->StopMachine(Bstr(u"M1").Get()); },
       S_OK, "POST", "/machines/M1/stop/", {"f=json"}},
      {"RenameSendsTheNameWithoutItsFolder",
       [](auto* site, auto*) {
         // The folder goes into the path only; serviceName carries just "Roads", and the new name
         // is given without a folder.
         return site->RenameService(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                    Bstr(u"Streets").Get());
       },
       S_OK, "POST", "/services/Maps/renameService",
       {"f=json", "serviceName=Roads", "serviceType=MapServer", "serviceNewName=Streets"}},
      {"RootFolderInfo",
       [](auto*, auto* admin) {
         // "/" means the root, so the path has no folder segment. Missing values are still sent:
         // the description as one space and webEncrypted as nothing.
         return admin->UpdateFolderInfo(Bstr(u"/").Get(), FolderInfo({}).Get());
       },
       S_OK, "POST", "/services/editFolder", {"f=json", "description= ", "webEncrypted="}},
      {"FolderInfoTakesOnlyText",
       [](auto*, auto* admin) {
         // The boolean true is not turned into text, so webEncrypted goes out empty, just as if it
         // had not been set.
         return admin->UpdateFolderInfo(
             Bstr(u"Maps").Get(),
             FolderInfo({{u"description", Variant::FromString(u"City maps")},
                         {u"webEncrypted", Variant::FromBool(true)}})
                 .Get());
       },
       S_OK, "POST", "/services/Maps/editFolder",
       {"f=json", "description=City maps", "webEncrypted="}},
      {"RegisterFoldersStopsAtAnEmptyName",
       [](auto* site, auto*) {
         // The empty name ends the list, so "b" after it is never sent and the call still
         // succeeds. This operation sends its JSON as the only field, without "f=json".
         return site->RegisterFolders(Bstr(u"Maps/Roads").Get(), Bstr(u"MapServer").Get(),
                                      Strings({u"a", u"", u"b"}).Get());
       },
       S_OK, "POST", "/services/Maps/Roads.MapServer/registerFolders/",
       {R"(folders={"folders":["a"]})"}},
      {"RegisterFoldersKeepsAQuoteInsideItsName",
       [](auto* site, auto*) {
         // The quote is escaped inside the JSON, so the name a"b arrives whole and "c" after it is
         // still sent.
         return site->RegisterFolders(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                      Strings({u"a\"b", u"c"}).Get());
       },
       S_OK, "POST", "/services/Roads.MapServer/registerFolders/",
       {R"(folders={"folders":["a\"b","c"]})"}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so that exactly one request can be demanded of it.
    m_site.ClearLog();
    EXPECT_EQ(c.call(m_admin.Get(), m_sixth.Get()), c.result);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].path, Admin(c.path));
    EXPECT_EQ(FieldsOf(requests[0]), c.fields);
  }
  EXPECT_EQ(Services().FindService("Maps", "Roads", "MapServer"), std::nullopt);
  EXPECT_EQ(Services().FindService("Maps", "Streets", "MapServer")->state, "STOPPED");
  EXPECT_EQ(Services().FindService("", "Roads", "MapServer")->state, "STARTED");
  // Cluster and machine were each started and then stopped by the table, so the later case decides
  // the final state.
  EXPECT_EQ(Services().ClusterState("default"), "STOPPED");
  EXPECT_EQ(Services().MachineState("M1"), "STOPPED");
  EXPECT_EQ(Services().Folders()[0].description, "City maps");
}

TEST_F(MeridonRunStateTest, StartReadsTheSitesVerdict) {
  // The scripted reply is used for the next start of Roads; the request for Lakes further down
  // gets the site's own answer.
  Services().ScriptNext(Admin("/services/Roads.MapServer/start/"),
                        ServiceAdminModule::ErrorStatusReply("The service could not start."));
  // The reply arrives properly but its status reports an error, so the body decides the result.
  // The site's message is passed on with "ERROR: " in front.
  EXPECT_EQ(m_sixth->StartConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get()),
            E_LTV_SERVER_REQUEST_FAILED);
  EXPECT_EQ(TakeThreadError().description, u"ERROR: The service could not start.");
  // The service was seeded as stopped, and the refused start must not change that.
  EXPECT_EQ(Services().FindService("", "Roads", "MapServer")->state, "STOPPED");
  // An unknown service is the site's refusal too.
  EXPECT_EQ(m_sixth->StartConfiguration(Bstr(u"Lakes").Get(), Bstr(u"MapServer").Get()),
            E_LTV_SERVER_REQUEST_FAILED);
  EXPECT_EQ(TakeThreadError().description, u"ERROR: Service Lakes not found.");
}

TEST_F(MeridonRunStateTest, AFailingSiteIsPassedOnWithTheRequestsErrorObject) {
  Services().ScriptNext(Admin("/services/Roads.MapServer/stop/"),
                        ServiceAdminModule::ServerErrorReply());
  // A server failure keeps its HTTP result code instead of becoming E_LTV_SERVER_REQUEST_FAILED,
  // which stands for a refusal written in the reply.
  EXPECT_EQ(m_sixth->StopConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get()),
            platform::E_HTTP_SERVER_ERROR);
  const ThreadError error = TakeThreadError();
  EXPECT_TRUE(error.present);
  // Searched for rather than compared whole, because the text around the server's message is not
  // fixed by this test.
  EXPECT_NE(error.description.find(u"Internal server error."), std::u16string::npos);
}

TEST_F(MeridonRunStateTest, PrivilegeWordsAndRefusals) {
  struct Case {
    const char* word;
    HRESULT result;
    LONG privilege;
  };
  // Upper and lower case do not matter: "publish" gives 1 and "Administer" gives 2. "NONE" and an
  // empty word are failures, not a privilege of zero, since 0 already means ACCESS.
  const Case cases[] = {{"ACCESS", S_OK, 0}, {"publish", S_OK, 1}, {"Administer", S_OK, 2},
                        {"NONE", E_FAIL, -7}, {"", E_FAIL, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Services().SetPrivilege("ann", c.word);
    m_site.ClearLog();
    // -7 is no valid privilege, so finding it again after a failure shows that the caller's value
    // was not touched.
    LONG privilege = -7;
    EXPECT_EQ(m_admin->GetUserPrivilege(Bstr(u"ann").Get(), &privilege), c.result);
    EXPECT_EQ(privilege, c.privilege);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin("/security/users/getPrivilege"));
    // Here the user name comes before "f=json", the reverse of the start and stop operations; the
    // comparison is strict about order.
    EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"username=ann", "f=json"}));
  }
  LONG privilege = 0;
  // An unknown user is rejected by the site with an HTTP error, while an unknown privilege word
  // arrives in a good reply and gives E_FAIL.
  EXPECT_EQ(m_admin->GetUserPrivilege(Bstr(u"nobody").Get(), &privilege), platform::E_HTTP_REQUEST_REJECTED);
}

TEST_F(MeridonRunStateTest, BadArgumentsSendNothing) {
  LONG privilege = 0;
  // The calls run while this array is being filled, from top to bottom; the loop below merely
  // compares stored results. Missing arguments mostly give E_FAIL, while names or types with ".."
  // or a stray slash give E_INVALIDARG.
  const std::pair<HRESULT, HRESULT> cases[] = {
      {m_sixth->StartConfiguration(nullptr, Bstr(u"MapServer").Get()), E_FAIL},
      {m_sixth->StopConfiguration(Bstr(u"Roads").Get(), Bstr(u"").Get()), E_FAIL},
      {m_admin->StartCluster(nullptr), E_FAIL},
      {m_admin->StopMachine(Bstr(u"").Get()), E_FAIL},
      {m_admin->RenameService(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr),
       E_INVALIDARG},
      {m_sixth->UpdateFolderInfo(Bstr(u"Maps").Get(), nullptr), E_POINTER},
      {m_admin->RegisterFolders(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr), E_FAIL},
      {m_admin->GetUserPrivilege(Bstr(u"ann").Get(), nullptr), E_POINTER},
      {m_admin->GetUserPrivilege(Bstr(u"").Get(), &privilege), E_INVALIDARG},
      // Names that would climb out of the service's path.
      {m_sixth->StartConfiguration(Bstr(u"../Roads").Get(), Bstr(u"MapServer").Get()),
       E_INVALIDARG},
      {m_sixth->StopConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer/../x").Get()),
       E_INVALIDARG},
      {m_admin->StartMachine(Bstr(u"..").Get()), E_INVALIDARG},
      {m_admin->StopCluster(Bstr(u"a/b").Get()), E_INVALIDARG},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // The cases have no names, so a failure is traced by its index, counted from 0.
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].first, cases[i].second);
  }
  // One check covers all the calls above, as the log was never emptied between them.
  EXPECT_TRUE(Requests().empty());
}

TEST(MeridonRunStateUnbound, EveryOperationFailsWithoutARequest) {
  // Created from its class id and never connected to a site, so there is no log to look at and
  // E_FAIL is all that can be checked.
  ComPtr<IMeridonServerObjectAdmin> admin =
      CreateByClsid<IMeridonServerObjectAdmin>(CLSID_MeridonServerObjectAdmin);
  ComPtr<IServerObjectAdmin6> sixth = admin.TryAs<IServerObjectAdmin6>();
  LONG privilege = 0;
  // The arguments are ones a connected admin would accept, so E_FAIL here comes from the missing
  // connection and not from an argument check.
  EXPECT_EQ(sixth->StartConfiguration(Bstr(u"a").Get(), Bstr(u"MapServer").Get()), E_FAIL);
  EXPECT_EQ(sixth->StopConfiguration(Bstr(u"a").Get(), Bstr(u"MapServer").Get()), E_FAIL);
  EXPECT_EQ(admin->StartCluster(Bstr(u"c").Get()), E_FAIL);
  EXPECT_EQ(admin->RenameService(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), Bstr(u"b").Get()),
            E_FAIL);
  // The folder is null, but the property set is a real one, because a null set has its own result,
  // E_POINTER, on a connected admin.
  EXPECT_EQ(sixth->UpdateFolderInfo(nullptr, FolderInfo({}).Get()), E_FAIL);
  EXPECT_EQ(admin->RegisterFolders(Bstr(u"a").Get(), Bstr(u"MapServer").Get(),
                                   Strings({u"x"}).Get()),
            E_FAIL);
  EXPECT_EQ(admin->GetUserPrivilege(Bstr(u"ann").Get(), &privilege), E_FAIL);
}

}  // namespace
}  // namespace ltv::test
