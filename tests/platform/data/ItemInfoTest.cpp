// ItemInfo: the texts of an item-information answer with members missing or of another type,
// and its thumbnail file; ItemMetadata: a document that is XML, or refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IPropertySet.h"
#include "tests/platform/data/DataTestSupport.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// Takes the getter as a member pointer, so one helper reads any of the texts. S_OK is expected
// even for a text that was never set, which reads as empty.
std::u16string Text(IItemInfo* info, HRESULT (IItemInfo::*getter)(BSTR*)) {
  Bstr text;
  EXPECT_EQ((info->*getter)(text.Put()), S_OK);
  return std::u16string(text.View());
}

// Returns the loading and saving interface. Tests reach the texts with TryAs<IItemInfo>, which
// gives another view of the same object.
ComPtr<IItemInfoIO> NewItemInfo() { return NewComponent<IItemInfoIO>(CLSID_ItemInfo); }

TEST(ItemInfo, TakesTheAnswersTextsAndKeepsWhatIsMissing) {
  ComPtr<IItemInfoIO> io = NewItemInfo();
  ASSERT_TRUE(io);
  ComPtr<IItemInfo> info = io.TryAs<IItemInfo>();
  ASSERT_TRUE(info);
  // Set before loading: the answer below has no description, so this text must survive.
  ASSERT_EQ(info->put_Description(Bstr(u"kept").Get()), S_OK);
  ASSERT_EQ(io->LoadFromJson(ParseObject(R"({"title":"Roads","snippet":"All roads",)"
                                         R"("tags":["a",3,"b",null],"culture":{"x":1},)"
                                         R"("thumbnail":"thumbnail/t.png"})")
                                 .Get()),
            S_OK);
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_Title), u"Roads");
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_Snippet), u"All roads");
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_Description), u"kept");
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_Culture), u"");
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_ThumbnailName), u"thumbnail/t.png");
  // Only the order and presence of the two strings are checked. What becomes of the 3 and the null
  // between and after them is left open.
  const std::u16string tags = Text(info.Get(), &IItemInfo::get_Tags);
  EXPECT_EQ(tags.substr(0, 2), u"a,");
  EXPECT_NE(tags.find(u"b"), std::u16string::npos);
  EXPECT_EQ(io->LoadFromJson(nullptr), E_POINTER);
  EXPECT_EQ(info->get_Title(nullptr), E_POINTER);
  // The answer named a thumbnail, but no image was loaded; the name alone does not count as having
  // one.
  VARIANT_BOOL has = VARIANT_TRUE;
  EXPECT_EQ(info->get_HasThumbnail(&has), S_OK);
  EXPECT_EQ(has, VARIANT_FALSE);
}

// What a site answered, handed out as JSON and read back, gives the same texts; every text is a
// member, empty ones too, so that writing a description back also clears what was cleared.
TEST(ItemInfo, JsonObjectRoundTripsThroughLoadFromJson) {
  // An empty `json` means that the exact text is not compared; the round trip and the tags are
  // still checked.
  struct Case {
    const char* label;
    std::string answer;
    std::string json;
    std::u16string tags;
  } cases[] = {
      {"every text",
       R"({"title":"Roads \"A\"","type":"Map Service","name":"roads","snippet":"s",)"
       R"("description":"<b>d</b>","tags":["roads","county"],"accessInformation":"a",)"
       R"("licenseInfo":"l","culture":"fr-FR","thumbnail":"thumbnail/t.png"})",
       R"({"title":"Roads \"A\"","type":"Map Service","name":"roads","snippet":"s",)"
       R"("description":"<b>d</b>","tags":["roads","county"],"accessInformation":"a",)"
       R"("licenseInfo":"l","culture":"fr-FR","thumbnail":"thumbnail/t.png"})",
       u"roads,county"},
      {"empty texts", "{}",
       R"({"title":"","type":"","name":"","snippet":"","description":"","tags":[],)"
       R"("accessInformation":"","licenseInfo":"","culture":"","thumbnail":""})",
       u""},
      {"one tag", R"({"tags":["only one"]})", "", u"only one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ComPtr<IItemInfoIO> io = NewItemInfo();
    ASSERT_EQ(io->LoadFromJson(ParseObject(c.answer).Get()), S_OK);
    // The exact comparison also fixes the order of the members. An answer of "{}" still gives all
    // ten, with tags as an empty array and the others as empty strings.
    ComPtr<IJsonObject> json;
    ASSERT_EQ(io->GetJsonObject(json.Put()), S_OK);
    ASSERT_TRUE(json);
    if (!c.json.empty()) {
      EXPECT_EQ(TextOf(json.Get()), c.json);
    }
    // Reading into a new object and asking IsEqual compares the whole state, so a text lost on the
    // way is noticed even where no exact JSON is given.
    ComPtr<IItemInfoIO> back = NewItemInfo();
    ASSERT_EQ(back->LoadFromJson(json.Get()), S_OK);
    ComPtr<IClone> original = io.TryAs<IClone>();
    VARIANT_BOOL equal = VARIANT_FALSE;
    ASSERT_EQ(original->IsEqual(back.TryAs<IClone>().Get(), &equal), S_OK);
    EXPECT_EQ(equal, VARIANT_TRUE);
    EXPECT_EQ(Text(back.TryAs<IItemInfo>().Get(), &IItemInfo::get_Tags), c.tags);
  }
  ComPtr<IItemInfoIO> io = NewItemInfo();
  EXPECT_EQ(io->GetJsonObject(nullptr), E_POINTER);
}

