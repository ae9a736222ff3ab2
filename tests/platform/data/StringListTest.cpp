// StringList: an ordered list of texts, its index checks, copies, and stream and XML forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/IExtent.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/data/StreamComponents.h"
#include "tests/platform/data/DataTestSupport.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// These tests check a list of texts by reading it back whole and comparing it with the expected
// vector. Items does this through Count and Element, so texts are compared by value and in order.
// The persistence tests save a list to a stream or to XML, load the form into another object and
// compare the two readings. The clone test changes the copy and looks at the source. Wrong
// indexes, cut streams and foreign objects have to be refused.
std::vector<std::u16string> Items(IStringList* list) {
  LONG count = 0;
  EXPECT_EQ(list->Count(&count), S_OK);
  std::vector<std::u16string> items;
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    EXPECT_EQ(list->Element(i, text.Put()), S_OK);
    items.emplace_back(text.View());
  }
  return items;
}

TEST(StringList, KeepsTextsInOrder) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  // The list goes through [b], [b, null], [a, b, null] and [a, b, null, end]. Index 3 equals the
  // count at that moment, so that Insert appends. Replace then puts "c" where the null text was,
  // which shows that a null text takes a place of its own.
  EXPECT_EQ(list->Add(Bstr(u"b").Get()), S_OK);
  EXPECT_EQ(list->Add(nullptr), S_OK);
  EXPECT_EQ(list->Insert(0, Bstr(u"a").Get()), S_OK);
  EXPECT_EQ(list->Insert(3, Bstr(u"end").Get()), S_OK);
  EXPECT_EQ(list->Replace(2, Bstr(u"c").Get()), S_OK);
  EXPECT_EQ(Items(list.Get()), (std::vector<std::u16string>{u"a", u"b", u"c", u"end"}));
  EXPECT_EQ(list->Remove(1), S_OK);
  EXPECT_EQ(Items(list.Get()), (std::vector<std::u16string>{u"a", u"c", u"end"}));

  Bstr text;
  // Three texts are left, so -1 and 3 are the nearest indexes outside the range 0 to 2. A refused
  // Element also leaves the output text null.
  for (const LONG index : {-1, 3}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list->Element(index, text.Put()), E_INVALIDARG);
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_EQ(list->Remove(index), E_INVALIDARG);
    EXPECT_EQ(list->Replace(index, nullptr), E_INVALIDARG);
  }
  // Insert takes one index more than the other calls, the count itself, so the first one it
  // refuses here is 4.
  EXPECT_EQ(list->Insert(4, nullptr), E_INVALIDARG);
  EXPECT_EQ(list->RemoveAll(), S_OK);
  EXPECT_TRUE(Items(list.Get()).empty());
}

TEST(StringList, RoundTripsThroughAStreamAndRefusesATruncatedOne) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  list->Add(Bstr(u"first").Get());
  // An empty text between two others shows whether the form keeps it as an item of its own.
  list->Add(Bstr(u"").Get());
  list->Add(Bstr(u"\u00e9\u4e2d").Get());
  ComPtr<IStream> stream;
  ASSERT_EQ(ltv::platform::CreateMemoryStream(stream.Put()), S_OK);
  ASSERT_EQ(ltv::platform::SaveObject(list.Get(), stream.Get(), TRUE), S_OK);

  ULARGE_INTEGER size{};
  LARGE_INTEGER start{0};
  // Saving left the seek pointer behind the written bytes, so loading without this step would
  // start at the end.
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ComPtr<IStringList> loaded;
  const CLSID allowed[] = {CLSID_StringList};
  ASSERT_EQ(
      ltv::platform::LoadObject(loaded.PutVoid(), IID_IStringList, stream.Get(), nullptr, allowed),
      S_OK);
  EXPECT_EQ(Items(loaded.Get()), Items(list.Get()));

  // Every shorter prefix of the form fails cleanly.
  ComPtr<IPersistStream> persist = list.TryAs<IPersistStream>();
  ASSERT_TRUE(persist);
  ComPtr<IStream> full;
  ASSERT_EQ(ltv::platform::CreateMemoryStream(full.Put()), S_OK);
  ASSERT_EQ(persist->Save(full.Get(), FALSE), S_OK);
  // A zero move from the current place returns the position after Save, which is the number of
  // bytes written to this new stream.
  ASSERT_EQ(full->Seek(start, STREAM_SEEK_CUR, &size), S_OK);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  ASSERT_EQ(full->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ULONG read = 0;
  ASSERT_EQ(full->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
  // The loop starts with the empty stream and stops one byte short of the full form, which is the
  // one length that has to load.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    ComPtr<IStream> part;
    ASSERT_EQ(ltv::platform::CreateMemoryStream(part.Put()), S_OK);
    part->Write(bytes.data(), static_cast<ULONG>(length), nullptr);
    // The write moved the pointer to the end of the prefix. Without the rewind the load would fail
    // for want of any bytes, and the test would prove nothing about the prefix.
    part->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IPersistStream> target =
        NewComponent<IStringList>(CLSID_StringList).TryAs<IPersistStream>();
    // A new target for each length keeps an earlier failed load from influencing this one.
    EXPECT_TRUE(FAILED(target->Load(part.Get())));
  }
}

