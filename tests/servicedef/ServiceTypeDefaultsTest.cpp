// The defaults of a new service per service type and server type, with the site's directories
// from a scripted administration object and the geocoding locator from stand-ins.
#include <gtest/gtest.h>

#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "LTVClient/model/IEnumServerDirectory.h"
#include "LTVClient/model/IServerDirectory2.h"
#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "platform/core/ServiceConstants.h"
#include "platform/data/IGeocodingLocator.h"
#include "servicedef/ConfigurationHelperTestSupport.h"

namespace ltv::test {
namespace {

namespace SC = platform::ServiceConstants;

// A forward enumerator over a fixed vector; Next and Reset share one cursor, while Count ignores
// it.
class DirectoryList final : public ComObject<DirectoryList, IEnumServerDirectory> {
 public:
  static constexpr const OLECHAR* kClassName = u"DirectoryList";
  explicit DirectoryList(std::vector<ComPtr<IServerDirectory>> items) : m_items(std::move(items)) {}
  HRESULT Next(IServerDirectory** out) override {
    *out = nullptr;
    // At the end the caller gets S_FALSE and the null written above, and goes on getting them
    // until Reset.
    if (m_next >= m_items.size()) return S_FALSE;
    return m_items[m_next++].CopyTo(out);
  }
  HRESULT Reset() override {
    m_next = 0;
    return S_OK;
  }
  HRESULT Count(LONG* out) override {
    *out = static_cast<LONG>(m_items.size());
    return S_OK;
  }

 private:
  std::vector<ComPtr<IServerDirectory>> m_items;
  // Index of the item Next returns next; it equals the vector's size once the list is used up.
  std::size_t m_next = 0;
};

// Answers GetServerDirectories with its script: a failure, nothing, or the directories.
class ScriptedAdmin final : public ComObject<ScriptedAdmin, StubAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"ScriptedAdmin";
  // A failing result wins over the other arguments; none set to true with S_OK gives success
  // without an enumerator, which differs from an enumerator over no directories.
  ScriptedAdmin(HRESULT result, std::vector<ComPtr<IServerDirectory>> directories, bool none)
      : m_result(result), m_directories(std::move(directories)), m_none(none) {}
  // Each successful call builds a new DirectoryList, so enumeration starts at the first directory
  // again, and Detach leaves the caller owning the reference.
  HRESULT GetServerDirectories(IEnumServerDirectory** out) override {
    *out = nullptr;
    if (FAILED(m_result) || m_none) return m_result;
    *out = MakeObject<DirectoryList>(m_directories).Detach();
    return S_OK;
  }

