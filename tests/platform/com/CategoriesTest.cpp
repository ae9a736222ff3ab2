// Tests of the component categories manager and the registry layout it writes.
#include "platform/com/ComApi.h"

#include "platform/core/String.h"
#include "platform/registry/Registry.h"
#include "support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace ltv::test {
namespace {

// Drives the categories manager through ICatRegister and then reads the registry directly to see
// which keys and values it left. Category descriptions live under Component Categories, one value
// per locale, while a class lists its categories as subkeys of its own CLSID key. The fixture
// creates the manager before each test and releases it afterwards. The three identifiers differ
// only in their first field.
constexpr CATID kCatA = {0xAAAA0001, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CATID kCatB = {0xBBBB0002, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr CLSID kClass = {0xCCCC0003, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

std::u16string GuidText(REFGUID guid) {
  char16_t text[40] = {};
  StringFromGUID2(guid, text, 40);
  return text;
}

bool KeyExists(const std::u16string& path) {
  // The full qualification picks the function of the enclosing namespace that takes a root key. A
  // bare name would find this one-argument helper first.
  return ltv::test::KeyExists(HKEY_CLASSES_ROOT, path.c_str());
}

CATEGORYINFO Category(const CATID& catid, LCID locale, const std::u16string& description) {
  CATEGORYINFO info{catid, locale, {}};
  // Copies at most the size of the array, two bytes per character. Shorter text is ended by the
  // zeros from the initializer, but a text of 128 characters leaves no NUL, which one test relies
  // on.
  std::memcpy(info.szDescription, description.data(),
              std::min(description.size(), std::size(info.szDescription)) * 2);
  return info;
}

class CategoriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ICatRegister, reinterpret_cast<void**>(&m_categories)),
              S_OK);
  }
  void TearDown() override {
    // Null if SetUp failed, since TearDown still runs then. The release comes before the fixture's
    // members are destroyed, so `m_registry` is still there.
    if (m_categories) m_categories->Release();
  }

  TempRegistry m_registry;
  ICatRegister* m_categories = nullptr;
};

