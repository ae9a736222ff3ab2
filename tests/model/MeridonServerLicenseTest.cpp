// Site licence information: items, extensions and the licence's snapshot enumerator.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerLicense.h"
#include "LTVClient/model/IMeridonServerLicenseExtension.h"
#include "frame/Variant.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// The local text is freed on return, yet tests read the name later, so the item has to keep a copy
// of its own.
ComPtr<IMeridonServerLicenseItem> Item(const char16_t* name) {
  auto item = CreateByClsid<IMeridonServerLicenseItem>(CLSID_MeridonServerLicenseItem);
  const Bstr text(name);
  EXPECT_EQ(item->put_Name(text.Get()), S_OK);
  return item;
}

// Reads from the enumerator's current position up to the first answer other than S_OK. This uses
// the enumerator up, so take a fresh one for a second look.
std::vector<std::u16string> Names(IEnumMeridonServerLicenseItem* items) {
  std::vector<std::u16string> names;
  ComPtr<IMeridonServerLicenseItem> item;
  while (items->Next(item.Put()) == S_OK) {
    names.push_back(TextOf(item.Get(), &IMeridonServerLicenseItem::get_Name));
  }
  return names;
}

std::vector<std::u16string> ExtensionNames(IMeridonServerLicense* license) {
  ComPtr<IEnumMeridonServerLicenseItem> items;
  EXPECT_EQ(license->get_Extensions(items.Put()), S_OK);
  return items ? Names(items.Get()) : std::vector<std::u16string>{u"<none>"};
}

TEST(MeridonServerLicenseItem, StartsEmptyAndCopiesTheExpiration) {
  auto item = CreateByClsid<IMeridonServerLicenseItem>(CLSID_MeridonServerLicenseItem);
  ASSERT_TRUE(item);
  EXPECT_EQ(TextOf(item.Get(), &IMeridonServerLicenseItem::get_Name), u"");
  EXPECT_EQ(TextOf(item.Get(), &IMeridonServerLicenseItem::get_Version), u"");
  ltv::Variant expiration;
  ASSERT_EQ(item->get_Expiration(expiration.Put()), S_OK);
  // An expiration that was never set reads as an empty text, not as VT_EMPTY, so readers must
  // check the type before they use the date.
  ASSERT_EQ(expiration.vt, VT_BSTR);
  EXPECT_EQ(SysStringLen(expiration.bstrVal), 0u);

  VARIANT date;
  VariantInit(&date);
  date.vt = VT_DATE;
  // The same type and number must come back, so the setter may not convert the value. An exact
  // comparison of doubles is right because nothing is computed on the way.
  date.date = 1767225600000.0;
  ASSERT_EQ(item->put_Expiration(date), S_OK);
  ASSERT_EQ(item->get_Expiration(expiration.Put()), S_OK);
  EXPECT_EQ(expiration.vt, VT_DATE);
  EXPECT_EQ(expiration.date, 1767225600000.0);
  EXPECT_EQ(item->get_Expiration(nullptr), E_POINTER);
  // A null text is accepted as input, whereas a null output pointer is refused with E_POINTER.
  EXPECT_EQ(item->put_Version(nullptr), S_OK);
}

TEST(MeridonServerLicenseExtension, IsALicenceItemWithAnExtraText) {
  auto extension =
      CreateByClsid<IMeridonServerLicenseExtension>(CLSID_MeridonServerLicenseExtension);
  ASSERT_TRUE(extension);
  EXPECT_TRUE(extension.TryAs<IMeridonServerLicenseItem>());
  const Bstr text(u"note");
  ASSERT_EQ(extension->put_ExtraText(text.Get()), S_OK);
  ASSERT_EQ(extension->put_Name(text.Get()), S_OK);
  EXPECT_EQ(TextOf(extension.Get(), &IMeridonServerLicenseExtension::get_ExtraText), u"note");
  // The name was set through the extension's interface and is read here through the item's getter,
  // so both must reach the same field.
  EXPECT_EQ(TextOf(extension.Get(), &IMeridonServerLicenseItem::get_Name), u"note");
}

TEST(MeridonServerLicense, NewLicenceIsEmpty) {
  auto license = CreateByClsid<IMeridonServerLicense>(CLSID_MeridonServerLicense);
  ASSERT_TRUE(license);
  ComPtr<IMeridonServerLicenseItem> held;
  for (auto getter : {&IMeridonServerLicense::get_Edition, &IMeridonServerLicense::get_Level,
                      &IMeridonServerLicense::get_DataFeature}) {
    // An unset slot answers S_OK with a null pointer. Callers have to test the pointer, not only
    // the result code.
    ASSERT_EQ(((*license).*getter)(held.Put()), S_OK);
    EXPECT_FALSE(held);
  }
  EXPECT_TRUE(ExtensionNames(license.Get()).empty());
  EXPECT_EQ(license->get_Extensions(nullptr), E_POINTER);
  ComPtr<IMeridonServerLicenseItem> edition = Item(u"Advanced");
  ASSERT_EQ(license->put_Edition(edition.Get()), S_OK);
  ASSERT_EQ(license->get_Edition(held.Put()), S_OK);
  // The licence holds the item itself, not a copy, so later changes to the item are seen through
  // the licence as well.
  EXPECT_EQ(held.Get(), edition.Get());
}

TEST(MeridonServerLicense, ExtensionListEditsAndSnapshots) {
  auto license = CreateByClsid<IMeridonServerLicense>(CLSID_MeridonServerLicense);
  EXPECT_EQ(license->AddExtension(nullptr), E_INVALIDARG);
  // Indexes count from 0, and in an empty list even 0 is out of range.
  for (LONG index : {0, -1}) EXPECT_EQ(license->RemoveExtension(index), E_INVALIDARG);
  for (const char16_t* name : {u"first", u"second", u"third"}) {
    // The temporary item pointer is gone after this statement, so the licence must hold its own
    // reference.
    ASSERT_EQ(license->AddExtension(Item(name).Get()), S_OK);
  }
  // Three entries have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_EQ(license->RemoveExtension(3), E_INVALIDARG);
  ComPtr<IEnumMeridonServerLicenseItem> before;
  ASSERT_EQ(license->get_Extensions(before.Put()), S_OK);
  // Index 1 is "second". Its removal closes the gap, and the next addition goes to the end, which
  // gives first, third, fourth.
  ASSERT_EQ(license->RemoveExtension(1), S_OK);
  ASSERT_EQ(license->AddExtension(Item(u"fourth").Get()), S_OK);
  EXPECT_EQ(ExtensionNames(license.Get()),
            (std::vector<std::u16string>{u"first", u"third", u"fourth"}));
  // The enumerator taken earlier still shows the list as it was then.
  EXPECT_EQ(Names(before.Get()), (std::vector<std::u16string>{u"first", u"second", u"third"}));
}

}  // namespace
