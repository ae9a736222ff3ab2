// The service type catalog read from the installation's Bin/ServerTypes.dat.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "frame/Bstr.h"
#include "frame/Variant.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

namespace fs = std::filesystem;

// An installation folder of its own for each test, named by $LTV_INSTALL_DIR while it lives.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test processes apart and the counter keeps tests within one
    // process apart, so process 1234 uses ltv-catalog-1234-1, then ltv-catalog-1234-2.
    static std::atomic<int> s_counter{0};
    m_folder = fs::temp_directory_path() /
               ("ltv-catalog-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
    fs::create_directories(m_folder / "Bin");
    // The value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv("LTV_INSTALL_DIR")) m_previous = old;
    ::setenv("LTV_INSTALL_DIR", m_folder.c_str(), 1);
  }
  void TearDown() override {
    if (m_previous.empty()) {
      ::unsetenv("LTV_INSTALL_DIR");
    } else {
      ::setenv("LTV_INSTALL_DIR", m_previous.c_str(), 1);
    }
    // With an error_code argument remove_all reports a failure there instead of throwing, so a
    // folder that cannot be deleted does not fail the test.
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
  }

  // Needs the Bin folder made by SetUp. copy_file throws when the target already exists, so a test
  // can call this once, and not after InstallCatalog.
  void InstallFixture() {
    fs::copy_file(fs::path(LTV_FIXTURES_DIR) / "ServerTypes.dat",
                  m_folder / "Bin" / "ServerTypes.dat");
  }
  // Writes a catalog whose Types element holds the given XML as it stands, without escaping. The
  // stream is a temporary, so the file is flushed and closed when the statement ends, before a
  // catalog object can read it.
  void InstallCatalog(const std::string& entries) {
    std::ofstream(m_folder / "Bin" / "ServerTypes.dat")
        << "<?xml version=\"1.0\"?>\n<Types>" << entries << "</Types>\n";
  }
  // Tests put the file in place before calling this, so they do not depend on whether the catalog
  // reads it on creation or at the first query.
  static ComPtr<IMeridonDefaultServerTypes> NewCatalog() {
    return ltv::test::CreateByClsid<IMeridonDefaultServerTypes>(CLSID_MeridonDefaultServerTypes);
  }

  fs::path m_folder;
  // Stays empty when the variable was not set, which tells TearDown to remove it rather than
  // restore it.
  std::string m_previous;
};

// Walks the enumerator from its start to its end and keeps each type through its newer interface.
// The cursor is left at the end, so a caller that goes on with Next itself has to reset first.
std::vector<ComPtr<IServerObjectType4>> AllTypes(IEnumServerObjectType* types) {
  std::vector<ComPtr<IServerObjectType4>> result;
  // The catalog hands out one shared enumerator, so the cursor may stand anywhere. Without the
  // reset a second pass over the same enumerator would find nothing.
  EXPECT_EQ(types->Reset(), S_OK);
  ComPtr<IServerObjectType> type;
  while (types->Next(type.Put()) == S_OK) result.push_back(type.TryAs<IServerObjectType4>());
  return result;
}

std::u16string NameOf(IServerObjectType* type) {
  Bstr name;
  EXPECT_EQ(type->get_Name(name.Put()), S_OK);
  return std::u16string(name.View());
}

// Collects the extension names of one type in list order. A missing list and an empty list both
// come back as an empty vector, so a test that must tell them apart has to call GetExtensionTypes
// itself.
std::vector<std::u16string> ExtensionNames(IMeridonDefaultServerTypes* catalog,
                                           const char16_t* typeName) {
  std::vector<std::u16string> names;
  Bstr key(typeName);
  ComPtr<IEnumServerObjectExtensionType> list;
  EXPECT_EQ(catalog->GetExtensionTypes(key.Get(), list.Put()), S_OK);
  // S_OK does not promise a list: a name that matches no type also answers S_OK and leaves the
  // pointer null.
  if (!list) return names;
  ComPtr<IServerObjectExtensionType> extension;
  list->Reset();
  while (list->Next(extension.Put()) == S_OK) {
    Bstr name;
    extension->get_Name(name.Put());
    names.emplace_back(name.View());
  }
  return names;
}

