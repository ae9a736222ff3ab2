// The data-store helper: the modes, the folder rule on canonical paths, enterprise databases by
// connection string and by workspace name, the data-store-id form, the per-thread object, and
// loading a local site's registered items through its administration and a connection name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "LTVClient/servicedef/IDataStoreHelper.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/HeapArray.h"
#include "frame/PropertySetWalk.h"
#include "platform/data/IStringList.h"
#include "platform/data/IWorkspaceNames.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/ConfigurationHelperTestSupport.h"
#include "servicedef/DataStoreHelper.h"
#include "siteadmin/SiteAdminTestSupport.h"
#include "support/SiteDataModule.h"
#include "support/TestClassFactory.h"

namespace ltv::test {
namespace {

// ---- Stand-ins for the geodatabase library's workspace names and factories ----

// Turns "KEY=value;..." into a property set and back, in the order of the pairs. The text
// "NOSET" describes no property set.
class StandInDatabaseFactory final
    : public ComObject<StandInDatabaseFactory, IDatabaseWorkspaceFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"StandInDatabaseFactory";
  // Cuts the text at each ';' and each piece at its first '=', so a value may hold further equals
  // signs: "INSTANCE=DSID=id1" sets INSTANCE to "DSID=id1". A piece without '=' is dropped, and a
  // null text gives an empty set.
  HRESULT ConnectionStringToPropertySet(BSTR text, IPropertySet** out) override {
    *out = nullptr;
    const std::u16string_view pairs(text ? text : u"");
    // Success with a null set is an answer the helper has to cope with; the test of unsuitable ids
    // reaches it through this text.
    if (pairs == u"NOSET") return S_OK;
    const ComPtr<IPropertySet> set = NewSet();
    std::size_t start = 0;
    while (start < pairs.size()) {
      // The last pair has no ';' behind it, so find gives npos. Without the min, npos + 1 would
      // wrap to 0 and the loop would begin again. For "A=1;B=2" the ends are 3 and 7, and start
      // becomes 8, which stops the loop.
      const std::size_t end = std::min(pairs.find(u';', start), pairs.size());
      const std::u16string_view pair = pairs.substr(start, end - start);
      const std::size_t equals = pair.find(u'=');
      if (equals != std::u16string_view::npos) {
        set->SetProperty(Bstr(pair.substr(0, equals)).Get(),
                         Str(std::u16string(pair.substr(equals + 1)).c_str()));
      }
      start = end + 1;
    }
    return set.CopyTo(out);
  }
  HRESULT ReservedDatabaseFactorySlot4() override { return E_NOTIMPL; }
  // Joins the pairs in the order in which the set lists them, so the order in the tests' expected
  // strings is the set's order. A value that is no text would appear as "name:<vt>".
  HRESULT PropertySetToConnectionString(IPropertySet* set, BSTR* out) override {
    std::u16string text;
    for (const std::u16string& entry : Entries(set)) text += (text.empty() ? u"" : u";") + entry;
    return Bstr(text).CopyTo(out);
  }

 private:
  ~StandInDatabaseFactory() override = default;
};

// Adds no behaviour: the interface it answers to is what counts. As the factory of a workspace
// name it leads to the OLE DB comparison, and one test uses it as an opened object that is no
// workspace.
class OleDbFactory final : public ComObject<OleDbFactory, IOleDbWorkspaceFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"OleDbFactory";

 private:
  ~OleDbFactory() override = default;
};

// The counterpart for plug-in workspaces, whose connection strings are compared with letter case
// kept.
class PlugInFactory final : public ComObject<PlugInFactory, IPlugInWorkspaceFactory> {
 public:
  static constexpr const OLECHAR* kClassName = u"PlugInFactory";

 private:
  ~PlugInFactory() override = default;
};

