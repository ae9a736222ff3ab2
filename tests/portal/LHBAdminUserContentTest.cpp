// The user's content, folders and groups and the portal's federated servers.
#include <gtest/gtest.h>

#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "LTVClient/portal/IEnumLHBGroupInfo.h"
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBGroupInfo.h"
#include "portal/PortalSiteFixture.h"

namespace ltv::test {
namespace {

using UserContentTest = PortalSiteTest;

// Runs the portal administration against a local portal whose answers the tests script through
// Content(). A test sets the answer, calls m_admin, which the fixture has bound, and checks the
// returned code and object, in most cases also the latest recorded request. The answer has to be
// in place before the call, and Requests().back() is read right after it, since any later call
// would add another request. The last test swaps the fixture's connection for one that logs in
// through a token service.
TEST_F(UserContentTest, FoldersAreOneTextOfTitledFolders) {
  // Only entries with a title and a non-empty id survive: "2" has no title, the string is no
  // object and "D" has an empty id. That leaves A and C, written as title|id and joined by a
  // semicolon.
  Content().SetFolders(kPortalUser, JsonValue::parse(R"([{"title":"A","id":"1"},{"id":"2"},
      "not a folder",{"title":"C","id":"3"},{"title":"D","id":""}])"));
  Bstr folders;
  EXPECT_EQ(m_admin->GetUserFolders(folders.Put()), S_OK);
  EXPECT_EQ(folders.View(), u"A|1;C|3");
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.path, "/portal/sharing/rest/content/users/publisher");
  // The request asks for one item only, yet two folders are expected above, so this page size does
  // not limit the folder list.
  EXPECT_EQ(asked.fields, (NameValues{{"f", "json"}, {"start", "1"}, {"num", "1"}}));

  Content().SetFolders(kPortalUser, JsonValue::array());
  // No folders is a success with S_FALSE, and the text is an empty string rather than NULL.
  EXPECT_EQ(m_admin->GetUserFolders(folders.Put()), S_FALSE);
  EXPECT_TRUE(folders.Get() && folders.Empty());
}

TEST_F(UserContentTest, ContentOfTheRootOrOneFolder) {
  Content().AddItem(MakePortalItem("r1", kPortalUser, "Root item", "Map Service"));
  // The last argument puts this item into the folder "fid"; r1 names no folder and so lies in the
  // user's root.
  Content().AddItem(MakePortalItem("f1", kPortalUser, "Folder item", "Map Service", "", "", "fid"));
  // An empty folder name asks for the user's root address, while "fid" is appended to it as one
  // more path segment.
  for (const auto& [folder, path, id] :
       {std::tuple{u"", "/portal/sharing/rest/content/users/publisher", "r1"},
        std::tuple{u"fid", "/portal/sharing/rest/content/users/publisher/fid", "f1"}}) {
    SCOPED_TRACE(path);
    ComPtr<IJsonObject> content;
    ASSERT_EQ(m_admin->GetUserContent(Bstr(folder).Get(), content.Put()), S_OK);
    EXPECT_EQ(Requests().back().path, path);
    Bstr text;
    content->ToText(0, text.Put());
    // The quotes around the id keep r1 from matching a longer id such as r10. The search relies on
    // ToText(0) writing no space after the colon.
    EXPECT_NE(text.ToUtf8().find(std::string("\"id\":\"") + id + "\""), std::string::npos);
  }
}

// Drains the enumerator into tuples of id, title and view-only flag so that a whole list can be
// compared at once. It moves the enumerator to its end, so a list can be read this way once.
static std::vector<std::tuple<std::string, std::string, bool>> Groups(IEnumLHBGroupInfo* list) {
  std::vector<std::tuple<std::string, std::string, bool>> groups;
  ComPtr<ILHBGroupInfo> group;
  while (list->Next(group.Put()) == S_OK && group) {
    Bstr id;
    Bstr title;
    VARIANT_BOOL viewOnly = VARIANT_FALSE;
    group->get_ID(id.Put());
    group->get_Title(title.Put());
    group->get_IsViewOnly(&viewOnly);
    groups.emplace_back(id.ToUtf8(), title.ToUtf8(), viewOnly == VARIANT_TRUE);
  }
  return groups;
}

TEST_F(UserContentTest, GroupsAreViewOnlyOnlyForOthersGroups) {
  // g1 is view-only but owned by the signed-in user, whose name is compared without regard to
  // case, so its flag is dropped. g3 is left out because its view-only flag cannot be judged
  // without an owner, and g4 because it has no title. g5 shows that a missing owner does no harm
  // when the flag is absent.
  Content().SetUser(kPortalUser, JsonValue::parse(R"({"groups":[
      {"id":"g1","title":"Mine","isViewOnly":true,"owner":"PUBLISHER"},
      {"id":"g2","title":"Theirs","isViewOnly":true,"owner":"ann"},
      {"id":"g3","title":"No owner","isViewOnly":true},
      {"id":"g4","isViewOnly":false},
      {"id":"g5","title":"Open"}]})"));
  ComPtr<IEnumLHBGroupInfo> groups;
  ASSERT_EQ(m_admin->GetUserGroups(groups.Put()), S_OK);
  EXPECT_EQ(Groups(groups.Get()),
            (std::vector<std::tuple<std::string, std::string, bool>>{
                {"g1", "Mine", false}, {"g2", "Theirs", true}, {"g5", "Open", false}}));