 private:
  HRESULT m_result;
  std::vector<ComPtr<IServerDirectory>> m_directories;
  // When true, GetServerDirectories returns m_result and a null enumerator, even if m_directories
  // has items.
  bool m_none;
};

// Fills the object through IServerDirectory2, then hands it out as the IServerDirectory that the
// enumerator deals in.
ComPtr<IServerDirectory> Directory(LONG type, const char16_t* physical, const char16_t* virt) {
  const ComPtr<IServerDirectory2> directory = New<IServerDirectory2>(CLSID_MeridonServerDirectory);
  directory->put_DirectoryType(type);
  directory->put_PhysicalPath(Bstr(physical).Get());
  directory->put_VirtualPath(Bstr(virt).Get());
  return TryAs<IServerDirectory>(directory.Get());
}

// Type 1 comes before type 0, so code that took the first directory whatever its type would report
// /srv/cache as the output directory. Type 0 appears twice, and the tests expect the first,
// /srv/out, to be used.
ComPtr<IServerObjectAdmin> SiteWithDirectories() {
  return TryAs<IServerObjectAdmin>(
      MakeObject<ScriptedAdmin>(
          S_OK,
          std::vector<ComPtr<IServerDirectory>>{
              Directory(1, u"/srv/cache", u"/cache"), Directory(0, u"/srv/out", u"/out"),
              Directory(0, u"/srv/out2", u"/out2"), Directory(2, u"/srv/jobs", u"/jobs")},
          false)
          .Get());
}

// The enumerator exists here but its first Next returns S_FALSE.
ComPtr<IServerObjectAdmin> SiteWithoutDirectories() {
  return TryAs<IServerObjectAdmin>(
      MakeObject<ScriptedAdmin>(S_OK, std::vector<ComPtr<IServerDirectory>>{}, false).Get());
}

// Runs one call on `start`, or on a new empty set, checks its HRESULT and returns what the set
// then holds, in order. The entries come back after a refusal too, which lets a test prove that
// nothing was written.
std::vector<std::u16string> Defaults(LONG serverType, LONG serviceType, IServerObjectAdmin* admin,
                                     IPropertySet* start = nullptr, HRESULT expected = S_OK) {
  ComPtr<IPropertySet> set(start ? start : NewSet().Get());
  // EXPECT lets the function go on to return the entries after a mismatch.
  EXPECT_EQ(NewHelper()->SetDefaultServiceProperties(serverType, serviceType, admin, nullptr,
                                                     nullptr, set.Get()),
            expected);
  return Entries(set.Get());
}

// Compares the whole entry, so name, separator, value and letter case must all agree.
bool Has(const std::vector<std::u16string>& entries, const std::u16string& entry) {
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

// Builds the form in which Entries shows a text value: Entry(u"a", u"b") gives "a=b".
std::u16string Entry(const char16_t* name, const char16_t* value) {
  return std::u16string(name) + u"=" + value;
}

TEST(ServiceTypeDefaults, EachServiceTypeWritesItsSetOnASite) {
  struct Case {
    LONG serviceType;
    // The exact number of properties; it catches an extra or missing one that the samples don't
    // name.
    std::size_t size;
    std::vector<std::u16string> samples;
  };
  // One administration object serves all the cases, which works because each request for
  // directories gets its own enumerator.
  const ComPtr<IServerObjectAdmin> site = SiteWithDirectories();
  // Samples that end in a colon and a number stand for properties whose value is not shown as
  // text. Types 2, 7 and 11 succeed and write nothing, unlike type -1, which is refused in a later
  // test.
  const Case cases[] = {
      {6,
       20,
       {Entry(SC::c_outputDir, u"/srv/out"), Entry(SC::c_virtualOutputDir, u"/out"),
        Entry(SC::c_supportedImageReturnTypes, u"URL"), Entry(SC::c_cacheDir, u"/srv/cache"),
        Entry(SC::c_maxRecordCount, SC::c_maxRecordCountDefault),
        Entry(SC::c_maxDomainCodeCount, u"25000")}},
      {3, 6, {Entry(SC::c_cacheDir, u"/srv/cache"), Entry(SC::c_maxBufferCount, u"100")}},
      {10, 6, {Entry(SC::c_outputDir, u"/srv/out")}},
      {1, 3, {Entry(SC::c_virtualOutputDir, u"/out")}},
      {4,
       10,
       {u"jobsDirectory=/srv/jobs", u"jobsVirtualDirectory=/jobs", u"outputDir=/srv/out",
        u"executionType=Asynchronous", u"toolbox:0"}},
      {9, 6, {Entry(SC::c_outputDir, u"/srv/out"), u"manualTransactions:2", u"connectionString="}},
      {5, 13, {u"Path:0", u"Description=", Entry(SC::c_cacheDir, u"/srv/cache")}},
      {8, 2, {Entry(SC::c_fs_allowGeometryUpdates, u"true")}},
      {2, 0, {}},
      {7, 0, {}},
      {11, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceType);
    // Server type 0 keeps the portal's extra IsCached entry out of the sizes.
    const std::vector<std::u16string> entries = Defaults(0, c.serviceType, site.Get());
    EXPECT_EQ(entries.size(), c.size);
    for (const std::u16string& sample : c.samples) {
      EXPECT_TRUE(Has(entries, sample)) << platform::Utf16ToUtf8(sample);
    }
  }
}

// Both types write six properties on a site with directories but four without an administration
// object. The record count stands at index 2 for type 3 and at index 3 for type 10, so the order
// of writing is part of what is checked.
TEST(ServiceTypeDefaults, GlobeAndSceneWriteBufferAndRecordCountInOppositeOrder) {
  const std::vector<std::u16string> globe = Defaults(0, 3, nullptr);
  const std::vector<std::u16string> scene = Defaults(0, 10, nullptr);
  // ASSERT ends the test on a wrong size, before the fixed indexes below could run past the
  // vector.
  ASSERT_EQ(globe.size(), 4u);
  ASSERT_EQ(scene.size(), 4u);
  EXPECT_EQ(globe[2], Entry(SC::c_maxRecordCount, SC::c_maxRecordCountDefault));
  EXPECT_EQ(scene[3], Entry(SC::c_maxRecordCount, SC::c_maxRecordCountDefault));
  // Without a site the cache directory is still written, with an empty value.
  EXPECT_EQ(globe[0], Entry(SC::c_cacheDir, u""));
}

TEST(ServiceTypeDefaults, MapServerDependsOnServerTypeAndDirectories) {
  // No administration object and one that lists no directories are different cases: the first
  // gives the image return type URL, the second MIME.
  const std::vector<std::u16string> withoutAdmin = Defaults(0, 6, nullptr);
  EXPECT_TRUE(Has(withoutAdmin, Entry(SC::c_supportedImageReturnTypes, u"URL")));
  // Rules out an output directory written with an empty value, in contrast to the cache directory
  // of type 3.
  EXPECT_FALSE(Has(withoutAdmin, Entry(SC::c_outputDir, u"")));
  const ComPtr<IServerObjectAdmin> bare = SiteWithoutDirectories();
  EXPECT_TRUE(Has(Defaults(0, 6, bare.Get()), Entry(SC::c_supportedImageReturnTypes, u"MIME")));

  // The portal's closing "IsCached" replaces the map's own cache flag: names match without
  // regard to case.
  const ComPtr<IPropertySet> portalSet = NewSet();
  // Called directly and not through Defaults, because the set itself is needed below to look up
  // IsCached by name.
  NewHelper()->SetDefaultServiceProperties(1, 6, nullptr, nullptr, nullptr, portalSet.Get());
  const std::vector<std::u16string> portal = Entries(portalSet.Get());
  // The closing IsCached takes over an existing entry, so it adds nothing to the count of eight.
  EXPECT_EQ(portal.size(), 8u);
  EXPECT_EQ(TextOf(portalSet.Get(), u"IsCached"), u"true");
  EXPECT_FALSE(Has(portal, Entry(SC::c_maxImageWidth, u"4096")));
  EXPECT_FALSE(Has(portal, Entry(SC::c_cacheDir, u"")));

  // Server type 2 gets 15 properties, against 20 for server type 0 on a site with directories.
  const std::vector<std::u16string> vdp = Defaults(2, 6, nullptr);
  EXPECT_EQ(vdp.size(), 15u);
  EXPECT_TRUE(Has(vdp, Entry(SC::c_enableDynamicLayers, u"true")));
  EXPECT_FALSE(Has(vdp, Entry(SC::c_schemaLockingEnabled, u"true")));
}

// Service type 2 has no defaults of its own, so the portal's flag is the only entry in the set.
TEST(ServiceTypeDefaults, PortalAddsIsCachedEvenWithoutDefaults) {
  EXPECT_EQ(Defaults(1, 2, nullptr), std::vector<std::u16string>{u"IsCached=true"});
}

// A FilePath given by the caller is moved, not copied: its value goes to toolbox for type 4 and to
// Path for type 5. A value already stored under a default's name gives way to the default, so
// showMessages changes from "x" to "none".
TEST(ServiceTypeDefaults, FilePathMovesAndCallerValuesAreReplaced) {
  const std::vector<std::u16string> gp =
      Defaults(0, 4, nullptr,
               NewSet({{u"FilePath", Str(u"/tb/Tools.tbx")}, {u"showMessages", Str(u"x")}}).Get());
  EXPECT_TRUE(Has(gp, u"toolbox=/tb/Tools.tbx"));
  EXPECT_TRUE(Has(gp, u"showMessages=none"));
  EXPECT_FALSE(Has(gp, u"FilePath=/tb/Tools.tbx"));
  EXPECT_TRUE(Has(Defaults(0, 5, nullptr, NewSet({{u"FilePath", Str(u"/img.crf")}}).Get()),
                  u"Path=/img.crf"));
}

TEST(ServiceTypeDefaults, RefusalsWriteNothing) {
  const ComPtr<IServerObjectAdmin> failing = TryAs<IServerObjectAdmin>(
      MakeObject<ScriptedAdmin>(E_ACCESSDENIED, std::vector<ComPtr<IServerDirectory>>{}, false)
          .Get());
  // The site's error code comes back unchanged, and the empty set shows that the directories are
  // asked for before the first property is written.
  EXPECT_TRUE(Defaults(0, 6, failing.Get(), nullptr, E_ACCESSDENIED).empty());
  // Here -1 is no wildcard: a service type outside the known ones is an error.
  EXPECT_TRUE(Defaults(0, -1, nullptr, nullptr, E_FAIL).empty());
  EXPECT_EQ(NewHelper()->SetDefaultServiceProperties(0, 6, nullptr, nullptr, nullptr, nullptr),
            E_FAIL);
  // Success with a null enumerator has to be handled like an empty list: the result is MIME, as
  // for a site without directories.
  const ComPtr<IServerObjectAdmin> nothing = TryAs<IServerObjectAdmin>(
      MakeObject<ScriptedAdmin>(S_OK, std::vector<ComPtr<IServerDirectory>>{}, true).Get());
  EXPECT_TRUE(Has(Defaults(0, 6, nothing.Get()), Entry(SC::c_supportedImageReturnTypes, u"MIME")));
}

// One object plays both the locator's workspace and the database name behind it, so a query for
// either interface succeeds on the same instance.
class StandInWorkspace final
    : public ComObject<StandInWorkspace, ILocatorWorkspace, IDatabaseWorkspaceName> {
 public:
  static constexpr const OLECHAR* kClassName = u"StandInWorkspace";
  StandInWorkspace(LONG kind, bool hasDatabase) : m_kind(kind), m_hasDatabase(hasDatabase) {}
  HRESULT get_WorkspaceKind(LONG* out) override {
    *out = m_kind;
    return S_OK;
  }
  HRESULT get_Path(BSTR* out) override { return Bstr(u"/loc/Streets.loc").CopyTo(out); }
  // Returns this same object as its own database workspace. The cast picks one of the two
  // interface bases, as a direct conversion to IUnknown would be ambiguous.
  HRESULT get_DatabaseWorkspace(IUnknown** out) override {
    *out = nullptr;
    // A missing database is reported as success with null, so the caller has to test the pointer
    // as well as the result.
    if (!m_hasDatabase) return S_OK;
    *out = static_cast<ILocatorWorkspace*>(this);
    // The caller will release what it receives; without this reference, that release would use up
    // one belonging to another holder.
    AddRef();
    return S_OK;
  }
  // PASSWORD stands between two other parts, so removing it must also keep DATABASE, which follows
  // it.
  HRESULT get_ConnectionString(BSTR* out) override {
    return Bstr(u"SERVER=db1;USER=geo;PASSWORD=s3cret;DATABASE=loc").CopyTo(out);
  }
  HRESULT get_PathName(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_WorkspaceFactoryProgID(BSTR) override { return E_NOTIMPL; }
  HRESULT get_WorkspaceFactory(IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_Type(LONG*) override { return E_NOTIMPL; }
  HRESULT put_ConnectionString(BSTR) override { return E_NOTIMPL; }

 private:
  LONG m_kind;
  bool m_hasDatabase;
};

class StandInLocator final : public ComObject<StandInLocator, ILocator> {
 public:
  static constexpr const OLECHAR* kClassName = u"StandInLocator";
  explicit StandInLocator(ComPtr<ILocatorWorkspace> workspace)
      : m_workspace(std::move(workspace)) {}
  HRESULT get_Name(BSTR* out) override { return Bstr(u"Streets").CopyTo(out); }
  // Even without a workspace this succeeds with null, so the E_FAIL expected for "no workspace"
  // has to come from the helper under test.
  HRESULT get_LocatorWorkspace(ILocatorWorkspace** out) override {
    *out = nullptr;
    return m_workspace ? m_workspace.CopyTo(out) : S_OK;
  }

 private:
  ComPtr<ILocatorWorkspace> m_workspace;
};

// Runs each locator against server types 0 and 1 and compares the complete ordered list of
// entries.
TEST(ServiceTypeDefaults, GeocodeServerFollowsItsLocator) {
  struct Case {
    const char* label;
    ComPtr<IUnknown> locator;
    HRESULT result;
    std::vector<std::u16string> entries;
  };
  // These come before the workspace is looked at: the "no workspace" case fails with E_FAIL and
  // still leaves all four in the set.
  const std::vector<std::u16string> four = {u"Locator=Streets", u"SuggestedBatchSize=1000",
                                            u"MaxBatchSize=1000", u"MaxResultSize=500"};
  // When `workspace` is false the locator holds none, and the other two arguments have no effect.
  auto locator = [](LONG kind, bool database, bool workspace) {
    return TryAs<IUnknown>(
        MakeObject<StandInLocator>(
            workspace ? TryAs<ILocatorWorkspace>(MakeObject<StandInWorkspace>(kind, database).Get())
                      : ComPtr<ILocatorWorkspace>())
            .Get());
  };
  // Appends to a copy of the common four, so the cases don't affect one another.
  auto with = [&](std::initializer_list<std::u16string> more) {
    std::vector<std::u16string> entries = four;
    entries.insert(entries.end(), more);
    return entries;
  };
  // Kinds 1 and 5 add the workspace path. Kind 2 adds the connection string, but only when a
  // database workspace is there; kind 3 adds nothing.
  const Case cases[] = {
      {"no locator", nullptr, E_INVALIDARG, {}},
      {"not a locator", TryAs<IUnknown>(NewSet().Get()), E_INVALIDARG, {}},
      {"no workspace", locator(1, false, false), E_FAIL, four},
      {"file", locator(1, false, true), S_OK, with({u"LocatorWorkspacePath=/loc/Streets.loc"})},
      {"local database", locator(5, false, true), S_OK,
       with({u"LocatorWorkspacePath=/loc/Streets.loc"})},
      {"database without workspace", locator(2, false, true), S_OK, four},
      // The password stays out of a definition that goes to a site.
      {"database", locator(2, true, true), S_OK,
       with({u"LocatorWorkspaceConnectionString=SERVER=db1;USER=geo;DATABASE=loc"})},
      {"other kind", locator(3, false, true), S_OK, four},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const LONG serverType : {0, 1}) {
      const ComPtr<IPropertySet> set = NewSet();
      EXPECT_EQ(NewHelper()->SetDefaultServiceProperties(serverType, 0, nullptr, c.locator.Get(),
                                                         nullptr, set.Get()),
                c.result);
      // Copied because the case is const and the portal's entry applies to just one of the two
      // server types.
      std::vector<std::u16string> expected = c.entries;
      // IsCached is expected only after success on server type 1, with one exception: kind 2
      // without a database workspace succeeds but gets no flag. That case is recognised by its
      // label, so a changed label has to be changed here as well.
      const bool portalFlag = serverType == 1 && c.result == S_OK &&
                              std::string(c.label) != "database without workspace";
      if (portalFlag) expected.push_back(u"IsCached=true");
      // Comparing whole vectors also fixes the order, with IsCached last.
      EXPECT_EQ(Entries(set.Get()), expected);
    }
  }
}

TEST(ServiceTypeDefaults, TaskServiceTakesTheConnectionStringWithoutPassword) {
  const ComPtr<ILTVServerConnectionName2> name =
      New<ILTVServerConnectionName2>(CLSID_LTVServerConnectionName);
  ASSERT_TRUE(name);
  const ComPtr<IPropertySet> connection = NewSet({{u"URL", Str(u"http://127.0.0.1:1/lintra/admin")},
                                                  {u"USER", Str(u"pub")},
                                                  {u"PASSWORD", Str(u"pw")},
                                                  {u"CONNECTIONTYPE", Str(u"1")}});
  ComPtr<ILTVServerConnectionName> plain = TryAs<ILTVServerConnectionName>(name.Get());
  // The properties must be set before the connection string is read and before the name is passed
  // to the helper.
  plain->put_ConnectionProperties(connection.Get());
  Bstr full;
  // Read only to be printed when one of the last two checks fails.
  name->get_ConnectionString(full.Put());
  const ComPtr<IPropertySet> set = NewSet();
  ASSERT_EQ(
      NewHelper()->SetDefaultServiceProperties(0, 9, nullptr, nullptr, plain.Get(), set.Get()),
      S_OK);
  const std::u16string text = TextOf(set.Get(), u"connectionString");
  EXPECT_EQ(text.find(u"PASSWORD"), std::u16string::npos) << full.ToUtf8();
  // Guards the check above, which an empty connection string would pass too.
  EXPECT_NE(text.find(u"USER=pub"), std::u16string::npos) << full.ToUtf8();
}

}  // namespace
}  // namespace ltv::test
