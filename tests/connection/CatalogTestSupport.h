// Helpers of the catalog tests: service descriptions, XML documents of a version, streams.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IServiceDescriptionArray.h"
#include "LTVClient/connection/IServiceDescription3.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv::test {

// The six texts of a description, in the order Name, Type, Url, ParentType, Capabilities,
// Description.
using DescriptionTexts = std::vector<std::u16string>;

// Sets the six properties from `texts` by fixed position, so the vector must hold at least six
// entries. If the object cannot be created, a non-fatal failure is recorded and the null pointer
// returned; a caller that goes on has to test it.
inline ComPtr<IServiceDescription3> NewDescription(const DescriptionTexts& texts) {
  auto description = CreateByClsid<IServiceDescription3>(CLSID_ServiceDescription);
  EXPECT_TRUE(description);
  if (!description) return description;
  description->put_Name(Bstr(texts[0]).Get());
  description->put_Type(Bstr(texts[1]).Get());
  description->put_Url(Bstr(texts[2]).Get());
  description->put_ParentType(Bstr(texts[3]).Get());
  description->put_Capabilities(Bstr(texts[4]).Get());
  description->put_Description(Bstr(texts[5]).Get());
  return description;
}

// Reads the properties back in the order NewDescription takes them, so the result can be compared
// with the input vector by ==. An entry that does not offer IServiceDescription3 gives an empty
// vector, which never equals a six-text one.
inline DescriptionTexts TextsOf(IServiceDescription* entry) {
  ComPtr<IServiceDescription3> description = TryAs<IServiceDescription3>(entry);
  if (!description) return {};
  Bstr values[6];
  description->get_Name(values[0].Put());
  description->get_Type(values[1].Put());
  description->get_Url(values[2].Put());
  description->get_ParentType(values[3].Put());
  description->get_Capabilities(values[4].Put());
  description->get_Description(values[5].Put());
  DescriptionTexts texts;
  for (const Bstr& value : values) texts.emplace_back(value.View());
  return texts;
}

// Keeps the array's order: entry i of the result is element i. A null array or a failed count
// gives the same empty result as an array without elements, so a test that must tell these apart
// checks the array itself.
inline std::vector<DescriptionTexts> EntriesOf(IServiceDescriptionArray* array) {
  std::vector<DescriptionTexts> entries;
  LONG count = 0;
  if (!array || FAILED(array->get_Count(&count))) return entries;
  for (LONG i = 0; i < count; ++i) {
    // Declared inside the loop so that each pass starts with an empty pointer.
    ComPtr<IServiceDescription> entry;
    EXPECT_EQ(array->get_Element(i, entry.Put()), S_OK);
    entries.push_back(TextsOf(entry.Get()));
  }
  return entries;
}

// `object` written as an XML document of document version `version`.
inline std::u16string WriteDocument(IUnknown* object, LONG version) {
  // The writer sends its output to the stream, the serializer drives the writer, and the stream
  // finally hands back the text.
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlWriter> writer;
  ComPtr<IXmlSerializer> serializer;
  ComPtr<IPropertySet> properties;
  // EXPECT and not ASSERT: googletest's ASSERT macros return without a value and do not compile in
  // a function that returns one.
  EXPECT_EQ(BqCreateInstance(CLSID_XmlStream, stream.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlWriter, writer.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlSerializer, serializer.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_PropertySet, properties.Put()), S_OK);
  // The version reaches the serializer only as a namespace string in the property set, not as a
  // number.
  const platform::String space = platform::XmlNamespaceUtil::MapVersionToNamespace(version);
  EXPECT_EQ(properties->SetProperty(Bstr(platform::c_xml_doc_ns_property).Get(),
                                    Variant::FromString(space.c_str())),
            S_OK);
  // The output has to be set before Serialize, which writes through this writer.
  EXPECT_EQ(writer->SetOutput(stream.Get()), S_OK);
  EXPECT_EQ(serializer->Serialize(writer.Get(), properties.Get(), nullptr, nullptr, nullptr,
                                  object),
            S_OK);
  Bstr text;
  EXPECT_EQ(stream->SaveToText(text.Put()), S_OK);
  return std::u16string(text.View());
}

// A document read back through the library's type table.
inline HRESULT ReadDocument(std::u16string_view xml, IUnknown** outObject) {
  RegisterLibraryClasses();
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlReader> reader;
  ComPtr<IXmlSerializer> serializer;
  ComPtr<IXmlTypeResolver> types;
  EXPECT_EQ(BqCreateInstance(CLSID_XmlStream, stream.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlReader, reader.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlSerializer, serializer.Put()), S_OK);
  EXPECT_EQ(CreateLibraryXmlTypes(types.Put()), S_OK);
  // Failures from here on are returned and not recorded as test failures, so a test can pass in a
  // bad document and check the HRESULT. Only the creation of the helper objects above is expected
  // to succeed.
  if (const HRESULT hr = stream->LoadFromText(Bstr(xml).Get()); FAILED(hr)) return hr;
  if (const HRESULT hr = reader->SetInput(stream.Get()); FAILED(hr)) return hr;
  return serializer->Deserialize(reader.Get(), types.Get(), nullptr, outObject);
}

// The description of the thread's error object, "<none>" without one.
inline std::u16string ThreadErrorText() {
  ComPtr<IErrorInfo> error;
  if (GetErrorInfo(0, error.Put()) != S_OK || !error) return u"<none>";
  Bstr text;
  error->GetDescription(text.Put());
  return std::u16string(text.View());
}

// One plain and one secure (CA-signed) test site for a whole suite of tests with parameter
// `Param`.
template <class Param>
class SitePerTransport : public ::testing::TestWithParam<Param> {
 protected:
  // googletest runs this once before the first test of the suite, so its tests share both sites
  // and whatever state they leave there.
  static void SetUpTestSuite() {
    s_plain = std::make_unique<LocalTestSite>(ServerTls::None);
    s_secure = std::make_unique<LocalTestSite>(ServerTls::CaSigned);
  }
  // Destroys the sites when the suite ends, instead of leaving them to static destruction at
  // process exit.
  static void TearDownTestSuite() {
    s_plain.reset();
    s_secure.reset();
  }
  // Valid only between SetUpTestSuite and TearDownTestSuite, since it dereferences the pointers.
  // Each value other than ServerTls::None selects the secure site.
  static LocalTestSite& SiteFor(ServerTls tls) {
    return tls == ServerTls::None ? *s_plain : *s_secure;
  }

  // Static members of a template exist once per `Param`: suites with different parameter types
  // have separate pairs, while suites with the same type use the same two pointers one after the
  // other.
  static inline std::unique_ptr<LocalTestSite> s_plain;
  static inline std::unique_ptr<LocalTestSite> s_secure;
};

inline ComPtr<IStream> NewStream() {
  ComPtr<IStream> stream;
  EXPECT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  return stream;
}

// Needed between writing and reading, because a write leaves the position behind the last byte. A
// failed ASSERT leaves only this helper; the calling test goes on.
inline void Rewind(IStream* stream) {
  ASSERT_EQ(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr), S_OK);
}

}  // namespace ltv::test
