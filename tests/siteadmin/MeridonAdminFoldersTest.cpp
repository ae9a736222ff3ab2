// Folders against the local site: create (not over an existing one), delete, rename as create
// then delete, the reserved folders, the folder list with its kept answers, folder information.
#include <string>
#include <vector>

#include "SiteAdminTestSupport.h"

namespace ltv::test {
namespace {

// Checks each folder call from three sides: its result, the exact requests it sent, and the
// folders the site holds afterwards. Services() is the site's side, where tests add folders and
// services or script the next answer for one URL. Most calls send a request of their own, but the
// folder list is answered from a kept copy once a parent has been asked for. Request counts
// therefore depend on the order of calls within a test, and several tests empty the log between
// steps.
class MeridonFoldersTest : public SiteAdminTest {};

std::vector<std::string> FolderNames(ServiceAdminModule& services) {
  std::vector<std::string> names;
  for (const auto& folder : services.Folders()) names.push_back(folder.name);
  return names;
}

TEST_F(MeridonFoldersTest, CreateAsksFirstAndNeverOverwrites) {
  // The GET decides. If Maps cannot be read, the name is free and the POST follows; if it can be
  // read, the call ends with E_FAIL and nothing is posted.
  ASSERT_EQ(m_sixth->CreateFolder(Bstr(u"Maps").Get()), S_OK);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/Maps"));
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, Admin("/services/createFolder/"));
  EXPECT_EQ(FieldsOf(requests[1]),
            (std::vector<std::string>{"f=json", "folderName=Maps", "description=None"}));
  EXPECT_EQ(FolderNames(Services()), std::vector<std::string>{"Maps"});
  // The folder can be read now, so it is not created again; nor is the root.
  for (const char16_t* name : {u"Maps", u"/"}) {
    m_site.ClearLog();
    EXPECT_EQ(m_sixth->CreateFolder(Bstr(name).Get()), E_FAIL);
    requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
  }
  EXPECT_EQ(m_sixth->CreateFolder(Bstr(u"").Get()), E_FAIL);
}

TEST_F(MeridonFoldersTest, DeleteAndRenameRefuseTheReservedFolders) {
  struct Case {
    const char16_t* name;
    bool rename;
    const char16_t* description;
  };
  // Reserved names are matched without regard to case, and the message repeats the caller's
  // spelling: "UTILITIES" and "utilities" are both refused, each quoted as given. The check comes
  // before any request, so the log stays empty.
  const Case cases[] = {{u"System", false, u"System folder cannot be deleted."},
                        {u"UTILITIES", false, u"UTILITIES folder cannot be deleted."},
                        {u"utilities", true, u"Cannot overwrite system folder (utilities)."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.name));
    const HRESULT hr = c.rename ? m_sixth->RenameFolder(Bstr(c.name).Get(), Bstr(u"x").Get())
                                : m_sixth->DeleteFolder(Bstr(c.name).Get());
    EXPECT_EQ(hr, E_FAIL);
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description, c.description);
    EXPECT_TRUE(error.source.empty());
  }
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MeridonFoldersTest, RenameCreatesTheNewFolderThenDeletesTheOld) {
  Services().AddFolder("a");
  Services().AddService("a", "Roads", "MapServer");
  ASSERT_EQ(m_sixth->RenameFolder(Bstr(u"a").Get(), Bstr(u"b").Get()), S_OK);
  std::vector<std::string> paths;
  for (const auto& request : Requests()) paths.push_back(request.method + " " + request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"GET " + Admin("/services/b"),
                                             "POST " + Admin("/services/createFolder/"),
                                             "POST " + Admin("/services/a/deleteFolder/")}));
  EXPECT_EQ(FolderNames(Services()), std::vector<std::string>{"b"});
  // No service is moved: the old folder's services went with it.
  EXPECT_TRUE(Services().Services().empty());
  // When the new folder cannot be made, the old one stays.
  Services().AddFolder("c");
  // Folder b already exists, so the create step stops after its GET. That is the single request
  // counted below, and the delete of c is never sent.
  m_site.ClearLog();
  EXPECT_EQ(m_sixth->RenameFolder(Bstr(u"c").Get(), Bstr(u"b").Get()), E_FAIL);
  EXPECT_EQ(FolderNames(Services()), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(Requests().size(), 1u);
}