// A workspace name: a path name or a connection string, a type and a factory. Without a factory
// of its own it makes the database factory once it was given the library's factory ProgID. It
// names the same workspace as another name whose connection string has the same pairs.
class StandInWorkspaceName final : public ComObject<StandInWorkspaceName, IDatabaseWorkspaceName,
                                                    IWorkspaceNameEquality, IName> {
 public:
  static constexpr const OLECHAR* kClassName = u"StandInWorkspaceName";
  // The type decides what the text means: for kRemoteDatabaseWorkspace it becomes the connection
  // string and the path stays empty, for another type it is the other way round.
  StandInWorkspaceName(LONG type, std::u16string text, ComPtr<IUnknown> factory = nullptr,
                       ComPtr<IUnknown> opened = nullptr)
      : m_type(type), m_factory(std::move(factory)), m_opened(std::move(opened)) {
    (type == kRemoteDatabaseWorkspace ? m_connection : m_path) = std::move(text);
  }

  HRESULT get_PathName(BSTR* out) override { return Bstr(m_path).CopyTo(out); }
  HRESULT put_WorkspaceFactoryProgID(BSTR progId) override {
    m_progId = progId ? progId : u"";
    return S_OK;
  }
  // A factory passed to the constructor goes before the ProgID. A name with neither answers
  // E_FAIL, so a caller has to put the ProgID before it asks for the factory.
  HRESULT get_WorkspaceFactory(IUnknown** out) override {
    *out = nullptr;
    if (m_factory) return m_factory.CopyTo(out);
    if (m_progId != kDatabaseWorkspaceFactoryProgId) return E_FAIL;
    // A new factory for each call will do, because it keeps no state.
    return MakeObject<StandInDatabaseFactory>().TryAs<IUnknown>().CopyTo(out);
  }
  HRESULT get_Type(LONG* out) override {
    *out = m_type;
    return S_OK;
  }
  HRESULT get_ConnectionString(BSTR* out) override { return Bstr(m_connection).CopyTo(out); }
  HRESULT put_ConnectionString(BSTR text) override {
    m_connection = text ? text : u"";
    return S_OK;
  }
  // Compares the pairs of the two connection strings, so their order does not count. If the other
  // name cannot give its string, that failure is returned and the out-value is left as it was.
  HRESULT IsSameWorkspace(IDatabaseWorkspaceName* other, VARIANT_BOOL* out) override {
    Bstr text;
    RETURN_IF_FAILED(other->get_ConnectionString(text.Put()));
    *out = platform::ServiceUtilities::IsPlugInConnectionStringSame(m_connection, text.View())
               ? VARIANT_TRUE
               : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT SetNameString(BSTR) override { return E_NOTIMPL; }
  HRESULT GetNameString(BSTR*) override { return E_NOTIMPL; }
  // Hands out the object given to the constructor. Names made by Folder and Database have none, so
  // opening them fails and a test that passes with them did not depend on opening.
  HRESULT Open(IUnknown** out) override {
    *out = nullptr;
    return m_opened ? m_opened.CopyTo(out) : E_FAIL;
  }

 private:
  ~StandInWorkspaceName() override = default;
  // Compared with kRemoteDatabaseWorkspace by the constructor; the tests use 0 for workspaces that
  // have a path.
  LONG m_type;
  std::u16string m_path;
  std::u16string m_connection;
  std::u16string m_progId;
  // Null for names that get their factory through the ProgID.
  ComPtr<IUnknown> m_factory;
  // What Open returns; null makes Open fail.
  ComPtr<IUnknown> m_opened;
};

// An opened workspace whose full name carries the path.
class OpenedWorkspace final
    : public ComObject<OpenedWorkspace, IWorkspaceDataset, IWorkspaceFullName> {
 public:
  static constexpr const OLECHAR* kClassName = u"OpenedWorkspace";
  explicit OpenedWorkspace(std::u16string path) : m_path(std::move(path)) {}
  // The name is built anew from the path with type 0, so its get_PathName gives the path back. An
  // empty path is passed on as it is, which one test needs for its failure case.
  HRESULT get_FullName(IUnknown** out) override {
    return MakeObject<StandInWorkspaceName>(0, m_path).TryAs<IUnknown>().CopyTo(out);
  }

 private:
  ~OpenedWorkspace() override = default;
  std::u16string m_path;
};

// A workspace on disk: the path is the name's own, so the helper can judge it without opening
// anything.
ComPtr<IDatabaseWorkspaceName> Folder(const std::u16string& path) {
  return MakeObject<StandInWorkspaceName>(0, path).TryAs<IDatabaseWorkspaceName>();
}
ComPtr<IDatabaseWorkspaceName> Database(const std::u16string& connection,
                                        ComPtr<IUnknown> factory = nullptr) {
  return MakeObject<StandInWorkspaceName>(kRemoteDatabaseWorkspace, connection, std::move(factory))
      .TryAs<IDatabaseWorkspaceName>();
}

// ---- Data items as the site administration hands them out ----

struct SiteItem {
  std::u16string path;
  std::u16string id;
  // The folder or path as clients see it. It is put on the item itself and is not part of info.
  std::u16string clientPath;
  // Kept as a list so that a test can append a pair or take the last one off before the item is
  // built.
  std::vector<std::pair<const char16_t*, Variant>> info;
  // False hands the item a null property set, which is a different case from a set without
  // entries.
  bool hasInfo = true;
};

// Builds library items from the plain descriptions and wraps them in an enumerator, in the given
// order. The tests compare lists of names by order, so it must be kept.
ComPtr<IEnumMeridonDataSpaceItem> Items(const std::vector<SiteItem>& siteItems) {
  // Holds the references while pointers has just the bare addresses, so the items stay alive until
  // the enumerator has been made from them.
  std::vector<ComPtr<IMeridonDataSpaceItem>> items;
  HeapArray<IMeridonDataSpaceItem*> pointers;
  for (const SiteItem& siteItem : siteItems) {
    ComPtr<IMeridonDataSpaceItem> item = New<IMeridonDataSpaceItem>(CLSID_MeridonDataSpaceItem);
    item->put_Path(Bstr(siteItem.path).Get());
    item->put_Id(Bstr(siteItem.id).Get());
    item->put_ClientPath(Bstr(siteItem.clientPath).Get());
    ComPtr<IPropertySet> info;
    if (siteItem.hasInfo) {
      info = NewSet();
      for (const auto& [key, value] : siteItem.info) info->SetProperty(Bstr(key).Get(), value);
    }
    item->put_Info(info.Get());
    pointers.InsertAt(item.Get(), pointers.Count());
    items.push_back(std::move(item));
  }
  return MakeObject<EnumMeridonDataSpaceItem>(nullptr, pointers, true)
      .TryAs<IEnumMeridonDataSpaceItem>();
}

// A file share: its server path, host name and connection type, and a client path.
SiteItem Share(const std::u16string& name, const std::u16string& path, const std::u16string& host,
               const std::u16string& type = u"shared", const std::u16string& clientPath = u"") {
  // The connection type has to stay the last pair, because a test removes it with pop_back to get
  // a share without one.
  return {u"/fileShares/" + name,
          u"",
          clientPath,
          {{u"path", Str(path.c_str())},
           {u"hostName", Str(host.c_str())},
           {u"dataStoreConnectionType", Str(type.c_str())}}};
}

// A null type leaves dataStoreConnectionType out altogether, which is not the same as an empty
// one. Pairs a test appends later, such as clientConnectionString, follow it.
SiteItem EnterpriseDatabase(const std::u16string& name, const std::u16string& id,
                            const std::u16string& connection, const char16_t* type = u"shared") {
  SiteItem siteItem{
      u"/enterpriseDatabases/" + name, id, u"", {{u"connectionString", Str(connection.c_str())}}};
  if (type) siteItem.info.push_back({u"dataStoreConnectionType", Str(type)});
  return siteItem;
}

// The site's own managed database, id "idM".
SiteItem ManagedDatabase() {
  // Has no connection type, unlike the registered databases; isManaged is what sets it apart.
  return {u"/enterpriseDatabases/managed",
          u"idM",
          u"",
          {{u"isManaged", Variant::FromBool(true)}, {u"connectionString", Str(u"SERVER=m")}}};
}

// Gives the short host name: "node1.lan" becomes "node1". Without a dot, find gives npos and
// substr keeps the whole name.
std::u16string ThisHost() {
  char host[256] = {};
  // A name that is cut off may come back without a terminator. The array starts as zeros and its
  // last byte is kept out of the call, so the string ends in any case.
  gethostname(host, sizeof host - 1);
  std::string name(host);
  return platform::Utf8ToUtf16(name.substr(0, name.find('.')));
}

// Changes the letter case of the host name, to show that the comparison with this machine ignores
// it.
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) c = platform::WideToUpper(c);
  return text;
}

// Reads the names in list order. A failed call is recorded as a test failure and then treated as
// an empty list, so the caller's own comparison still runs.
std::vector<std::u16string> Names(IDataStoreHelper* helper, LONG kind) {
  ComPtr<IStringList> list;
  EXPECT_EQ(helper->GetRegisteredNames(kind, list.Put()), S_OK);
  std::vector<std::u16string> names;
  LONG count = 0;
  if (list) list->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    list->Element(i, name.Put());
    names.emplace_back(name.View());
  }
  return names;
}

// Makes a copy that compares with a literal. Tests that need to know whether a string was handed
// out at all compare Get() with nullptr instead.
std::u16string View(const Bstr& text) { return std::u16string(text.View()); }

