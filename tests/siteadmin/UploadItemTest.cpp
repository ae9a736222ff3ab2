// UploadItem: a new item's values, its properties, and the reader of the item form.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/siteadmin/IUploadItem2.h"
#include "frame/Bstr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"
#include "siteadmin/UploadItem.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

// Exercises upload items through their COM interface and through the reader that builds them from
// JSON. Read copies an item's properties into an ItemTexts snapshot, so that a test compares plain
// values instead of handling out parameters. The first two tests create items by class id and look
// at the defaults and at what the put methods store. The last one parses texts with Json, passes
// them to UploadItemFromJson and compares the snapshots with a table.
struct ItemTexts {
  std::u16string id, name, description, path, contentType, reserved;
  // These starting values differ from a new item's lowest date and VARIANT_TRUE, so a getter that
  // wrote nothing would show up when a new item is compared.
  double date = 0;
  VARIANT_BOOL committed = VARIANT_FALSE;
};

// One Bstr serves all the text getters, so each text is copied to its own string before the next
// getter overwrites it.
ItemTexts Read(IUploadItem2* item) {
  ItemTexts texts;
  Bstr text;
  EXPECT_EQ(item->get_ItemID(text.Put()), S_OK);
  texts.id = std::u16string(text.View());
  item->get_ItemName(text.Put());
  texts.name = std::u16string(text.View());
  item->get_Description(text.Put());
  texts.description = std::u16string(text.View());
  item->get_PathOnServer(text.Put());
  texts.path = std::u16string(text.View());
  item->get_ContentType(text.Put());
  texts.contentType = std::u16string(text.View());
  item->get_ReservedText(text.Put());
  texts.reserved = std::u16string(text.View());
  item->get_Date(&texts.date);
  item->get_Committed(&texts.committed);
  return texts;
}

ComPtr<IJsonObject> Json(const char16_t* text) {
  ComPtr<IJsonObject> json;
  EXPECT_EQ(BqCreateInstance(CLSID_JsonObject, json.Put()), S_OK);
  EXPECT_EQ(json->Parse(Bstr(text).Get()), S_OK);
  return json;
}

TEST(UploadItem, NewItemIsEmptyWithTheLowestDateAndCommitted) {
  ComPtr<IUploadItem2> item = CreateByClsid<IUploadItem2>(CLSID_UploadItem);
  ASSERT_TRUE(item);
  const ItemTexts texts = Read(item.Get());
  EXPECT_EQ(texts.id, u"");
  EXPECT_EQ(texts.name, u"");
  EXPECT_EQ(texts.reserved, u"");
  // The lowest double is the most negative finite one. It keeps "no date" apart from 0, which is a
  // real date on this scale.
  EXPECT_EQ(texts.date, std::numeric_limits<double>::lowest());
  EXPECT_EQ(texts.committed, VARIANT_TRUE);
  // One object behind both interfaces.
  ComPtr<IUploadItem> first = item.TryAs<IUploadItem>();
  EXPECT_EQ(static_cast<IUploadItem*>(item.Get()), first.Get());
  EXPECT_EQ(item->get_ItemID(nullptr), E_POINTER);
  EXPECT_EQ(item->get_Date(nullptr), E_POINTER);
  EXPECT_EQ(item->get_Committed(nullptr), E_POINTER);
}

TEST(UploadItem, PutsStoreCopiesThatGetsHandBack) {
  ComPtr<IUploadItem2> item = CreateByClsid<IUploadItem2>(CLSID_UploadItem);
  ASSERT_TRUE(item);
  Bstr text(u"roads.sd");
  EXPECT_EQ(item->put_ItemName(text.Get()), S_OK);
  text = Bstr(u"changed");  // the item kept its own copy
  EXPECT_EQ(item->put_ReservedText(Bstr(u"mine").Get()), S_OK);
  // A null text is accepted and reads back as an empty one.
  EXPECT_EQ(item->put_Description(nullptr), S_OK);
  EXPECT_EQ(item->put_Date(45000.5), S_OK);
  EXPECT_EQ(item->put_Committed(VARIANT_FALSE), S_OK);
  const ItemTexts texts = Read(item.Get());
  EXPECT_EQ(texts.name, u"roads.sd");
  EXPECT_EQ(texts.reserved, u"mine");
  EXPECT_EQ(texts.description, u"");
  EXPECT_EQ(texts.date, 45000.5);
  EXPECT_EQ(texts.committed, VARIANT_FALSE);
}

TEST(UploadItem, ReaderTakesTheMembersItFindsAndKeepsTheRest) {
  RegisterLibraryClasses();
  struct Case {
    const char16_t* json;
    ItemTexts expected;
  };
  const double lowest = std::numeric_limits<double>::lowest();
  // Dates are days counted from 30 December 1899, so a JSON date of 0, the start of 1970, becomes
  // 25569.0. The unknown member "other" must not make the reader fail, and members absent from the
  // text keep the new item's values, as the first row shows for all but the id.
  const Case cases[] = {
      {u"{\"itemID\":\"i7\"}", {u"i7", u"", u"", u"", u"", u"", lowest, VARIANT_TRUE}},
      {u"{\"itemID\":\"i8\",\"itemName\":\"roads.sd\",\"description\":\"Roads\","
       u"\"pathOnServer\":\"/u/i8\",\"date\":0,\"committed\":false,"
       u"\"contentType\":\"application/zip\",\"other\":1}",
       {u"i8", u"roads.sd", u"Roads", u"/u/i8", u"application/zip", u"", 25569.0, VARIANT_FALSE}},
      // A mistyped member is left as a new item has it.
      {u"{\"committed\":\"no\",\"date\":\"soon\"}",
       {u"", u"", u"", u"", u"", u"", lowest, VARIANT_TRUE}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.json));
    ComPtr<IUploadItem2> item;
    ASSERT_EQ(UploadItemFromJson(Json(c.json).Get(), item), S_OK);
    const ItemTexts texts = Read(item.Get());
    EXPECT_EQ(texts.id, c.expected.id);
    EXPECT_EQ(texts.name, c.expected.name);
    EXPECT_EQ(texts.description, c.expected.description);
    EXPECT_EQ(texts.path, c.expected.path);
    EXPECT_EQ(texts.contentType, c.expected.contentType);
    EXPECT_EQ(texts.date, c.expected.date);
    EXPECT_EQ(texts.committed, c.expected.committed);
  }
}

}  // namespace
}  // namespace ltv::test