// Comparing the whole vector checks the order and also that no further type, such as a private
// one, is listed.
TEST_F(CatalogTest, ReadsTheInstalledCatalogInFileOrderWithoutPrivateTypes) {
  InstallFixture();
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  ASSERT_TRUE(catalog);
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(catalog->GetServerObjectTypes(types.Put()), S_OK);
  std::vector<std::u16string> names;
  for (const auto& type : AllTypes(types.Get())) names.push_back(NameOf(type.Get()));
  EXPECT_EQ(names, (std::vector<std::u16string>{u"MapServer", u"GPServer", u"GeocodeServer",
                                                u"SearchServer"}));

  // This is a second pass over the same enumerator, which works because AllTypes resets it. The
  // size is asserted next since the lines below index into the vector.
  const auto all = AllTypes(types.Get());
  ASSERT_EQ(all.size(), 4u);
  Bstr text;
  ASSERT_EQ(all[1]->get_CLSID(text.Put()), S_OK);
  // The trailing star is the form that TypeElementsTurnIntoValues expects for a class id given by
  // ObjectFactoryCLSID; one given by CLSID has no star.
  EXPECT_EQ(text.View(), u"{9D04A6C3-5E17-4B8F-8C2A-61F0B3E7D415}*");
  ASSERT_EQ(all[0].TryAs<IServerObjectTypeImpl>()->get_CfgFactoryProgID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"quorServer.MapServerConfigurationFactory");
  ComPtr<IPropertySet> info;
  ASSERT_EQ(all[0]->get_Info(info.Put()), S_OK);
  ltv::Variant value;
  Bstr key(u"SupportsREST");
  ASSERT_EQ(info->GetProperty(key.Get(), value.Put()), S_OK);
  // The type tag must be checked before bstrVal is read, because the variant is a union. The flag
  // arrives as the text "true", not as a VARIANT_BOOL.
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(value.bstrVal), u"true");

  EXPECT_EQ(ExtensionNames(catalog.Get(), u"MapServer"),
            (std::vector<std::u16string>{u"FeatureServer", u"KmlServer", u"WMSServer"}));
  EXPECT_EQ(ExtensionNames(catalog.Get(), u"GeocodeServer"), std::vector<std::u16string>{});
}