TEST_F(CategoriesTest, AnswersItsInterfacesOnly) {
  void* object = nullptr;
  EXPECT_EQ(m_categories->QueryInterface(IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
  // A non-null start value, so that the null below proves the refusal cleared it.
  object = &object;
  EXPECT_EQ(m_categories->QueryInterface(IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
}

TEST_F(CategoriesTest, RegistersDescriptionsUnderTheLocaleInHex) {
  const std::u16string full(128, u'x');  // fills the array with no NUL
  CATEGORYINFO infos[] = {Category(kCatA, 1033, u"Controls"), Category(kCatA, 3082, u"Controles"),
                          Category(kCatB, 0x804, full)};
  ASSERT_EQ(m_categories->RegisterCategories(3, infos), S_OK);
  const std::u16string keyA = u"Component Categories\\" + GuidText(kCatA);
  const std::u16string keyB = u"Component Categories\\" + GuidText(kCatB);
  struct Case {
    std::u16string key;
    const char16_t* valueName;
    std::u16string description;
  };
  // Value names are the locale in lower-case hex without leading zeros: 1033 is 409, 3082 is c0a.
  // The last case expects all 128 characters back, although the array passed in had no NUL to end
  // them.
  const Case cases[] = {
      {keyA, u"409", u"Controls"}, {keyA, u"c0a", u"Controles"}, {keyB, u"804", full}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.valueName));
    const auto value = ReadStoredValue(HKEY_CLASSES_ROOT, c.key.c_str(), c.valueName);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, REG_SZ);
    EXPECT_EQ(value->bytes, TextBytes(c.description));
  }

  CATID both[] = {kCatA, kCatB};
  ASSERT_EQ(m_categories->UnRegisterCategories(2, both), S_OK);
  EXPECT_FALSE(KeyExists(keyA));
  EXPECT_FALSE(KeyExists(keyB));
  // Only the keys of the categories themselves go; their parent stays, even when it is empty.
  EXPECT_TRUE(KeyExists(u"Component Categories"));
  EXPECT_EQ(m_categories->UnRegisterCategories(2, both), S_OK);  // already gone
}

TEST_F(CategoriesTest, RefusesAMissingList) {
  EXPECT_EQ(m_categories->RegisterCategories(1, nullptr), E_POINTER);
  EXPECT_EQ(m_categories->UnRegisterCategories(1, nullptr), E_POINTER);
  EXPECT_EQ(m_categories->RegisterClassImplCategories(kClass, 1, nullptr), E_POINTER);
  EXPECT_EQ(m_categories->UnRegisterClassReqCategories(kClass, 1, nullptr), E_POINTER);
  // With a count of zero the list is never needed, so null is accepted.
  EXPECT_EQ(m_categories->RegisterCategories(0, nullptr), S_OK);
}

// Describes one of the two lists a class can have. The member pointers let one test body run the
// matching add and remove calls for either list.
struct ClassCategoryList {
  const char* label;
  const char16_t* keyName;
  HRESULT (ICatRegister::*add)(REFCLSID, ULONG, CATID*);
  HRESULT (ICatRegister::*remove)(REFCLSID, ULONG, CATID*);
};

class ClassCategories : public CategoriesTest,
                        public ::testing::WithParamInterface<ClassCategoryList> {};

TEST_P(ClassCategories, KeepsOneEmptyKeyPerCategoryAndDropsTheEmptyList) {
  const ClassCategoryList& list = GetParam();
  // The list key sits below the class's key, and each category is a subkey named by its GUID.
  const std::u16string clsidKey = u"CLSID\\" + GuidText(kClass);
  const std::u16string listKey = clsidKey + u"\\" + list.keyName;
  CATID both[] = {kCatA, kCatB};
  ASSERT_EQ((m_categories->*list.add)(kClass, 2, both), S_OK);
  EXPECT_TRUE(KeyExists(listKey + u"\\" + GuidText(kCatA)));
  EXPECT_TRUE(KeyExists(listKey + u"\\" + GuidText(kCatB)));
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (listKey + u"\\" + GuidText(kCatA)).c_str(), 0,
                          KEY_READ, &key),
            ERROR_SUCCESS);
  char16_t name[64];
  DWORD nameLength = 64;
  // No value at index 0 means that the key has no values at all: its name alone carries the
  // information.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
  RegCloseKey(key);

  // A count of 1 takes only the first entry, kCatA, so kCatB must survive.
  ASSERT_EQ((m_categories->*list.remove)(kClass, 1, both), S_OK);
  EXPECT_FALSE(KeyExists(listKey + u"\\" + GuidText(kCatA)));
  EXPECT_TRUE(KeyExists(listKey + u"\\" + GuidText(kCatB)));
  // kCatA is already gone, but passing it again is no error. Removing kCatB empties the list, and
  // the list key goes with it, while the class's own key stays.
  ASSERT_EQ((m_categories->*list.remove)(kClass, 2, both), S_OK);
  EXPECT_FALSE(KeyExists(listKey));
  EXPECT_TRUE(KeyExists(clsidKey));
  EXPECT_EQ((m_categories->*list.remove)(kClass, 2, both), S_OK);  // nothing left to remove
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ClassCategories,
    ::testing::Values(ClassCategoryList{"Implemented", u"Implemented Categories",
                                        &ICatRegister::RegisterClassImplCategories,
                                        &ICatRegister::UnRegisterClassImplCategories},
                      ClassCategoryList{"Required", u"Required Categories",
                                        &ICatRegister::RegisterClassReqCategories,
                                        &ICatRegister::UnRegisterClassReqCategories}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CategoriesTest, ImplementedAndRequiredListsAreSeparate) {
  CATID one[] = {kCatA};
  ASSERT_EQ(m_categories->RegisterClassImplCategories(kClass, 1, one), S_OK);
  ASSERT_EQ(m_categories->RegisterClassReqCategories(kClass, 1, one), S_OK);
  // The same class and category are in both lists; removing one entry must not touch the other.
  ASSERT_EQ(m_categories->UnRegisterClassReqCategories(kClass, 1, one), S_OK);
  const std::u16string clsidKey = u"CLSID\\" + GuidText(kClass);
  EXPECT_TRUE(KeyExists(clsidKey + u"\\Implemented Categories\\" + GuidText(kCatA)));
  EXPECT_FALSE(KeyExists(clsidKey + u"\\Required Categories"));
}

}  // namespace
}  // namespace ltv::test
