// StringList: an ordered list of texts, its index checks and its stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/data/StreamComponents.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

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
  EXPECT_EQ(list->Add(Bstr(u"b").Get()), S_OK);
  EXPECT_EQ(list->Add(nullptr), S_OK);
  EXPECT_EQ(list->Insert(0, Bstr(u"a").Get()), S_OK);
  EXPECT_EQ(list->Insert(3, Bstr(u"end").Get()), S_OK);
  EXPECT_EQ(list->Replace(2, Bstr(u"c").Get()), S_OK);
  EXPECT_EQ(Items(list.Get()), (std::vector<std::u16string>{u"a", u"b", u"c", u"end"}));
  EXPECT_EQ(list->Remove(1), S_OK);
  EXPECT_EQ(Items(list.Get()), (std::vector<std::u16string>{u"a", u"c", u"end"}));

  Bstr text;
  for (const LONG index : {-1, 3}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(list->Element(index, text.Put()), E_INVALIDARG);
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_EQ(list->Remove(index), E_INVALIDARG);
    EXPECT_EQ(list->Replace(index, nullptr), E_INVALIDARG);
  }
  EXPECT_EQ(list->Insert(4, nullptr), E_INVALIDARG);
  EXPECT_EQ(list->RemoveAll(), S_OK);
  EXPECT_TRUE(Items(list.Get()).empty());
}

TEST(StringList, RoundTripsThroughAStreamAndRefusesATruncatedOne) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  list->Add(Bstr(u"first").Get());
  list->Add(Bstr(u"").Get());
  list->Add(Bstr(u"\u00e9\u4e2d").Get());
  ComPtr<IStream> stream;
  ASSERT_EQ(ltv::platform::CreateMemoryStream(stream.Put()), S_OK);
  ASSERT_EQ(ltv::platform::SaveObject(list.Get(), stream.Get(), TRUE), S_OK);

  ULARGE_INTEGER size{};
  LARGE_INTEGER start{0};
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ComPtr<IStringList> loaded;
  const CLSID allowed[] = {CLSID_StringList};
  ASSERT_EQ(ltv::platform::LoadObject(loaded.PutVoid(), IID_IStringList, stream.Get(), nullptr,
                                      allowed),
            S_OK);
  EXPECT_EQ(Items(loaded.Get()), Items(list.Get()));

  // Every shorter prefix of the form fails cleanly.
  ComPtr<IPersistStream> persist = list.TryAs<IPersistStream>();
  ASSERT_TRUE(persist);
  ComPtr<IStream> full;
  ASSERT_EQ(ltv::platform::CreateMemoryStream(full.Put()), S_OK);
  ASSERT_EQ(persist->Save(full.Get(), FALSE), S_OK);
  ASSERT_EQ(full->Seek(start, STREAM_SEEK_CUR, &size), S_OK);
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  ASSERT_EQ(full->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  ULONG read = 0;
  ASSERT_EQ(full->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    ComPtr<IStream> part;
    ASSERT_EQ(ltv::platform::CreateMemoryStream(part.Put()), S_OK);
    part->Write(bytes.data(), static_cast<ULONG>(length), nullptr);
    part->Seek(start, STREAM_SEEK_SET, nullptr);
    ComPtr<IPersistStream> target =
        NewComponent<IStringList>(CLSID_StringList).TryAs<IPersistStream>();
    EXPECT_TRUE(FAILED(target->Load(part.Get())));
  }
}

TEST(StringList, XmlFormIsTheArrayOfString) {
  ComPtr<IStringList> list = NewComponent<IStringList>(CLSID_StringList);
  for (const char16_t* text : {u"Hydro", u"", u"A & <B>"}) list->Add(Bstr(text).Get());
  auto stream = NewComponent<IXmlStream>(CLSID_XmlStream);
  auto writer = NewComponent<IXmlWriter>(CLSID_XmlWriter);
  auto serializer = NewComponent<IXmlSerializer>(CLSID_XmlSerializer);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  ASSERT_EQ(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, list.Get()),
            S_OK);
  Bstr xml;
  ASSERT_EQ(stream->SaveToText(xml.Put()), S_OK);
  EXPECT_NE(xml.View().find(u"<ArrayOfString"), std::u16string::npos);
  EXPECT_NE(xml.View().find(u"<String>Hydro</String>"), std::u16string::npos);

  const platform::XmlTypeEntry entries[] = {{u"ArrayOfString", &CLSID_StringList}};
  ComPtr<IXmlTypeResolver> types;
  ASSERT_EQ(platform::CreateXmlTypeTable(entries, 1, types.Put()), S_OK);
  auto reader = NewComponent<IXmlReader>(CLSID_XmlReader);
  ASSERT_EQ(reader->SetInput(stream.Get()), S_OK);
  ComPtr<IUnknown> back;
  ASSERT_EQ(serializer->Deserialize(reader.Get(), types.Get(), nullptr, back.Put()), S_OK);
  EXPECT_EQ(Items(TryAs<IStringList>(back.Get()).Get()),
            (std::vector<std::u16string>{u"Hydro", u"", u"A & <B>"}));
}

}  // namespace
}  // namespace ltv::test