  // Unlike the folder list, one entry that is not an object fails the whole call, even though g1
  // is complete.
  Content().SetUser(kPortalUser, JsonValue::parse(R"({"groups":[{"id":"g1","title":"A"},"x"]})"));
  // The pointer starts with its own address, so the NULL check below proves that the failing call
  // cleared it.
  IEnumLHBGroupInfo* none = reinterpret_cast<IEnumLHBGroupInfo*>(&none);
  EXPECT_EQ(m_admin->GetUserGroups(&none), E_FAIL);
  EXPECT_EQ(none, nullptr);
}

TEST_F(UserContentTest, FederatedServersAreCopiedWithTheirHostingFlag) {
  // The second server has only an id and a name; it is still listed, and its missing isHosted
  // reads as false.
  Content().SetServersAnswer(R"({"servers":[
      {"id":"s1","name":"Host","url":"https://h/server","adminUrl":"https://h:6443/server",
       "isHosted":true},
      {"id":"s2","name":"Other"}]})");
  ComPtr<IEnumLHBFederatedServerInfo> servers;
  ASSERT_EQ(m_admin->GetFederatedServers(servers.Put()), S_OK);
  EXPECT_EQ(Requests().back().path, "/portal/sharing/portals/self/servers");
  ComPtr<ILHBFederatedServerInfo> server;
  ASSERT_EQ(servers->Next(server.Put()), S_OK);
  Bstr text;
  VARIANT_BOOL hosted = VARIANT_FALSE;
  server->get_AdminURL(text.Put());
  EXPECT_EQ(text.View(), u"https://h:6443/server");
  server->get_URL(text.Put());
  EXPECT_EQ(text.View(), u"https://h/server");
  server->get_IsHosted(&hosted);
  EXPECT_EQ(hosted, VARIANT_TRUE);
  ASSERT_EQ(servers->Next(server.Put()), S_OK);
  server->get_Name(text.Put());
  EXPECT_EQ(text.View(), u"Other");
  server->get_IsHosted(&hosted);
  // The variable still held VARIANT_TRUE from the first server, so this proves that the getter
  // wrote it.
  EXPECT_EQ(hosted, VARIANT_FALSE);

  for (const char* answer : {R"({"total":0})", R"({"servers":[1]})"}) {
    SCOPED_TRACE(answer);
    Content().SetServersAnswer(answer);
    // The enumerator from the successful call is still in servers at first; after the failure it
    // must be gone.
    EXPECT_EQ(m_admin->GetFederatedServers(servers.Put()), E_UNEXPECTED);
    EXPECT_FALSE(servers);
  }
}

// The token the connection's token service gives for the login goes with the portal requests.
TEST_F(UserContentTest, TheLoginsTokenGoesWithThePortalsRequests) {
  m_site.SetAdminLogin(kPortalUser, "secret", "login-token");
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // SetText writes to m_properties, so the new set has to be in place before the calls below. It
  // starts without the fixture's externalToken, which leaves the login as the source of the token.
  m_properties = properties;
  SetText(u"adminUrl", m_site.Url(""));
  SetText(u"LTV_CA_FILE", TestCertificates::Get().authority.certificate);
  SetText(u"TOKENSERVICEURL", m_site.Url("/admin/generateToken"));
  SetText(u"USER", kPortalUser);
  SetText(u"PASSWORD", "secret");
  ComPtr<IRestRequester> requester;
  ASSERT_EQ(CreateRequester(m_properties.Get(), requester), S_OK);
  ComPtr<ILTVServerConnectionImpl2> connection =
      MakeObject<BindingConnection>(requester.Get(), m_properties.Get());
  // Binding again replaces the fixture's connection, so the request below goes through the new
  // requester.
  ASSERT_EQ(As<IRESTServerObjectAdminImpl2>()->BindConnection(connection.Get()), S_OK);
  Content().SetFolders(kPortalUser, JsonValue::array({{{"title", "A"}, {"id", "1"}}}));
  Bstr folders;
  EXPECT_EQ(m_admin->GetUserFolders(folders.Put()), S_OK);
  EXPECT_EQ(folders.View(), u"A|1");
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.path, "/portal/sharing/rest/content/users/publisher");
  EXPECT_EQ(asked.Header("Authorization"), "Bearer login-token");
}

}  // namespace
}  // namespace ltv::test
