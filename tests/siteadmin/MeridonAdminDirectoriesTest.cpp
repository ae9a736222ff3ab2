// Server directories registered, edited, unregistered, found and listed against the local
// site's log; the type and clean-up texts both ways; the warning after a cache registration.
#include <memory>
#include <string>
#include <vector>

#include "LTVClient/model/IEnumServerDirectory.h"
#include "LTVClient/model/IServerDirectory3.h"
#include "LTVClient/model/IServerDirectoryImpl.h"
#include "platform/ui/ScriptedDialogDriver.h"
#include "SiteAdminTestSupport.h"
#include "support/SiteSystemModule.h"

namespace ltv::test {
namespace {

// Calls the administration object m_sixth and checks its results together with the requests the
// local site recorded, so a call refused before sending shows as an empty or shorter log.
// NewDirectory builds the objects to send, List drains the enumerator that comes back, and
// System() is the site's side, where a test plants directories or sets an answer. The
// administration object keeps the directory list it has fetched. Anything a lookup must find
// therefore has to be on the site before the first call that reads the list, and a test that wants
// several answers binds a new object for each.
class MeridonDirectoriesTest : public SiteAdminTest {
 protected:
  SiteSystemModule& System() { return m_site.Module<SiteSystemModule>(); }

  // Name, type, clean-up mode and path vary by test; the other three fields are fixed, and the
  // registering test expects them in its form as 30, "d" and "/v". The setters' results are not
  // looked at, so a rejected value would show only in a later request or comparison.
  ComPtr<IServerDirectory3> NewDirectory(const char16_t* name, LONG type, LONG cleanup,
                                         const char16_t* path = u"/srv/dirs/x") {
    ComPtr<IServerDirectory> created;
    EXPECT_EQ(m_sixth->CreateServerDirectory(created.Put()), S_OK);
    ComPtr<IServerDirectory3> directory = created.TryAs<IServerDirectory3>();
    directory->put_Name(Bstr(name).Get());
    directory->put_PhysicalPath(Bstr(path).Get());
    directory->put_DirectoryType(type);
    directory->put_CleanupMode(cleanup);
    directory->put_MaxFileAge(30);
    directory->put_Description(Bstr(u"d").Get());
    directory->put_VirtualPath(Bstr(u"/v").Get());
    return directory;
  }
  // Takes one item at a time until Next returns something other than S_OK. A failed fetch is a
  // non-fatal failure, and if it leaves list null the vector comes back empty, so assert the size
  // before indexing.
  std::vector<ComPtr<IServerDirectory3>> List() {
    ComPtr<IEnumServerDirectory> list;
    EXPECT_EQ(m_sixth->GetServerDirectories(list.Put()), S_OK);
    std::vector<ComPtr<IServerDirectory3>> directories;
    ComPtr<IServerDirectory> directory;
    while (list && list->Next(directory.Put()) == S_OK) {
      directories.push_back(directory.TryAs<IServerDirectory3>());
    }
    return directories;
  }
};

TEST_F(MeridonDirectoriesTest, RegisteringSendsTheFormWithTypeAndCleanupTexts) {
  // The number-to-text mapping is not one to one: clean-up modes 2 and 7 both give the created
  // text for JOBS, and type 12, which has no text, is sent as an empty directoryType rather than
  // refused.
  struct Case {
    LONG type;
    LONG cleanup;
    const char* typeText;
    const char* cleanupText;
  } cases[] = {
      {0, 1, "OUTPUT", "TIME_ELAPSED_SINCE_LAST_MODIFIED"},
      {2, 2, "JOBS", "TIME_ELAPSED_SINCE_CREATED"},
      {2, 7, "JOBS", "TIME_ELAPSED_SINCE_CREATED"},
      {8, 0, "JOBREGISTRY", "NONE"},
      {12, 0, "", "NONE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeText);
    m_site.ClearLog();
    ComPtr<IServerDirectory3> directory = NewDirectory(u"out", c.type, c.cleanup);
    // Types other than OUTPUT, CACHE and JOBS grant no add permission of their own.
    directory.TryAs<IServerDirectoryImpl>()->put_TypeFlag2(VARIANT_TRUE);
    ASSERT_EQ(m_sixth->AddServerDirectory(directory.Get()), S_OK);
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, Admin("/system/directories/register"));
    // Compared as an ordered vector, so the order of the form fields is fixed as well as their
    // values.
    EXPECT_EQ(FieldsOf(requests[0]),
              (std::vector<std::string>{"f=json", "name=out", "physicalPath=/srv/dirs/x",
                                        std::string("directoryType=") + c.typeText,
                                        std::string("cleanupMode=") + c.cleanupText,
                                        "maxFileAge=30", "description=d", "virtualPath=/v"}));
  }
}

TEST_F(MeridonDirectoriesTest, EditAndUnregisterUseTheDirectorysName) {
  System().AddDirectory({{"name", "arcgisoutput"}, {"physicalPath", "/srv/Out"},
                         {"directoryType", "OUTPUT"}});
  ComPtr<IServerDirectory3> directory = NewDirectory(u"arcgisoutput", 0, 0, u"/srv/Out");
  ASSERT_EQ(m_sixth->UpdateServerDirectory(directory.Get()), S_OK);
  // The caller gives a physical path, but the URL needs a name. The object fetches the list,
  // matches "/SRV/out" to "/srv/Out" without regard to case, and unregisters that entry as
  // arcgisoutput. Hence three requests in all: edit, list, unregister.
  ASSERT_EQ(m_sixth->DeleteServerDirectory(Bstr(u"/SRV/out").Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].path, Admin("/system/directories/arcgisoutput/edit"));
  EXPECT_EQ(FieldsOf(requests[0])[3], "directoryType=OUTPUT");
  EXPECT_EQ(requests[1].path, Admin("/system/directories/"));
  EXPECT_EQ(requests[2].path, Admin("/system/directories/arcgisoutput/unregister"));
  EXPECT_EQ(FieldsOf(requests[2]), std::vector<std::string>{"f=json"});
  EXPECT_TRUE(System().Directories().empty());
}

TEST_F(MeridonDirectoriesTest, PermissionsAndMissingDirectoriesAreRefusedBeforeSending) {
  // A new directory of a type that grants nothing, and a SYSTEM one that may only be updated.
  ComPtr<IServerDirectory3> index = NewDirectory(u"idx", 3, 0);
  ComPtr<IServerDirectory3> system = NewDirectory(u"sys", 5, 0);
  EXPECT_EQ(m_sixth->AddServerDirectory(nullptr), E_FAIL);
  EXPECT_EQ(m_sixth->AddServerDirectory(index.Get()), E_FAIL);
  EXPECT_EQ(m_sixth->AddServerDirectory(system.Get()), E_FAIL);
  EXPECT_EQ(m_sixth->UpdateServerDirectory(index.Get()), E_FAIL);
  EXPECT_TRUE(Requests().empty());
  // Unregistering looks the path up first; an unknown path and a SYSTEM directory go no further.
  System().AddDirectory({{"name", "sys"}, {"physicalPath", "/srv/sys"}, {"directoryType", "SYSTEM"}});
  // The entry "sys" has to be planted before this first lookup, because the list fetched here is
  // the one the next call searches too. This call fails for want of a match, the next one after
  // finding the SYSTEM entry.
  EXPECT_EQ(m_sixth->DeleteServerDirectory(Bstr(u"/nowhere").Get()), E_FAIL);
  EXPECT_EQ(m_sixth->DeleteServerDirectory(Bstr(u"/srv/sys").Get()), E_FAIL);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);  // one list, kept for the second lookup
  EXPECT_EQ(requests[0].path, Admin("/system/directories/"));
}

TEST_F(MeridonDirectoriesTest, ListedTypesAndCleanupModesRead) {
  // Letter case varies, two words are unknown and the last entry has nothing but an empty name.
  // Five entries must still come back: an unknown word neither drops its entry nor fails the list.
  System().SetAnswer(Admin("/system/directories/"),
                     R"({"directories":[)"
                     R"({"name":"a","directoryType":"input","cleanupMode":"time_elapsed_since_created",)"
                     R"("maxFileAge":12,"physicalPath":"/p","description":"x","virtualPath":"/v"},)"
                     R"({"name":"b","directoryType":"WHATEVER","cleanupMode":"SOMETIMES"},)"
                     R"({"name":"c","directoryType":"output","cleanupMode":"TIME_ELAPSED_SINCE_LAST_MODIFIED"},)"
                     R"({"name":"d","directoryType":"Jobs","cleanupMode":"time_elapsed_since_created"},)"
                     R"({"name":""}]})");
  const auto list = List();
  ASSERT_EQ(list.size(), 5u);
  // A value of -2 marks a field the answer left out: the type is then compared with that of a
  // newly created directory, and the clean-up mode is not checked. Unknown type text reads as 9
  // and unknown clean-up text as 0. The created text depends on the type: it reads as 2 for the
  // Jobs entry "d" but as 0 for the input entry "a".
  struct Expected {
    const char* name;
    LONG type;
    LONG cleanup;
  } expected[] = {{"a", 4, 0}, {"b", 9, 0}, {"c", 0, 1}, {"d", 2, 2}, {"", -2, -2}};
  ComPtr<IServerDirectory> fresh;
  m_sixth->CreateServerDirectory(fresh.Put());
  LONG freshType = 0;
  fresh.TryAs<IServerDirectory3>()->get_DirectoryType(&freshType);
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    Bstr name;
    list[i]->get_Name(name.Put());
    EXPECT_EQ(Utf8(name.Get()), expected[i].name);
    LONG type = -1;
    LONG cleanup = -1;
    list[i]->get_DirectoryType(&type);
    list[i]->get_CleanupMode(&cleanup);
    EXPECT_EQ(type, expected[i].type == -2 ? freshType : expected[i].type);
    if (expected[i].cleanup != -2) {
      EXPECT_EQ(cleanup, expected[i].cleanup);
    }
  }
  LONG age = 0;
  list[0]->get_MaxFileAge(&age);
  EXPECT_EQ(age, 12);
}