TEST_F(MeridonFoldersTest, ListSkipsTheRootEmptyAndUnsafeNamesAndKeepsOneAnswerPerParent) {
  // Of the seven entries two survive. "/" is the root, "" is empty, 7 is not a string, and ".."
  // and "a/./b" contain dot segments that would change the URL they are put into. "Utilities" is
  // listed even though it cannot be deleted.
  Services().ScriptNext(
      Admin("/services/"),
      JsonTextReply(R"({"folders":["/","","Maps",7,"..","Utilities","a/./b"]})"));
  ComPtr<IEnumBSTR> folders;
  ASSERT_EQ(m_sixth->GetFolders(Bstr(u"a").Get(), folders.Put()), S_OK);
  EXPECT_EQ(Drain(folders.Get()), (std::vector<std::string>{"Maps", "Utilities"}));
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/services/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  // Another parent asks the same URL again and keeps a second answer; the first is kept.
  Services().AddFolder("Lakes");
  // The scripted answer served one request, so parent b gets the site's own list, now holding
  // Lakes. Asking for a again still gives the first answer without a request, which keeps the
  // total at 2.
  ASSERT_EQ(m_sixth->GetFolders(Bstr(u"b").Get(), folders.Put()), S_OK);
  EXPECT_EQ(Drain(folders.Get()), std::vector<std::string>{"Lakes"});
  ASSERT_EQ(m_sixth->GetFolders(Bstr(u"a").Get(), folders.Put()), S_OK);
  EXPECT_EQ(Drain(folders.Get()), (std::vector<std::string>{"Maps", "Utilities"}));
  EXPECT_EQ(Requests().size(), 2u);
  // An answer without a "folders" array is not a list.
  Services().ScriptNext(Admin("/services/"), JsonTextReply(R"({"folders":"Maps"})"));
  // A null parent has no kept answer yet, so this call does reach the scripted reply. folders
  // still held the list for a, and it must be empty after the failure.
  EXPECT_EQ(m_sixth->GetFolders(nullptr, folders.Put()), E_FAIL);
  EXPECT_FALSE(folders);
  EXPECT_EQ(TakeThreadError().description, u"The site's answer does not have the expected form.");
  EXPECT_EQ(m_sixth->GetFolders(nullptr, nullptr), E_FAIL);
}

TEST_F(MeridonFoldersTest, InfoReadsTheRootOrAFolder) {
  Services().AddFolder("Maps");
  struct Case {
    const char16_t* folder;
    const char* path;
    std::vector<std::string> properties;
  };
  const Case cases[] = {{nullptr, "/services", {"description=Root folder"}},
                        {u"", "/services", {"description=Root folder"}},
                        {u"/", "/services", {"description=Root folder"}},
                        {u"Maps", "/services/Maps", {"description=None", "webEncrypted=false"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_site.ClearLog();
    ComPtr<IPropertySet> info;
    ASSERT_EQ(m_sixth->GetFolderInfo(Bstr(c.folder).Get(), info.Put()), S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, Admin(c.path));
    // Collects just the properties that exist and are strings, so the comparison also proves what
    // is absent: the root has no webEncrypted text, while Maps has it as the text "false".
    std::vector<std::string> properties;
    for (const char16_t* name : {u"description", u"webEncrypted"}) {
      Variant value;
      if (SUCCEEDED(info->GetProperty(Bstr(name).Get(), value.Put())) && value.vt == VT_BSTR) {
        properties.push_back(platform::Utf16ToUtf8(name) + "=" + Utf8(value.bstrVal));
      }
    }
    EXPECT_EQ(properties, c.properties);
  }
  ComPtr<IPropertySet> info;
  // A folder the site does not know gives the HTTP not-found code itself, not the general E_FAIL,
  // so callers can tell the two apart.
  EXPECT_EQ(m_sixth->GetFolderInfo(Bstr(u"Lakes").Get(), info.Put()), platform::E_HTTP_NOT_FOUND);
  EXPECT_EQ(m_sixth->GetFolderInfo(Bstr(u"Maps").Get(), nullptr), E_POINTER);
}

TEST_F(MeridonFoldersTest, DeleteRemovesTheFolder) {
  Services().AddFolder("Maps");
  ASSERT_EQ(m_sixth->DeleteFolder(Bstr(u"Maps").Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/services/Maps/deleteFolder/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  EXPECT_TRUE(Services().Folders().empty());
  // An empty name and a dot segment fail with different codes, and neither is sent: the log still
  // holds the one request from the successful delete.
  EXPECT_EQ(m_sixth->DeleteFolder(Bstr(u"").Get()), E_FAIL);
  EXPECT_EQ(m_sixth->DeleteFolder(Bstr(u"..").Get()), E_INVALIDARG);
  EXPECT_EQ(Requests().size(), 1u);
}

}  // namespace
}  // namespace ltv::test