// Tags a caller joined by hand: the texts between the ","s, without empty ones.
TEST(ItemInfo, JsonObjectSplitsTheJoinedTags) {
  const struct {
    const char16_t* joined;
    std::string array;
  } cases[] = {
      {u"a,b", R"(["a","b"])"},
      {u",a,,b,", R"(["a","b"])"},
      {u",", "[]"},
      {u"a b", R"(["a b"])"},
  };
  // For example, ",a,,b," splits into "", "a", "", "b" and "", of which "a" and "b" remain. A lone
  // "," leaves an empty array, and a space does not separate tags.
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.joined));
    ComPtr<IItemInfoIO> io = NewItemInfo();
    ASSERT_EQ(io.TryAs<IItemInfo>()->put_Tags(Bstr(c.joined).Get()), S_OK);
    ComPtr<IJsonObject> json;
    ASSERT_EQ(io->GetJsonObject(json.Put()), S_OK);
    ComPtr<IJsonArray> tags;
    VARIANT_BOOL found = VARIANT_FALSE;
    ASSERT_EQ(json->GetArray(Bstr(u"tags").Get(), tags.Put(), &found), S_OK);
    ASSERT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(TextOf(tags.Get()), c.array);
  }
}

TEST(ItemInfo, ThumbnailRoundTripsThroughFiles) {
  platform::String in;
  platform::String out;
  ASSERT_EQ(platform::LTVClientUtils::GenerateTempFile(u".png", in), S_OK);
  ASSERT_EQ(platform::LTVClientUtils::GenerateTempFile(u".png", out), S_OK);
  ComPtr<IItemInfoIO> io = NewItemInfo();
  // There is no image yet, so there is nothing to save.
  EXPECT_EQ(io->SaveThumbnail(Bstr(out).Get()), E_FAIL);
  // The empty file made for a download is no thumbnail.
  EXPECT_EQ(io->LoadThumbnail(Bstr(in).Get()), E_INVALIDARG);
  // The length is given because the bytes include a zero, where a plain C string would end. It
  // counts 1 + 3 + 4 + 1 + 4 = 13.
  const std::string bytes("\x89PNG\r\n\x1a\n\0data", 13);
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before LoadThumbnail opens it.
  std::ofstream(in.ToUtf8(), std::ios::binary) << bytes;
  ASSERT_EQ(io->LoadThumbnail(Bstr(in).Get()), S_OK);
  ASSERT_EQ(io->SaveThumbnail(Bstr(out).Get()), S_OK);
  std::ifstream saved(out.ToUtf8(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), bytes);
  std::filesystem::remove(in.ToUtf8());
  std::filesystem::remove(out.ToUtf8());
  // The file is gone, so loading fails, but the image loaded earlier must stay.
  EXPECT_TRUE(FAILED(io->LoadThumbnail(Bstr(in).Get())));
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(io.TryAs<IItemInfo>()->get_HasThumbnail(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
}

// Writes one object to a file and reads it into a second one that already holds a text, to show
// what loading replaces.
TEST(ItemInfo, FileFormKeepsEveryText) {
  ComPtr<IItemInfoIO> io = NewItemInfo();
  ComPtr<IItemInfo> info = io.TryAs<IItemInfo>();
  // The '&', '<' and '>' must be escaped in the file, or it could not be read back as XML.
  ASSERT_EQ(info->put_Title(Bstr(u"Roads & <Rails>").Get()), S_OK);
  ASSERT_EQ(info->put_Tags(Bstr(u"a,b").Get()), S_OK);
  ASSERT_EQ(info->put_Culture(Bstr(u"fr-FR").Get()), S_OK);
  platform::String path;
  ASSERT_EQ(platform::LTVClientUtils::GenerateTempFile(u".xml", path), S_OK);
  ASSERT_EQ(io->SaveToFile(Bstr(path).Get()), S_OK);
  ComPtr<IItemInfoIO> readIo = NewItemInfo();
  ComPtr<IItemInfo> read = readIo.TryAs<IItemInfo>();
  // The saved object has no description, so loading must clear this one. LoadFromJson differs: it
  // keeps a text that the answer does not mention.
  ASSERT_EQ(read->put_Description(Bstr(u"replaced").Get()), S_OK);
  ASSERT_EQ(readIo->LoadFromFile(Bstr(path).Get()), S_OK);
  EXPECT_EQ(Text(read.Get(), &IItemInfo::get_Title), u"Roads & <Rails>");
  EXPECT_EQ(Text(read.Get(), &IItemInfo::get_Tags), u"a,b");
  EXPECT_EQ(Text(read.Get(), &IItemInfo::get_Culture), u"fr-FR");
  EXPECT_EQ(Text(read.Get(), &IItemInfo::get_Description), u"");
  // Another document is refused and leaves the texts.
  std::ofstream(path.ToUtf8(), std::ios::trunc) << "<other><title>x</title></other>";
  EXPECT_EQ(readIo->LoadFromFile(Bstr(path).Get()), E_INVALIDARG);
  EXPECT_EQ(Text(read.Get(), &IItemInfo::get_Title), u"Roads & <Rails>");
  std::filesystem::remove(path.ToUtf8());
  EXPECT_TRUE(FAILED(readIo->LoadFromFile(Bstr(path).Get())));
}

TEST(ItemInfo, XmlFormAndCopyKeepTextsAndThumbnail) {
  ComPtr<IItemInfoIO> io = NewItemInfo();
  ComPtr<IItemInfo> info = io.TryAs<IItemInfo>();
  info->put_Title(Bstr(u"Roads & <bridges>").Get());
  info->put_Tags(Bstr(u"roads,county").Get());
  platform::String image;
  ASSERT_EQ(platform::LTVClientUtils::GenerateTempFile(u".png", image), S_OK);
  // These bytes also contain a zero, so the image must be carried by length through both the XML
  // form and the copy.
  std::ofstream(image.ToUtf8(), std::ios::binary) << std::string("\x89PNG\0\x01", 6);
  ASSERT_EQ(io->LoadThumbnail(Bstr(image).Get()), S_OK);
  // Removed before anything is written or cloned, so the image has to come from the object and not
  // from the path.
  std::filesystem::remove(image.ToUtf8());

  // Ties the type name in the XML to the class that the reader must create for it.
  const platform::XmlTypeEntry types[] = {{u"ItemInfo", &CLSID_ItemInfo}};
  ComPtr<IItemInfo> back;
  ASSERT_EQ(ReadXml<IItemInfo>(WriteXml(info.Get()), types, back), S_OK);
  EXPECT_EQ(Text(back.Get(), &IItemInfo::get_Title), u"Roads & <bridges>");
  EXPECT_EQ(Text(back.Get(), &IItemInfo::get_Tags), u"roads,county");
  ComPtr<IClone> copy;
  ASSERT_EQ(info.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  // The copy and the object read from XML must both equal the source and yet be objects of their
  // own.
  ExpectEqualButNotIdentical(info.TryAs<IClone>().Get(), copy.Get());
  ExpectEqualButNotIdentical(info.TryAs<IClone>().Get(), back.TryAs<IClone>().Get());
  // A copy is independent of its source.
  copy.TryAs<IItemInfo>()->put_Title(Bstr(u"other").Get());
  EXPECT_EQ(Text(info.Get(), &IItemInfo::get_Title), u"Roads & <bridges>");
  VARIANT_BOOL equal = VARIANT_TRUE;
  info.TryAs<IClone>()->IsEqual(copy.Get(), &equal);
  EXPECT_EQ(equal, VARIANT_FALSE);
}

TEST(ItemMetadata, LoadsXmlAndRefusesOtherText) {
  ComPtr<IPersistStreamInit> metadata = NewComponent<IPersistStreamInit>(CLSID_ItemMetadata);
  ASSERT_TRUE(metadata);
  EXPECT_TRUE(metadata.TryAs<IPropertySet>());
  const std::string document = "<?xml version=\"1.0\"?><metadata><a>1</a></metadata>";
  ASSERT_EQ(metadata->Load(StreamWith(document).Get()), S_OK);
  // Stands for what may arrive in place of metadata: nothing at all, an HTML page with unclosed
  // tags, and a JSON error.
  for (const char* refused : {"", "<html><p>not found", "{\"error\":{}}"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(metadata->Load(StreamWith(refused).Get()), E_INVALIDARG);
  }
  ComPtr<IStream> out = NewMemoryStream();
  // Saving after the three refusals gives the first document byte for byte, so a failed Load
  // leaves the earlier content in place.
  ASSERT_EQ(metadata->Save(out.Get(), TRUE), S_OK);
  EXPECT_EQ(BytesOf(out.Get()), document);
  // InitNew empties the object, after which the size it reports is 0.
  ASSERT_EQ(metadata->InitNew(), S_OK);
  ULARGE_INTEGER size{};
  EXPECT_EQ(metadata->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 0u);
}

}  // namespace
}  // namespace ltv::test