TEST_F(CatalogTest, ExtensionTypesCarryTheirFileValues) {
  InstallFixture();
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  Bstr key(u"MapServer");
  ComPtr<IEnumServerObjectExtensionType> list;
  ASSERT_EQ(catalog->GetExtensionTypes(key.Get(), list.Put()), S_OK);
  // Needed besides the S_OK check, since an unmatched type name also gives S_OK but no list, and
  // the next call would go through a null pointer.
  ASSERT_TRUE(list);
  ComPtr<IServerObjectExtensionType> first;
  ASSERT_EQ(list->Next(first.Put()), S_OK);
  ComPtr<IServerObjectExtensionType3> extension = first.TryAs<IServerObjectExtensionType3>();
  ASSERT_TRUE(extension);
  Bstr text;
  ASSERT_EQ(extension->get_ProgID(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"quorServer.FeatureServerExtension");
  ASSERT_EQ(extension->get_DisplayName(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"Feature access");
  ComPtr<IPropertySet> info;
  ASSERT_EQ(extension->get_Info(info.Put()), S_OK);
  ltv::Variant value;
  Bstr name(u"DefaultWebCapabilities");
  ASSERT_EQ(info->GetProperty(name.Get(), value.Put()), S_OK);
  EXPECT_EQ(std::u16string(value.bstrVal), u"Query,Create,Update,Delete,Uploads,Editing");
  ComPtr<IPropertySet> properties;
  ASSERT_EQ(extension->get_Properties(properties.Put()), S_OK);
  // Starting at -1 means that a call which leaves the count untouched cannot pass for an empty
  // set. The property set itself must exist even though it holds nothing.
  LONG count = -1;
  ASSERT_EQ(properties->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// Both requests must give the same object, so a step through one pointer moves the other. The
// first Next takes MapServer and the second, made through the other pointer, takes GPServer.
TEST_F(CatalogTest, OneTypesEnumeratorWithASharedCursor) {
  InstallFixture();
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  ComPtr<IEnumServerObjectType> first;
  ComPtr<IEnumServerObjectType> second;
  ASSERT_EQ(catalog->GetServerObjectTypes(first.Put()), S_OK);
  ASSERT_EQ(catalog->GetServerObjectTypes(second.Put()), S_OK);
  EXPECT_EQ(first.Get(), second.Get());
  ComPtr<IServerObjectType> type;
  ASSERT_EQ(first->Next(type.Put()), S_OK);
  ASSERT_EQ(second->Next(type.Put()), S_OK);
  EXPECT_EQ(NameOf(type.Get()), u"GPServer");
  EXPECT_EQ(catalog->GetServerObjectTypes(nullptr), E_POINTER);
}

// The mark is tried as the last child and again with a Description after it. In the second case
// elements read after the mark must not bring the type back into the list.
TEST_F(CatalogTest, PrivateTypesAreLeftOutWhereverTheMarkStands) {
  InstallCatalog(
      "<ServerObjectType><Name>Hidden</Name><Private/></ServerObjectType>"
      "<ServerObjectType><Name>Late</Name><Private/><Description>d</Description>"
      "</ServerObjectType>");
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(catalog->GetServerObjectTypes(types.Put()), S_OK);
  LONG count = -1;
  ASSERT_EQ(types->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
}

// One ServerObjectType element and the values its getters must give.
struct TypeCase {
  // Used both as the type's Name in the file and as the trace label when a check fails.
  const char* name;
  const char* children;  // after <Name>
  // Any letter case of "low" gives 1, another or empty text gives 0, and a missing element gives
  // 2.
  LONG isolation;
  // A missing element gives -1; text without leading digits gives 0, so the two stay
  // distinguishable.
  LONG configurationsLimit;
  const char16_t* clsid;
};

// All cases go into one catalog file, and each type found there is compared with the case at the
// same position.
TEST_F(CatalogTest, TypeElementsTurnIntoValues) {
  // Numbers are read from the front: "12abc" gives 12, " -7" gives -7, and 99999999999 is held at
  // 2147483647, the largest LONG. Of the two class id elements the later one wins, and only
  // ObjectFactoryCLSID adds a star, so {A} followed by factory {B} gives {B}*.
  const TypeCase cases[] = {
      {"LowInCapitals", "<isolation>LOW</isolation>", 1, -1, u""},
      {"High", "<isolation>high</isolation>", 0, -1, u""},
      {"EmptyIsolation", "<isolation></isolation>", 0, -1, u""},
      {"OtherIsolation", "<isolation>medium</isolation>", 0, -1, u""},
      {"NoIsolation", "", 2, -1, u""},
      {"DigitsThenLetters", "<ConfigurationsLimit>12abc</ConfigurationsLimit>", 2, 12, u""},
      {"NoDigits", "<ConfigurationsLimit>abc</ConfigurationsLimit>", 2, 0, u""},
      {"BlankAndMinus", "<ConfigurationsLimit> -7</ConfigurationsLimit>", 2, -7, u""},
      {"TooLarge", "<ConfigurationsLimit>99999999999</ConfigurationsLimit>", 2, 2147483647, u""},
      {"FactoryLast", "<CLSID>{A}</CLSID><ObjectFactoryCLSID>{B}</ObjectFactoryCLSID>", 2, -1,
       u"{B}*"},
      {"ClassLast", "<ObjectFactoryCLSID>{B}</ObjectFactoryCLSID><CLSID>{A}</CLSID>", 2, -1,
       u"{A}"},
      {"UnknownElementsPassedOver", "<Colour>red</Colour><CLSID>{C}</CLSID>", 2, -1, u"{C}"},
  };
  std::string entries;
  for (const TypeCase& c : cases) {
    entries += std::string("<ServerObjectType><Name>") + c.name + "</Name>" + c.children +
               "</ServerObjectType>";
  }
  InstallCatalog(entries);
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(catalog->GetServerObjectTypes(types.Put()), S_OK);
  const auto all = AllTypes(types.Get());
  // The loop pairs type i with case i. That holds only if no type was dropped, because one missing
  // entry would shift all later comparisons.
  ASSERT_EQ(all.size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    LONG value = 0;
    EXPECT_EQ(all[i]->get_Isolation(&value), S_OK);
    EXPECT_EQ(value, cases[i].isolation);
    EXPECT_EQ(all[i]->get_ConfigurationsLimit(&value), S_OK);
    EXPECT_EQ(value, cases[i].configurationsLimit);
    Bstr clsid;
    EXPECT_EQ(all[i]->get_CLSID(clsid.Put()), S_OK);
    EXPECT_EQ(clsid.View(), cases[i].clsid);
  }
}

// The list of types keeps both entries, while the lookup by name has room for one answer. It must
// give the extensions of the first entry, so "Second" may neither replace nor join "First".
TEST_F(CatalogTest, DuplicateTypeNamesAreBothListedAndTheFirstListStays) {
  InstallCatalog(
      "<ServerObjectType><Name>MapServer</Name><ExtensionTypes><ExtensionType>"
      "<Name>First</Name></ExtensionType></ExtensionTypes></ServerObjectType>"
      "<ServerObjectType><Name>MapServer</Name><ExtensionTypes><ExtensionType>"
      "<Name>Second</Name></ExtensionType></ExtensionTypes></ServerObjectType>");
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  ComPtr<IEnumServerObjectType> types;
  ASSERT_EQ(catalog->GetServerObjectTypes(types.Put()), S_OK);
  EXPECT_EQ(AllTypes(types.Get()).size(), 2u);
  EXPECT_EQ(ExtensionNames(catalog.Get(), u"MapServer"), std::vector<std::u16string>{u"First"});
}

// A name in other letter case is no error: the call answers S_OK with a null list. An empty or
// null name, or a null output pointer, answers E_FAIL. GetServerObjectTypes differs here,
// answering E_POINTER for a null output.
TEST_F(CatalogTest, ExtensionTypeNamesMatchExactly) {
  InstallFixture();
  ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
  Bstr otherCase(u"mapserver");
  ComPtr<IEnumServerObjectExtensionType> list;
  EXPECT_EQ(catalog->GetExtensionTypes(otherCase.Get(), list.Put()), S_OK);
  EXPECT_FALSE(list);
  Bstr empty(u"");
  EXPECT_EQ(catalog->GetExtensionTypes(empty.Get(), list.Put()), E_FAIL);
  EXPECT_EQ(catalog->GetExtensionTypes(nullptr, list.Put()), E_FAIL);
  Bstr name(u"MapServer");
  EXPECT_EQ(catalog->GetExtensionTypes(name.Get(), nullptr), E_FAIL);
}

constexpr const char16_t* kUnreadText =
    u"The catalog of service types (Bin/ServerTypes.dat in the installation folder) could not be "
    u"read.";

// Creating the catalog object must succeed even when its file cannot be read; the failure shows in
// the queries, each of which reports the same text.
TEST_F(CatalogTest, MissingOrUnreadableCatalogAnswersFail) {
  // The null entry stands for no file at all, the other for a file that does not parse.
  const char* const contents[] = {nullptr, "this is not XML <"};
  for (const char* content : contents) {
    SCOPED_TRACE(content ? content : "missing");
    // The first round has no file yet, which is fine: remove returns false for a missing path and
    // does not throw.
    fs::remove(m_folder / "Bin" / "ServerTypes.dat");
    if (content) std::ofstream(m_folder / "Bin" / "ServerTypes.dat") << content;
    ComPtr<IMeridonDefaultServerTypes> catalog = NewCatalog();
    ASSERT_TRUE(catalog);
    // Clears the thread's error object, so that a description left by earlier code cannot satisfy
    // the check below.
    SetErrorInfo(0, nullptr);
    ComPtr<IEnumServerObjectType> types;
    EXPECT_EQ(catalog->GetServerObjectTypes(types.Put()), E_FAIL);
    EXPECT_FALSE(types);
    EXPECT_EQ(ltv::test::TakeThreadError().description, kUnreadText);
    Bstr name(u"MapServer");
    ComPtr<IEnumServerObjectExtensionType> list;
    EXPECT_EQ(catalog->GetExtensionTypes(name.Get(), list.Put()), E_FAIL);
    EXPECT_EQ(ltv::test::TakeThreadError().description, kUnreadText);
  }
  ::unsetenv("LTV_INSTALL_DIR");
  // The last case has no installation folder named at all, though the folder still exists.
  // TearDown sets the variable back as it was before the test.
  ComPtr<IEnumServerObjectType> types;
  EXPECT_EQ(NewCatalog()->GetServerObjectTypes(types.Put()), E_FAIL);
  EXPECT_EQ(ltv::test::TakeThreadError().description, kUnreadText);
}

}  // namespace