// Each test gets a helper of its own, made directly and not through its class id, so the modes and
// caches of one test do not reach the next. Load fills it, and the Ask methods collect the
// out-values of one question in a struct.
class DataStoreHelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    ASSERT_EQ(CoRegisterClassObject(CLSID_DatabaseWorkspaceName, &m_names, CLSCTX_INPROC_SERVER, 0,
                                    &m_cookie),
              S_OK);
    m_helper = MakeObject<DataStoreHelper>().TryAs<IDataStoreHelper>();
  }
  // The class factory is a member of the fixture, so it must not stay registered after the test
  // object is gone. A test that revokes it earlier has to register it again, so that the cookie is
  // valid here.
  void TearDown() override { CoRevokeClassObject(m_cookie); }

  // Databases come first and shares second, in the helper's own order. The ASSERT leaves just this
  // method when it fails; the calling test goes on.
  void Load(const std::vector<SiteItem>& databases, const std::vector<SiteItem>& shares) {
    ASSERT_EQ(m_helper->LoadDataItems(Items(databases).Get(), Items(shares).Get()), S_OK);
  }

  struct FolderAnswer {
    VARIANT_BOOL registered = VARIANT_FALSE;
    Bstr registeredFolder;
    Bstr serverFolder;
  };
  // Asks with and without the strings and demands the same answer, so each folder checked through
  // here covers both methods.
  FolderAnswer AskFolder(const std::u16string& folder) {
    FolderAnswer answer;
    EXPECT_EQ(
        m_helper->IsFolderRegisteredEx(Bstr(folder).Get(), &answer.registered,
                                       answer.registeredFolder.Put(), answer.serverFolder.Put()),
        S_OK);
    // Starts as true so that a call that leaves it untouched disagrees with an answer of false.
    VARIANT_BOOL plain = VARIANT_TRUE;
    EXPECT_EQ(m_helper->IsFolderRegistered(Bstr(folder).Get(), &plain), S_OK);
    EXPECT_EQ(plain, answer.registered) << "with and without the strings";
    return answer;
  }

  struct WorkspaceAnswer {
    // A value that no test expects, so a result that was never filled in shows up.
    HRESULT result = E_UNEXPECTED;
    VARIANT_BOOL registered = VARIANT_FALSE;
    Bstr client;
    Bstr server;
  };
  // Does not check the result, because some callers expect a failure and compare it themselves.
  WorkspaceAnswer AskWorkspace(IDatabaseWorkspaceName* workspace) {
    WorkspaceAnswer answer;
    answer.result = m_helper->IsWorkspaceRegisteredEx(workspace, &answer.registered,
                                                      answer.client.Put(), answer.server.Put());
    return answer;
  }

  // Makes names of the database type with an empty connection string; whoever creates one fills it
  // with put_ConnectionString. The query on the new object gives the caller the interface it asked
  // for.
  TestClassFactory m_names{[](REFIID iid, void** out) {
    return MakeObject<StandInWorkspaceName>(kRemoteDatabaseWorkspace, u"")
        ->QueryInterface(iid, out);
  }};
  // Needed to revoke the registration; written again when a test registers the class a second
  // time.
  DWORD m_cookie = 0;
  ComPtr<IDataStoreHelper> m_helper;
};

