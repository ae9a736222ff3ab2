// JsonReader and JsonWriter: objects loaded from texts and streams and written into streams.
#include <gtest/gtest.h>

#include <string>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonReader.h"
#include "platform/data/IJsonWriter.h"
#include "platform/data/IStream.h"
#include "platform/data/JsonErrors.h"
#include "platform/data/StreamComponents.h"
#include "tests/platform/data/JsonTestSupport.h"

namespace ltv::test {
namespace {

// Runs the JSON reader and writer components over memory streams, with an object between them.
// Bytes enter through StreamWith, the object loads itself from a reader that has been given its
// input, and StreamBytes takes back what the object wrote through the writer. Objects and readers
// are reused between steps, so the tests also show that a good load replaces the content and a
// failed one leaves it. Non-ASCII text is spelled as raw UTF-8 bytes, so a wrong encoding shows.
ComPtr<IStream> StreamWith(const std::string& bytes) {
  ComPtr<IStream> stream = NewComponent<IStream>(CLSID_MemoryStream);
  ULONG written = 0;
  EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  LARGE_INTEGER start{0};
  // Writing leaves the position at the end; without this rewind a reader would find no bytes.
  EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

std::string StreamBytes(IStream* stream) {
  LARGE_INTEGER start{0};
  EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  // One Read takes at most 4096 bytes. It is expected to return S_OK with fewer, and the resize
  // then drops the unused tail.
  std::string bytes(4096, '\0');
  ULONG read = 0;
  EXPECT_EQ(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read), S_OK);
  bytes.resize(read);
  return bytes;
}

TEST(JsonReader, LoadsAnObjectFromATextOrAStream) {
  ComPtr<IJsonReader> reader = NewComponent<IJsonReader>(CLSID_JsonReader);
  ComPtr<IJsonObject> object = NewJsonObject();
  // No input has been set yet, so the load is refused.
  EXPECT_EQ(object->Load(reader.Get()), E_INVALIDARG);
  ASSERT_EQ(reader->SetInput(Variant::FromString(u"{\"a\":[1]}")), S_OK);
  ASSERT_EQ(object->Load(reader.Get()), S_OK);
  EXPECT_EQ(TextOf(object.Get()), R"({"a":[1]})");

  // The leading EF BB BF is a UTF-8 byte order mark, which the reader has to skip; C3 A9 is
  // U+00E9.
  ComPtr<IStream> stream = StreamWith("\xEF\xBB\xBF{\"name\":\"\xC3\xA9\"}");
  ASSERT_EQ(reader->SetInput(Variant::FromUnknown(stream.Get())), S_OK);
  ASSERT_EQ(object->Load(reader.Get()), S_OK);
  BSTR name = nullptr;
  VARIANT_BOOL found = VARIANT_FALSE;
  EXPECT_EQ(object->GetString(Bstr(u"name").Get(), &name, &found), S_OK);
  EXPECT_EQ(Bstr::Adopt(name).View(), u"\u00e9");
}

TEST(JsonReader, PassesParseFailuresOn) {
  ComPtr<IJsonReader> reader = NewComponent<IJsonReader>(CLSID_JsonReader);
  ComPtr<IJsonObject> object = ParseObject(R"({"kept":1})");
  // An object cut off after its colon, a byte that UTF-8 never uses, and 1000 open brackets, where
  // the depth limit must strike before the missing ends are noticed.
  const std::string failures[] = {"{\"a\":", "{\"s\":\"\xFF\"}", std::string(1000, '[')};
  const HRESULT expected[] = {E_JSON_SYNTAX, E_JSON_SYNTAX, E_JSON_TOO_DEEP};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The temporary stream is released at the end of this statement, so the reader has to hold its
    // own reference until the load.
    ASSERT_EQ(reader->SetInput(Variant::FromUnknown(StreamWith(failures[i]).Get())), S_OK);
    EXPECT_EQ(object->Load(reader.Get()), expected[i]);
    EXPECT_FALSE(TakeErrorDescription().empty());
  }
  EXPECT_EQ(TextOf(object.Get()), R"({"kept":1})");
  EXPECT_EQ(reader->SetInput(Variant::FromInt32(1)), E_INVALIDARG);
  EXPECT_EQ(reader->SetInput(Variant::FromUnknown(NewJsonObject().Get())), E_INVALIDARG);
}

TEST(JsonWriter, WritesUtf8IntoTheStream) {
  ComPtr<IJsonObject> object = NewJsonObject();
  ComPtr<IJsonObject> nested;
  ASSERT_EQ(object->AddNewObject(Bstr(u"n\u00e9").Get(), nested.Put()), S_OK);
  ASSERT_EQ(nested->AddDouble(Bstr(u"v").Get(), 1000.0), S_OK);
  ComPtr<IStream> stream = NewComponent<IStream>(CLSID_MemoryStream);
  ComPtr<IJsonWriter> writer = NewComponent<IJsonWriter>(CLSID_JsonWriter);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  ASSERT_EQ(object->Write(0, writer.Get()), S_OK);
  EXPECT_EQ(StreamBytes(stream.Get()), "{\"n\xC3\xA9\":{\"v\":1000}}");

  // With a null output the writer collects the text itself, and GetText hands it out as UTF-16.
  ASSERT_EQ(writer->SetOutput(nullptr), S_OK);
  ASSERT_EQ(object->Write(0, writer.Get()), S_OK);
  Bstr text;
  ASSERT_EQ(writer->GetText(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"{\"n\u00e9\":{\"v\":1000}}");
  EXPECT_EQ(writer->SetOutput(NewJsonObject().Get()), E_INVALIDARG);
  EXPECT_EQ(object->Write(0, nullptr), E_POINTER);
}

}  // namespace
}  // namespace ltv::test