TEST_F(MeridonDirectoriesTest, TheListIsKeptForItsAgeAndMalformedListsFail) {
  System().AddDirectory({{"name", "a"}});
  EXPECT_EQ(List().size(), 1u);
  // The registration reaches the site but does not drop the list already fetched, so the List()
  // after it sends no request and two paths are logged in all.
  ASSERT_EQ(m_sixth->AddServerDirectory(NewDirectory(u"b", 0, 1).Get()), S_OK);
  EXPECT_EQ(List().size(), 1u);  // the kept answer, not the site's new list
  std::vector<std::string> paths;
  for (const RecordedRequest& request : Requests()) paths.push_back(request.path);
  EXPECT_EQ(paths, (std::vector<std::string>{Admin("/system/directories/"),
                                             Admin("/system/directories/register")}));
  EXPECT_EQ(m_sixth->GetServerDirectories(nullptr), E_POINTER);
}

TEST_F(MeridonDirectoriesTest, AnswersOfTheWrongShape) {
  // A count of -1 means no enumerator was returned, as distinct from an empty one. One entry that
  // is not an object, the 3 after {"name":"a"}, fails the whole list, while an empty array
  // succeeds with a count of 0.
  struct Case {
    const char* answer;
    HRESULT result;
    LONG count;
  } cases[] = {{R"({"other":[]})", E_FAIL, -1},
               {R"({"directories":[{"name":"a"},3]})", E_FAIL, -1},
               {R"({"directories":[]})", S_OK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // A fresh administration object: the list is kept per object.
    ComPtr<IMeridonServerObjectAdmin> admin = BoundSiteAdmin(m_site.Url("/admin"));
    System().SetAnswer(Admin("/system/directories/"), c.answer);
    ComPtr<IEnumServerDirectory> list;
    EXPECT_EQ(admin.TryAs<IServerObjectAdmin6>()->GetServerDirectories(list.Put()), c.result);
    LONG count = -1;
    if (list) list->Count(&count);
    EXPECT_EQ(count, c.count);
  }
}

TEST_F(MeridonDirectoriesTest, TheInputPathIsBuiltFromTheInputDirectory) {
  System().AddDirectory({{"name", "o"}, {"physicalPath", "D:\\out"}, {"directoryType", "OUTPUT"}});
  System().AddDirectory({{"name", "i"}, {"physicalPath", "D:\\data"}, {"directoryType", "INPUT"}});
  Bstr path;
  // The directory is chosen by its INPUT type, not its position, since the OUTPUT one was added
  // first. Folder, name and extension are joined with a backslash and a dot.
  ASSERT_EQ(m_sixth->GetInputDirectoryPath(Bstr(u"roads").Get(), Bstr(u"gdb").Get(), path.Put()),
            S_OK);
  EXPECT_EQ(Utf8(path.Get()), "D:\\data\\roads.gdb");
}

TEST_F(MeridonDirectoriesTest, ACacheWithoutCleanupWarnsOnceWithTheSitesMessage) {
  System().SetRegistrationMessages({"A cache that is never cleaned up grows."});
  auto driver = std::make_shared<platform::ScriptedDialogDriver>();
  // One answer is scripted for three registrations under the driver. c1 is a cache and the site
  // has a message, so it uses the answer up; o1 has a message but is no cache, and c3 is a cache
  // without a message. The box count must therefore be 1.
  driver->Answer({.answer = 1,
                  .expectText = platform::String(u"A cache that is never cleaned up grows."),
                  .expectCaption = platform::String(u"Warning"),
                  .expectStyle = 0x30u});
  {
    platform::ScopedDialogDriver scope(driver);
    EXPECT_EQ(m_sixth->AddServerDirectory(NewDirectory(u"c1", 1, 0).Get()), S_OK);
    // Not a cache: no warning.
    EXPECT_EQ(m_sixth->AddServerDirectory(NewDirectory(u"o1", 0, 0).Get()), S_OK);
    System().SetRegistrationMessages({});
    EXPECT_EQ(m_sixth->AddServerDirectory(NewDirectory(u"c3", 1, 0).Get()), S_OK);
  }
  EXPECT_EQ(driver->MessageBoxCount(), 1u);
  EXPECT_TRUE(driver->Problems().empty());
  // Without a dialog driver nothing blocks.
  System().SetRegistrationMessages({"again"});
  EXPECT_EQ(m_sixth->AddServerDirectory(NewDirectory(u"c4", 1, 0).Get()), S_OK);
}

}  // namespace
}  // namespace ltv::test