TEST_F(DataStoreHelperTest, FixedModesAnswerWithoutAnySiteAndGiveNoStrings) {
  const struct {
    LONG mode;
    VARIANT_BOOL registered;
  } cases[] = {{kDataStoreCheckEverythingRegistered, VARIANT_TRUE},
               {kDataStoreCheckNothingRegistered, VARIANT_FALSE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The share is loaded before the mode is set. By the folder rule it would cover the first
    // folder below and not the second, so equal answers for both show that the mode decides.
    Load({}, {Share(u"s", u"\\\\srv\\data", u"h")});
    ASSERT_EQ(m_helper->put_CheckMode(c.mode), S_OK);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_EQ(m_helper->get_Loaded(&loaded), S_OK);
    // Both fixed modes count as loaded, although setting the mode has emptied the caches.
    EXPECT_EQ(loaded, VARIANT_TRUE);
    for (const char16_t* folder : {u"\\\\srv\\data\\a", u"C:\\elsewhere"}) {
      const FolderAnswer answer = AskFolder(folder);
      EXPECT_EQ(answer.registered, c.registered);
      EXPECT_EQ(answer.registeredFolder.Get(), nullptr);
      EXPECT_EQ(answer.serverFolder.Get(), nullptr);
    }
    // The mode answers before the workspace is looked at, also for none at all.
    const ComPtr<IDatabaseWorkspaceName> workspaces[] = {Folder(u"C:\\x"), Database(u"SERVER=a"),
                                                         nullptr};
    for (const ComPtr<IDatabaseWorkspaceName>& workspace : workspaces) {
      const WorkspaceAnswer answer = AskWorkspace(workspace.Get());
      EXPECT_EQ(answer.result, S_OK);
      EXPECT_EQ(answer.registered, c.registered);
      EXPECT_EQ(answer.client.Get(), nullptr);
      EXPECT_EQ(answer.server.Get(), nullptr);
    }
    // The shares were emptied with the new mode.
    EXPECT_TRUE(Names(m_helper.Get(), kRegisteredFileShares).empty());
  }
  // Another value behaves as checking against the loaded items.
  ASSERT_EQ(m_helper->put_CheckMode(7), S_OK);
  // The share of the last round went with the mode changes and nothing was loaded since, so even a
  // folder inside it is not registered.
  EXPECT_EQ(AskFolder(u"\\\\srv\\data\\a").registered, VARIANT_FALSE);
}

// One row of the folder table: the shares to load, the folder to ask for and the expected answer.
// Where registered is false, both folder texts are empty.
struct FolderCase {
  const char* label;
  std::vector<SiteItem> shares;
  std::u16string folder;
  bool registered;
  // The share as the client sees it, in canonical form with a separator at the end.
  std::u16string registeredFolder;
  std::u16string serverFolder;
};

TEST_F(DataStoreHelperTest, FoldersAreInsideRegisteredFoldersByCanonicalPath) {
  // Taken at run time, because the rows for this machine must hold on whichever computer runs the
  // tests.
  const std::u16string host = ThisHost();
  const std::vector<FolderCase> cases = {
      {"a UNC share holds its subfolders on every machine",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"\\\\srv\\data\\sub",
       true,
       u"\\\\srv\\data\\",
       u"\\\\srv\\data\\"},
      {"a share whose name merely begins like it is another share",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"\\\\srv\\database",
       false,
       u"",
       u""},
      {"mixed separators, repeated separators and letter case",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"//SRV/Data//sub/",
       true,
       u"\\\\srv\\data\\",
       u"\\\\srv\\data\\"},
      {"\"..\" that leaves the share",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"\\\\srv\\data\\..\\database\\x",
       false,
       u"",
       u""},
      {"\"..\" that stays inside the share",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"\\\\srv\\data\\a\\..\\b",
       true,
       u"\\\\srv\\data\\",
       u"\\\\srv\\data\\"},
      {"a drive folder of this machine (host name in another case)",
       {Share(u"d", u"D:\\gis", Upper(host))},
       u"D:\\gis\\a",
       true,
       u"D:\\gis\\",
       u"D:\\gis\\"},
      {"a drive folder of another machine",
       {Share(u"d", u"D:\\gis", u"other-host")},
       u"D:\\gis\\a",
       false,
       u"",
       u""},
      {"a rooted folder of another machine is that machine's own disk",
       {Share(u"r", u"/srv/gis", u"other-host")},
       u"/srv/gis/a",
       false,
       u"",
       u""},
      {"a rooted folder of this machine",
       {Share(u"r", u"/srv/gis/", host)},
       u"/srv/gis/a",
       true,
       u"/srv/gis/",
       u"/srv/gis/"},
      {"the deepest of two nested shares wins",
       {Share(u"a", u"C:\\a\\", host), Share(u"b", u"C:\\a\\b\\", host)},
       u"C:\\a\\b\\c",
       true,
       u"C:\\a\\b\\",
       u"C:\\a\\b\\"},
      {"the folder itself", {Share(u"a", u"C:\\a", host)}, u"c:\\A", true, u"C:\\a\\", u"C:\\a\\"},
      {"a replicated share maps its client path to its server path",
       {Share(u"rep", u"\\\\server\\published", u"elsewhere", u"Replicated", u"\\\\client\\work")},
       u"\\\\client\\work\\roads",
       true,
       u"\\\\client\\work\\",
       u"\\\\server\\published\\"},
      {"a replicated share's server path is not a client folder",
       {Share(u"rep", u"\\\\server\\published", u"elsewhere", u"replicated", u"\\\\client\\work")},
       u"\\\\server\\published\\roads",
       false,
       u"",
       u""},
      {"a replicated share without a client path registers nothing",
       {Share(u"rep", u"\\\\server\\published", u"elsewhere", u"replicated")},
       u"\\\\server\\published\\roads",
       false,
       u"",
       u""},
      {"an empty folder", {Share(u"s", u"\\\\srv\\data", u"elsewhere")}, u"", false, u"", u""},
      {"a relative folder",
       {Share(u"s", u"\\\\srv\\data", u"elsewhere")},
       u"data\\a",
       false,
       u"",
       u""},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A load must replace the shares of the row before: D:\gis\a is registered in one drive row
    // and not in the next, which would fail if the shares added up.
    Load({}, c.shares);
    const FolderAnswer answer = AskFolder(c.folder);
    EXPECT_EQ(answer.registered, c.registered ? VARIANT_TRUE : VARIANT_FALSE);
    // Compared in unregistered rows too, so a leftover folder text would be noticed there.
    EXPECT_EQ(View(answer.registeredFolder), c.registeredFolder);
    EXPECT_EQ(View(answer.serverFolder), c.serverFolder);
  }
}

TEST_F(DataStoreHelperTest, SharesThatLackWhatTheyNeedAreLeftOutButStillNamed) {
  SiteItem noType = Share(u"notype", u"\\\\srv\\a", u"h");
  // Takes off dataStoreConnectionType, the last pair that Share adds.
  noType.info.pop_back();
  SiteItem noInfo = Share(u"noinfo", u"\\\\srv\\b", u"h");
  noInfo.hasInfo = false;
  SiteItem noSlash = Share(u"x", u"\\\\srv\\c", u"h");
  // The name is what follows the last slash of the item's path: "/fileShares/good" gives "good".
  // Without a slash there is no name, so this share is missing from the list as well.
  noSlash.path = u"noslash";
  Load({},
       {noType, noInfo, noSlash, Share(u"empty", u"", u"h"), Share(u"good", u"\\\\srv\\d", u"")});
  EXPECT_EQ(Names(m_helper.Get(), kRegisteredFileShares),
            (std::vector<std::u16string>{u"notype", u"noinfo", u"empty", u"good"}));
  for (const char16_t* folder : {u"\\\\srv\\a\\1", u"\\\\srv\\b\\1", u"\\\\srv\\c\\1"}) {
    EXPECT_EQ(AskFolder(folder).registered, VARIANT_FALSE);
  }
  // The good share has an empty host name, which does no harm because its path is a UNC path.
  EXPECT_EQ(AskFolder(u"\\\\srv\\d\\1").registered, VARIANT_TRUE);
}

TEST_F(DataStoreHelperTest, WorkspacesWithAPathFollowTheFolderRule) {
  Load({}, {Share(u"s", u"\\\\srv\\data", u"elsewhere")});
  // The geodatabase lies directly in the share. The strings handed back are the share's folders
  // and not the path of the workspace.
  WorkspaceAnswer answer = AskWorkspace(Folder(u"\\\\srv\\data\\roads.gdb").Get());
  EXPECT_EQ(answer.result, S_OK);
  EXPECT_EQ(answer.registered, VARIANT_TRUE);
  EXPECT_EQ(View(answer.client), u"\\\\srv\\data\\");
  EXPECT_EQ(View(answer.server), u"\\\\srv\\data\\");
  EXPECT_EQ(AskWorkspace(Folder(u"\\\\srv\\database\\roads.gdb").Get()).registered, VARIANT_FALSE);

  // Without a path name the opened workspace's full name gives it.
  const auto unnamed = [](ComPtr<IUnknown> opened) {
    // Type 0 with an empty path and an object for Open, so the path can be learnt just by opening
    // the workspace.
    return MakeObject<StandInWorkspaceName>(0, u"", nullptr, std::move(opened))
        .TryAs<IDatabaseWorkspaceName>();
  };
  answer = AskWorkspace(
      unnamed(MakeObject<OpenedWorkspace>(u"\\\\srv\\data\\a.gdb").TryAs<IUnknown>()).Get());
  EXPECT_EQ(answer.result, S_OK);
  EXPECT_EQ(answer.registered, VARIANT_TRUE);
  // An opened object that is no workspace is not registered; an empty full path is a failure.
  answer = AskWorkspace(unnamed(MakeObject<OleDbFactory>().TryAs<IUnknown>()).Get());
  // The factory stands for an opened object without the dataset interface. That is an answer of
  // "not registered" and no error.
  EXPECT_EQ(answer.result, S_OK);
  EXPECT_EQ(answer.registered, VARIANT_FALSE);
  EXPECT_EQ(AskWorkspace(unnamed(MakeObject<OpenedWorkspace>(u"").TryAs<IUnknown>()).Get()).result,
            E_FAIL);
  // While loaded items are checked, a null workspace is refused; in the fixed modes it gets the
  // mode's answer.
  EXPECT_EQ(AskWorkspace(nullptr).result, E_INVALIDARG);
}

TEST_F(DataStoreHelperTest, DatabasesMatchByTheirFactorysComparison) {
  // One database for each way of comparing. The order and the letter case of the pairs differ from
  // some of the questions below on purpose.
  Load({EnterpriseDatabase(u"oledb", u"id1", u"PROVIDER=SQLOLEDB;DATA SOURCE=db1"),
        EnterpriseDatabase(u"plugin", u"id2", u"DATABASE=/data/Roads"),
        EnterpriseDatabase(u"gdb", u"id3", u"SERVER=geo;INSTANCE=sde;DATABASE=city")},
       {});
  // The factory column picks the comparison: OLE DB finds DB1 equal to db1, plug-in keeps roads
  // and Roads apart, and null leads to workspace names, where
  // "DATABASE=city;SERVER=geo;INSTANCE=sde" matches the registered string in spite of its order.
  const struct {
    const char* label;
    std::u16string connection;
    ComPtr<IUnknown> factory;
    bool registered;
  } cases[] = {
      {"OLE DB values ignore letter case", u"data source=DB1;provider=sqloledb",
       MakeObject<OleDbFactory>().TryAs<IUnknown>(), true},
      {"plug-in values keep it", u"DATABASE=/data/roads",
       MakeObject<PlugInFactory>().TryAs<IUnknown>(), false},
      {"plug-in, same pairs", u"DATABASE=/data/Roads",
       MakeObject<PlugInFactory>().TryAs<IUnknown>(), true},
      {"workspace names compared", u"DATABASE=city;SERVER=geo;INSTANCE=sde", nullptr, true},
      {"another database", u"SERVER=geo;INSTANCE=sde;DATABASE=town", nullptr, false},
      {"no connection string", u"", nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const WorkspaceAnswer answer = AskWorkspace(Database(c.connection, c.factory).Get());
    // A database that is not registered, even one with an empty connection string, is a successful
    // answer.
    EXPECT_EQ(answer.result, S_OK);
    EXPECT_EQ(answer.registered, c.registered ? VARIANT_TRUE : VARIANT_FALSE);
    // A server string is handed out exactly when the database is registered.
    EXPECT_EQ(answer.server.Get() != nullptr, c.registered);
  }
}

TEST_F(DataStoreHelperTest, ADatabaseWithoutConnectionTypeIsNamedButNeverMatches) {
  // The database without a type comes first, so that ids and connection strings kept side by side
  // would get out of step if just one of them were stored for it.
  Load({EnterpriseDatabase(u"first", u"idA", u"SERVER=a", nullptr),
        EnterpriseDatabase(u"second", u"idB", u"SERVER=b"), ManagedDatabase()},
       {});
  EXPECT_EQ(Names(m_helper.Get(), kRegisteredDatabases),
            (std::vector<std::u16string>{u"first", u"second"}));
  // The managed database is listed under its own kind and is missing from the ordinary databases
  // above.
  EXPECT_EQ(Names(m_helper.Get(), kRegisteredManagedDatabases),
            (std::vector<std::u16string>{u"managed"}));
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(m_helper->get_HasManagedDatabase(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  EXPECT_EQ(AskWorkspace(Database(u"SERVER=a").Get()).registered, VARIANT_FALSE);
  // The later database keeps its own id beside its own connection string.
  ASSERT_EQ(m_helper->put_UseDataStoreIds(VARIANT_TRUE), S_OK);
  const WorkspaceAnswer answer = AskWorkspace(Database(u"SERVER=b").Get());
  EXPECT_EQ(answer.registered, VARIANT_TRUE);
  // The id form sets INSTANCE to "DSID=" and the id. SERVER=b has no INSTANCE, so the pair is
  // added at the end; idA here would mean that the ids had slipped by one.
  EXPECT_EQ(View(answer.server), u"SERVER=b;INSTANCE=DSID=idB");
  EXPECT_EQ(View(answer.client), u"SERVER=b;INSTANCE=DSID=idB");
}

TEST_F(DataStoreHelperTest, AReplicatedDatabaseGivesItsClientAndServerStrings) {
  // The type is written in capitals to show that letter case does not matter in it.
  SiteItem replicated = EnterpriseDatabase(u"rep", u"idR", u"SERVER=server", u"REPLICATED");
  replicated.info.push_back({u"clientConnectionString", Str(u"SERVER=client")});
  Load({replicated}, {});
  // A client reaches a replicated database by its client string, so the server's string does not
  // match as a workspace.
  EXPECT_EQ(AskWorkspace(Database(u"SERVER=server").Get()).registered, VARIANT_FALSE);
  const WorkspaceAnswer answer = AskWorkspace(Database(u"SERVER=client").Get());
  EXPECT_EQ(answer.registered, VARIANT_TRUE);
  EXPECT_EQ(View(answer.client), u"SERVER=client");
  EXPECT_EQ(View(answer.server), u"SERVER=server");
}

TEST_F(DataStoreHelperTest, FindServerDatabaseTriesTheManagedDatabaseFirst) {
  // The managed database is loaded last and has no connection type, and it must be found all the
  // same.
  Load({EnterpriseDatabase(u"one", u"id1", u"SERVER=one;DATABASE=x"), ManagedDatabase()}, {});
  const struct {
    std::u16string connection;
    bool useIds;
    bool found;
    std::u16string server;
  } cases[] = {
      {u"SERVER=m", false, true, u"SERVER=m"},
      {u"SERVER=m", true, true, u"SERVER=m;INSTANCE=DSID=idM"},
      {u"DATABASE=x;SERVER=one", false, true, u"SERVER=one;DATABASE=x"},
      {u"DATABASE=x;SERVER=one", true, true, u"SERVER=one;DATABASE=x;INSTANCE=DSID=id1"},
      {u"SERVER=none", false, false, u""},
  };
  // The helper is loaded once for all rows; switching the ids on and off changes the form of the
  // answer without another load.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.connection));
    m_helper->put_UseDataStoreIds(c.useIds ? VARIANT_TRUE : VARIANT_FALSE);
    // Starts as true, so that the row without a match shows that the call itself sets it to false.
    VARIANT_BOOL found = VARIANT_TRUE;
    Bstr server;
    EXPECT_EQ(m_helper->FindServerDatabase(Database(c.connection).Get(), &found, server.Put()),
              S_OK);
    EXPECT_EQ(found, c.found ? VARIANT_TRUE : VARIANT_FALSE);
    // The string is the registered one and not the caller's: a question for
    // "DATABASE=x;SERVER=one" gives "SERVER=one;DATABASE=x", followed by the INSTANCE pair when
    // ids are used.
    EXPECT_EQ(View(server), c.server);
  }
  VARIANT_BOOL found = VARIANT_TRUE;
  Bstr server;
  // A folder workspace has no connection string to look for, so it is an invalid argument here and
  // not a mere "not found". The flag is still set to false.
  EXPECT_EQ(m_helper->FindServerDatabase(Folder(u"C:\\x").Get(), &found, server.Put()),
            E_INVALIDARG);
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(m_helper->FindServerDatabase(nullptr, &found, server.Put()), E_INVALIDARG);
  EXPECT_EQ(m_helper->FindServerDatabase(Database(u"SERVER=m").Get(), nullptr, server.Put()),
            E_POINTER);
  EXPECT_EQ(m_helper->FindServerDatabase(Database(u"SERVER=m").Get(), &found, nullptr), E_POINTER);
}

TEST_F(DataStoreHelperTest, AnIdThatIsNoDataStoreIdNeverEntersAConnectionString) {
  Load({EnterpriseDatabase(u"bad", u"x;PASSWORD=stolen", u"SERVER=bad"),
        EnterpriseDatabase(u"noset", u"idN", u"NOSET")},
       {});
  ASSERT_EQ(m_helper->put_UseDataStoreIds(VARIANT_TRUE), S_OK);
  VARIANT_BOOL found = VARIANT_TRUE;
  Bstr server;
  // The database does match, so the failure comes from the id. The flag and the string must not
  // report a find that cannot be handed out.
  EXPECT_EQ(m_helper->FindServerDatabase(Database(u"SERVER=bad").Get(), &found, server.Put()),
            E_FAIL);
  EXPECT_EQ(found, VARIANT_FALSE);
  EXPECT_EQ(server.Get(), nullptr);
  const WorkspaceAnswer answer = AskWorkspace(Database(u"SERVER=bad").Get());
  // The workspace question takes the same path to the id form and must fail in the same way, with
  // both strings null.
  EXPECT_EQ(answer.result, E_FAIL);
  EXPECT_EQ(answer.registered, VARIANT_FALSE);
  EXPECT_EQ(answer.client.Get(), nullptr);
  EXPECT_EQ(answer.server.Get(), nullptr);
  // A connection string the factory makes no property set of: found, nothing handed out.
  EXPECT_EQ(m_helper->FindServerDatabase(Database(u"NOSET").Get(), &found, server.Put()), S_OK);
  EXPECT_EQ(found, VARIANT_TRUE);
  EXPECT_EQ(server.Get(), nullptr);
}

TEST_F(DataStoreHelperTest, WithoutTheWorkspaceNameClassNothingMatchesByName) {
  // From here the helper cannot create the workspace name it needs for the comparison.
  CoRevokeClassObject(m_cookie);
  Load({EnterpriseDatabase(u"gdb", u"id", u"SERVER=a")}, {});
  // With the class missing this question answers "not registered", whereas FindServerDatabase
  // below reports the failure to its caller.
  EXPECT_EQ(AskWorkspace(Database(u"SERVER=a").Get()).registered, VARIANT_FALSE);
  VARIANT_BOOL found = VARIANT_TRUE;
  Bstr server;
  EXPECT_TRUE(
      FAILED(m_helper->FindServerDatabase(Database(u"SERVER=a").Get(), &found, server.Put())));
  EXPECT_EQ(found, VARIANT_FALSE);
  // Registered again so that TearDown has a valid cookie to revoke.
  ASSERT_EQ(CoRegisterClassObject(CLSID_DatabaseWorkspaceName, &m_names, CLSCTX_INPROC_SERVER, 0,
                                  &m_cookie),
            S_OK);
}

TEST_F(DataStoreHelperTest, ClearForgetsEverything) {
  Load({EnterpriseDatabase(u"one", u"id1", u"SERVER=one"), ManagedDatabase()},
       {Share(u"s", u"\\\\srv\\data", u"h")});
  // Switched on first, so that the check below shows Clear switching it off.
  m_helper->put_UseDataStoreIds(VARIANT_TRUE);
  ASSERT_EQ(m_helper->Clear(), S_OK);
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(m_helper->get_Loaded(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(m_helper->get_HasManagedDatabase(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(m_helper->get_UseDataStoreIds(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  for (const char16_t* connection : {u"SERVER=m", u"SERVER=one"}) {
    Bstr server;
    flag = VARIANT_TRUE;
    // An empty cache is a successful search without a find. The flag is set to true before each
    // call, so the false has to come from the helper.
    EXPECT_EQ(m_helper->FindServerDatabase(Database(connection).Get(), &flag, server.Put()), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
  }
  EXPECT_EQ(AskFolder(u"\\\\srv\\data\\a").registered, VARIANT_FALSE);
  // Goes through the three kinds, since each has a list of its own that Clear must empty.
  for (LONG kind : {kRegisteredFileShares, kRegisteredDatabases, kRegisteredManagedDatabases}) {
    EXPECT_TRUE(Names(m_helper.Get(), kind).empty());
  }
}

TEST_F(DataStoreHelperTest, ArgumentsAndOutPlacesAreChecked) {
  ComPtr<IStringList> list;
  // 3 and -1 lie on either side of the known kinds, and neither may hand out a list.
  EXPECT_EQ(m_helper->GetRegisteredNames(3, list.Put()), E_INVALIDARG);
  EXPECT_EQ(m_helper->GetRegisteredNames(-1, list.Put()), E_INVALIDARG);
  EXPECT_EQ(list.Get(), nullptr);
  EXPECT_EQ(m_helper->GetRegisteredNames(kRegisteredFileShares, nullptr), E_POINTER);
  EXPECT_EQ(m_helper->get_Loaded(nullptr), E_POINTER);
  EXPECT_EQ(m_helper->get_HasManagedDatabase(nullptr), E_POINTER);
  EXPECT_EQ(m_helper->get_UseDataStoreIds(nullptr), E_POINTER);
  EXPECT_EQ(m_helper->get_MachineName(nullptr), E_POINTER);
  EXPECT_EQ(m_helper->IsFolderRegistered(Bstr(u"C:\\").Get(), nullptr), E_POINTER);
  EXPECT_EQ(m_helper->IsWorkspaceRegistered(Folder(u"C:\\").Get(), nullptr), E_POINTER);
  // Both loads refuse a null source as an argument error.
  EXPECT_EQ(m_helper->LoadFromAdmin(nullptr), E_INVALIDARG);
  EXPECT_EQ(m_helper->LoadFromConnectionName(nullptr), E_INVALIDARG);
  // A new helper has loaded nothing; any other value than -1 turns the ids off.
  VARIANT_BOOL flag = VARIANT_TRUE;
  EXPECT_EQ(MakeObject<DataStoreHelper>()->get_Loaded(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  m_helper->put_UseDataStoreIds(1);
  m_helper->get_UseDataStoreIds(&flag);
  EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(DataStoreHelperTest, FailuresCarryATextOfTheirOwn) {
  Load({EnterpriseDatabase(u"bad", u"x;PASSWORD=stolen", u"SERVER=bad")}, {});
  // The id is looked at just when ids are used, so the first row depends on this.
  ASSERT_EQ(m_helper->put_UseDataStoreIds(VARIANT_TRUE), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  Bstr text;
  ComPtr<IStringList> list;
  // Each row is a call, its result and the text it must leave. The calls share flag, text and list
  // by reference, and they run in table order.
  const struct {
    const char* what;
    std::function<HRESULT()> call;
    HRESULT result;
    std::u16string description;
  } cases[] = {
      // Before the loads below empty the caches.
      {"an id that is no data store id",
       [&] {
         return m_helper->FindServerDatabase(Database(u"SERVER=bad").Get(), &flag, text.Put());
       },
       E_FAIL,
       u"A registered database's id is not a data store id, so it cannot go into a connection "
       u"string."},
      {"no out-value", [&] { return m_helper->get_Loaded(nullptr); }, E_POINTER,
       u"A required out-value is NULL."},
      {"unknown kind", [&] { return m_helper->GetRegisteredNames(3, list.Put()); }, E_INVALIDARG,
       u"The kind of registered names is not known."},
      {"no admin", [&] { return m_helper->LoadFromAdmin(nullptr); }, E_INVALIDARG,
       u"A site administration object is needed."},
      {"no connection name", [&] { return m_helper->LoadFromConnectionName(nullptr); },
       E_INVALIDARG, u"A connection name is needed."},
      {"a folder workspace in FindServerDatabase",
       [&] { return m_helper->FindServerDatabase(Folder(u"C:\\").Get(), &flag, text.Put()); },
       E_INVALIDARG, u"A database workspace reached through a connection string is needed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.result);
    // Read directly after the call, because the error object belongs to the thread and the next
    // call may change it.
    EXPECT_EQ(TakeThreadError().description, c.description);
  }
  // A success leaves no error object of an earlier failure behind it to be mistaken for its own.
  EXPECT_EQ(m_helper->get_Loaded(nullptr), E_POINTER);
  EXPECT_EQ(m_helper->get_Loaded(&flag), S_OK);
  EXPECT_FALSE(TakeThreadError().present);
}

TEST_F(DataStoreHelperTest, TheMachineNameIsThisComputersHostName) {
  Bstr name;
  ASSERT_EQ(m_helper->get_MachineName(name.Put()), S_OK);
  // ThisHost cuts the name at the first dot, so this also demands the short name without a domain.
  EXPECT_EQ(View(name), ThisHost());
  // Two empty names would pass the comparison above.
  EXPECT_FALSE(name.Empty());
}

// ---- The class as a host creates it ----

TEST(DataStoreHelperClass, OneObjectPerThread) {
  // There is no fixture here, so the test registers the classes itself.
  RegisterLibraryClasses();
  // Goes through the class id as a host does. The fixture's MakeObject would give a new helper
  // each time and pass by the rule for threads.
  const auto create = [] {
    ComPtr<IDataStoreHelper> helper;
    EXPECT_EQ(BqCreateInstance(CLSID_DataStoreHelper, helper.Put()), S_OK);
    return helper;
  };
  const ComPtr<IDataStoreHelper> first = create();
  const ComPtr<IDataStoreHelper> again = create();
  ASSERT_TRUE(first);
  EXPECT_EQ(first.Get(), again.Get());
  // The caches are the thread's: a mode set here is seen by the next caller on this thread.
  first->put_CheckMode(kDataStoreCheckEverythingRegistered);
  VARIANT_BOOL registered = VARIANT_FALSE;
  again->IsFolderRegistered(Bstr(u"C:\\any").Get(), &registered);
  EXPECT_EQ(registered, VARIANT_TRUE);
  // The object belongs to the thread and later tests may get it again, so the caches and the mode
  // are put back.
  first->Clear();
  first->put_CheckMode(kDataStoreCheckLoaded);

  IDataStoreHelper* other = nullptr;
  // The address is just compared after the thread has ended and not used as an object. first is
  // still held at that point, so its memory cannot have been given to the other helper.
  std::thread([&] {
    const ComPtr<IDataStoreHelper> there = create();
    other = there.Get();
    VARIANT_BOOL loaded = VARIANT_TRUE;
    there->get_Loaded(&loaded);
    // The other thread's helper starts without anything loaded, as a new one does.
    EXPECT_EQ(loaded, VARIANT_FALSE);
  }).join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, first.Get());
}

// ---- End to end against the local test site ----

class DataStoreHelperSiteTest : public SiteAdminTest {
 protected:
  void SetUp() override {
    // Must run first, since the site used in the next line comes from the base fixture.
    SiteAdminTest::SetUp();
    SiteDataModule& data = m_site.Module<SiteDataModule>();
    data.AddItem({{"path", "/fileShares/maps"},
                  {"type", "folder"},
                  {"id", "f1"},
                  {"info",
                   {{"path", "\\\\nas\\maps"},
                    {"hostName", "nas"},
                    {"dataStoreConnectionType", "shared"}}}});
    // The client path stands beside info and not inside it, and there is no host name: both paths
    // are UNC paths, which need none.
    data.AddItem(
        {{"path", "/fileShares/work"},
         {"type", "folder"},
         {"id", "f2"},
         {"clientPath", "\\\\desk\\work"},
         {"info", {{"path", "\\\\server\\work"}, {"dataStoreConnectionType", "replicated"}}}});
    // Its string is asked for with the pairs the other way round in ExpectSiteItems.
    data.AddItem({{"path", "/enterpriseDatabases/city"},
                  {"type", "egdb"},
                  {"id", "e1"},
                  {"info",
                   {{"connectionString", "SERVER=geo;DATABASE=city"},
                    {"dataStoreConnectionType", "shared"}}}});
    data.AddItem({{"path", "/enterpriseDatabases/managed"},
                  {"type", "egdb"},
                  {"id", "m1"},
                  {"info", {{"isManaged", true}, {"connectionString", "SERVER=site;DATABASE=m"}}}});
    // Not a share and not below a searched parent: never loaded.
    data.AddItem({{"path", "/fileShares/maps.gdb"}, {"type", "fgdb"}, {"id", "g1"}});
    // Complete in itself, so its parent path is the one reason why it is not loaded.
    data.AddItem({{"path", "/other/x"},
                  {"type", "folder"},
                  {"id", "o1"},
                  {"info", {{"path", "\\\\other\\x"}, {"dataStoreConnectionType", "shared"}}}});
    // Drops what was logged so far, so that a test can count the requests of its load alone.
    m_site.ClearLog();
    m_helper = MakeObject<DataStoreHelper>().TryAs<IDataStoreHelper>();
  }

  // What a complete load must give, whichever way it was started; both the administration and the
  // connection name are checked against it.
  void ExpectSiteItems() {
    EXPECT_EQ(Names(m_helper.Get(), kRegisteredFileShares),
              (std::vector<std::u16string>{u"maps", u"work"}));
    EXPECT_EQ(Names(m_helper.Get(), kRegisteredDatabases), (std::vector<std::u16string>{u"city"}));
    EXPECT_EQ(Names(m_helper.Get(), kRegisteredManagedDatabases),
              (std::vector<std::u16string>{u"managed"}));
    VARIANT_BOOL registered = VARIANT_FALSE;
    Bstr registeredFolder;
    Bstr serverFolder;
    EXPECT_EQ(m_helper->IsFolderRegisteredEx(Bstr(u"\\\\desk\\work\\roads").Get(), &registered,
                                             registeredFolder.Put(), serverFolder.Put()),
              S_OK);
    EXPECT_EQ(registered, VARIANT_TRUE);
    // The question was asked with the client path, so this shows that the site's clientPath and
    // the path in info reached the same share.
    EXPECT_EQ(View(serverFolder), u"\\\\server\\work\\");
    m_helper->IsFolderRegistered(Bstr(u"\\\\other\\x\\y").Get(), &registered);
    EXPECT_EQ(registered, VARIANT_FALSE);
    // The site's connection strings and its managed database came through the items' info.
    Bstr client;
    Bstr server;
    EXPECT_EQ(
        m_helper->IsWorkspaceRegisteredEx(
            Database(u"DATABASE=city;SERVER=geo", MakeObject<PlugInFactory>().TryAs<IUnknown>())
                .Get(),
            &registered, client.Put(), server.Put()),
        S_OK);
    EXPECT_EQ(registered, VARIANT_TRUE);
    EXPECT_EQ(View(server), u"SERVER=geo;DATABASE=city");
    m_helper->get_HasManagedDatabase(&registered);
    EXPECT_EQ(registered, VARIANT_TRUE);
  }

  ComPtr<IDataStoreHelper> m_helper;
};

TEST_F(DataStoreHelperSiteTest, LoadFromAdminSearchesBothParents) {
  ASSERT_EQ(m_helper->LoadFromAdmin(m_admin.Get()), S_OK);
  const std::vector<RecordedRequest> requests = Requests();
  // One search for each parent, databases before shares; the indexes below rely on that order.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "parentPath=/enterpriseDatabases", "types=egdb"}));
  EXPECT_EQ(FieldsOf(requests[1]),
            (std::vector<std::string>{"f=json", "parentPath=/fileShares", "types=folder"}));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  m_helper->get_Loaded(&loaded);
  EXPECT_EQ(loaded, VARIANT_TRUE);
  ExpectSiteItems();
}

TEST_F(DataStoreHelperSiteTest, LoadFromAdminLeavesOutAFailingSearch) {
  // Makes one of the two searches fail; the load as a whole must still succeed and keep the
  // shares.
  m_site.Module<SiteDataModule>().FailFindsUnder("/enterpriseDatabases");
  ASSERT_EQ(m_helper->LoadFromAdmin(m_admin.Get()), S_OK);
  EXPECT_EQ(Names(m_helper.Get(), kRegisteredFileShares),
            (std::vector<std::u16string>{u"maps", u"work"}));
  EXPECT_TRUE(Names(m_helper.Get(), kRegisteredDatabases).empty());
  EXPECT_TRUE(Names(m_helper.Get(), kRegisteredManagedDatabases).empty());
}

TEST_F(DataStoreHelperSiteTest, LoadFromConnectionNameOpensAnAdministrationConnection) {
  // The connection logs in before it can read the data items, so the site needs a token service
  // and a login that match the properties below.
  m_site.SetTokenServiceUrl(m_site.Url("/admin/generateToken"));
  m_site.SetAdminLogin("ann", "secret", "tok");
  // Builds two names that differ just in CONNECTIONMODE, so the different outcomes below come from
  // the mode: 1 for administration, 0 for a consumer.
  const auto name = [&](LONG mode) {
    const ComPtr<IPropertySet> set =
        NewSet({{u"URL", Str(platform::Utf8ToUtf16(m_site.Url("/admin")).c_str())},
                {u"USER", Str(u"ann")},
                {u"PASSWORD", Str(u"secret")},
                {u"CONNECTIONMODE", Variant::FromInt32(mode)},
                {u"SERVERTYPE", Variant::FromInt32(1)},
                {u"ALLOWINSECURETOKENURL", Variant::FromBool(true)}});
    const ComPtr<ILTVServerConnectionName> connectionName =
        New<ILTVServerConnectionName>(CLSID_LTVServerConnectionName);
    EXPECT_EQ(connectionName->put_ConnectionProperties(set.Get()), S_OK);
    return connectionName.TryAs<IName>();
  };
  ASSERT_EQ(m_helper->LoadFromConnectionName(name(1).Get()), S_OK);
  ExpectSiteItems();
  // A consumer connection has no administration object.
  EXPECT_EQ(m_helper->LoadFromConnectionName(name(0).Get()), E_FAIL);
  // The failed load has also dropped the items of the successful one before it, so old
  // registrations are not taken for the new site's.
  EXPECT_TRUE(Names(m_helper.Get(), kRegisteredFileShares).empty());
  ComPtr<ILTVServerConnectionFactoryImpl3> factory;
  ASSERT_EQ(BqCreateInstance(CLSID_LTVServerConnectionFactory, factory.Put()), S_OK);
  // The connections are cached outside the helper, so they are cleared to keep a later test from
  // being given one of this site's.
  factory->ClearConnectionCache();
}

}  // namespace
}  // namespace ltv::test