TEST(StringList, CloneIsAnIndependentEqualCopy) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  list->Add(Bstr(u"a").Get());
  list->Add(Bstr(u"b\r\nc").Get());
  ComPtr<IClone> source = list.TryAs<IClone>();
  ASSERT_TRUE(source);
  ComPtr<IClone> copy;
  ASSERT_EQ(source->Clone(copy.Put()), S_OK);
  ExpectEqualButNotIdentical(source.Get(), copy.Get());
  // The copy now has three texts and the source two. If they shared their storage, the source
  // would show "more" as well.
  copy.TryAs<IStringList>()->Add(Bstr(u"more").Get());
  EXPECT_EQ(Items(list.Get()), (std::vector<std::u16string>{u"a", u"b\r\nc"}));
  // Starting from VARIANT_TRUE shows that the call itself wrote the answer, since an untouched
  // variable would fail the check.
  VARIANT_BOOL answer = VARIANT_TRUE;
  EXPECT_EQ(source->IsEqual(copy.Get(), &answer), S_OK);
  EXPECT_EQ(answer, VARIANT_FALSE);
  // The extent offers IClone too, so the refusal has to come from its being another class, not
  // from a missing interface.
  ComPtr<IClone> extent = NewComponent<IClone>(CLSID_Extent);
  EXPECT_EQ(source->Assign(extent.Get()), E_INVALIDARG);
  EXPECT_EQ(source->Assign(nullptr), E_POINTER);
  EXPECT_EQ(source->Clone(nullptr), E_POINTER);
  // The refused assignments left the source as it was, with its two texts.
  EXPECT_EQ(Items(list.Get()).size(), 2u);
}

TEST(StringList, XmlFormKeepsEveryTextInOrder) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  // The texts include an empty one, markup characters and a line break. XML parsers turn a literal
  // CR LF into LF, so the carriage return comes back only if the writer escapes it.
  for (const char16_t* text : {u"first", u"", u"line\r\nbreak", u"\u00e9<&>"}) {
    list->Add(Bstr(text).Get());
  }
  const std::u16string xml = WriteXml(list.Get());
  EXPECT_NE(xml.find(u"type=\"StringList\""), std::u16string::npos);
  // The table ties the type attribute of the element to the class to create.
  const ltv::platform::XmlTypeEntry types[] = {{u"StringList", &CLSID_StringList}};
  ComPtr<IStringList> back;
  ASSERT_EQ(ReadXml<IStringList>(xml, types, back), S_OK);
  EXPECT_EQ(Items(back.Get()), Items(list.Get()));
  // Children of other names are not texts of the list.
  const std::u16string other =
      u"<?xml version=\"1.0\"?>\n<StringList type=\"StringList\"><String>x</String>"
      u"<Other>y</Other><String>z</String></StringList>";
  // The pointer still holds the four texts of the first reading. The expected two show that
  // reading again does not add to them.
  ASSERT_EQ(ReadXml<IStringList>(other, types, back), S_OK);
  EXPECT_EQ(Items(back.Get()), (std::vector<std::u16string>{u"x", u"z"}));
}

TEST(StringList, ReadsACatalogArrayOfString) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?>\n<FolderNames type=\"ArrayOfString\"><string>Hydro</string>"
      u"<Other>x</Other><string></string>"
      u"<string>A &amp; &lt;B&gt;</string></FolderNames>";
  // Another type name leads to the same class, and the items are <string> here instead of
  // <String>. The empty element still counts as a text, while <Other> is passed over.
  const ltv::platform::XmlTypeEntry types[] = {{u"ArrayOfString", &CLSID_StringList}};
  ComPtr<IStringList> back;
  ASSERT_EQ(ReadXml<IStringList>(xml, types, back), S_OK);
  EXPECT_EQ(Items(back.Get()), (std::vector<std::u16string>{u"Hydro", u"", u"A & <B>"}));
}

}  // namespace
}  // namespace ltv::test
