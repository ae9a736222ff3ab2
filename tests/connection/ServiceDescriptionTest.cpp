// ServiceDescription and ServiceDescriptionArray: list operations, the stream forms and the XML
// forms at each document version.
#include <gtest/gtest.h>

#include "CatalogTestSupport.h"
#include "LTVClient/connection/IServiceDescriptionArray.h"
#include "platform/com/ComponentObject.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "platform/data/INoPersistInLintraDocument.h"
#include "platform/data/IStringList.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/IRequestMessage.h"

namespace ltv::test {
namespace {

// The six texts stand in the order Name, Type, Url, ParentType, Capabilities, Description, and
// index checks such as entries[1][3] rely on it. The angle brackets, ampersand and quotes in the
// last text have to be escaped in XML to come back unchanged.
const DescriptionTexts kMap = {u"Maps/World", u"MapServer", u"https://site.test/world",
                               u"", u"Map,Query", u"The <world> & \"more\""};
// ParentType is filled here but empty in kMap, so the array test can see at index 3 whether a
// document version carried that field.
const DescriptionTexts kFeature = {u"Roads", u"FeatureServer", u"https://site.test/roads",
                                   u"MapServer", u"Create", u"roads"};
const DescriptionTexts kGeocode = {u"Places", u"GeocodeServer", u"https://site.test/places",
                                   u"", u"", u""};

ComPtr<IServiceDescriptionArray> NewArray(std::initializer_list<DescriptionTexts> entries) {
  auto array = CreateByClsid<IServiceDescriptionArray>(CLSID_ServiceDescriptionArray);
  EXPECT_TRUE(array);
  for (const DescriptionTexts& texts : entries) {
    // The temporary description gives up its reference at the end of this statement, so the array
    // has to keep a reference or copy of its own.
    EXPECT_EQ(array->Add(NewDescription(texts).Get()), S_OK);
  }
  return array;
}

// S_OK means changed since the last save and S_FALSE means clean. Both are success codes, so
// callers compare the exact value; SUCCEEDED would accept either.
HRESULT IsDirty(IUnknown* object) { return TryAs<IPersistStream>(object)->IsDirty(); }

TEST(ServiceDescriptionTest, AnswersItsInterfacesAndChecksPointers) {
  auto description = NewDescription(kMap);
  EXPECT_TRUE(description.TryAs<INoPersistInLintraDocument>());
  EXPECT_TRUE(description.TryAs<IPersist>());
  EXPECT_TRUE(description.TryAs<IXMLSerialize>());
  EXPECT_EQ(description->put_Name(nullptr), E_POINTER);
  EXPECT_EQ(description->get_Description(nullptr), E_POINTER);
  CLSID clsid{};
  EXPECT_EQ(description.TryAs<IPersistStream>()->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_ServiceDescription);
  EXPECT_EQ(IsDirty(description.Get()), S_OK);
  // E_NOTIMPL is expected even for a null pointer, so a pointer check answering E_POINTER first
  // would break this line.
  EXPECT_EQ(description.TryAs<IPersistStream>()->GetSizeMax(nullptr), E_NOTIMPL);
}

TEST(ServiceDescriptionTest, StreamKeepsAllSixFieldsAndCleansTheCopy) {
  auto description = NewDescription(kMap);
  ComPtr<IStream> stream = NewStream();
  // TRUE asks Save to clear the dirty mark, which the next check depends on.
  ASSERT_EQ(description.TryAs<IPersistStream>()->Save(stream.Get(), TRUE), S_OK);
  EXPECT_EQ(IsDirty(description.Get()), S_FALSE);
  Rewind(stream.Get());
  // Each field starts as "x", so a text that Load skipped would show up. This matters most for
  // ParentType, which is empty in kMap and must overwrite the "x" with nothing.
  auto copy = NewDescription({u"x", u"x", u"x", u"x", u"x", u"x"});
  ASSERT_EQ(copy.TryAs<IPersistStream>()->Load(stream.Get()), S_OK);
  EXPECT_EQ(TextsOf(copy.Get()), kMap);
  EXPECT_EQ(IsDirty(copy.Get()), S_FALSE);
}

// A stream of the given version holding `count` texts "a", "b", ...
ComPtr<IStream> OlderStream(SHORT version, int count) {
  ComPtr<IStream> stream = NewStream();
  // The version goes first as a 16-bit integer and the texts follow, the layout Load expects.
  // Changing the order or the width would make the tests below fail for the wrong reason.
  EXPECT_EQ(platform::StreamWriteInt16(stream.Get(), version), S_OK);
  for (int i = 0; i < count; ++i) {
    // The second element ends the string. With i = 2 the text is "c", so a loaded value tells its
    // position in the stream.
    const char16_t text[] = {static_cast<char16_t>(u'a' + i), 0};
    EXPECT_EQ(platform::WriteString(stream.Get(), Bstr(text).Get()), S_OK);
  }
  Rewind(stream.Get());
  return stream;
}

TEST(ServiceDescriptionTest, OlderStreamsFillOnlyTheirFields) {
  struct Case {
    SHORT version;
    int count;
    DescriptionTexts expected;
  };
  const Case cases[] = {
      {1, 3, {u"a", u"b", u"c", u"p", u"q", u"r"}},
      {2, 5, {u"a", u"b", u"c", u"d", u"e", u"r"}},
      {3, 6, {u"a", u"b", u"c", u"d", u"e", u"f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The starting texts differ from those in the stream, so a field that the version does not
    // hold must keep its old value. Version 1 reads "a", "b", "c" and leaves "p", "q", "r";
    // version 2 replaces two more and leaves just "r".
    auto description = NewDescription({u"n", u"t", u"u", u"p", u"q", u"r"});
    ASSERT_EQ(description.TryAs<IPersistStream>()->Load(OlderStream(c.version, c.count).Get()),
              S_OK);
    EXPECT_EQ(TextsOf(description.Get()), c.expected);
  }
}

TEST(ServiceDescriptionTest, NewerOrTruncatedStreamsFail) {
  auto description = NewDescription(kMap);
  // All six texts are there, so the version number 4 is the sole ground for refusing this stream.
  EXPECT_EQ(description.TryAs<IPersistStream>()->Load(OlderStream(4, 6).Get()), E_FAIL);
  // Version 3 calls for six texts but the stream ends after two. Any failure code will do, since
  // the exact one comes from the failed read.
  EXPECT_TRUE(FAILED(description.TryAs<IPersistStream>()->Load(OlderStream(3, 2).Get())));
  // A failed Load must leave the object as it was. Assigning each text as it is read would leave
  // "a" and "b" in the first two fields here, so the new values may be stored only after the last
  // read succeeds.
  EXPECT_EQ(TextsOf(description.Get()), kMap);
}

struct VersionCase {
  LONG documentVersion;
  int elements;  // how many of the six fields the form carries
};

// The fixture holds no state; it exists to hand one VersionCase at a time to the TEST_P bodies
// below.
class DescriptionXml : public ::testing::TestWithParam<VersionCase> {};

// Document version 1 is the 9.0 form, 3 the 9.2 form; every other version has all six.
TEST_P(DescriptionXml, WritesTheFieldsOfTheDocumentVersion) {
  const auto [version, elements] = GetParam();
  auto description = NewDescription(kMap);
  const std::u16string xml = WriteDocument(description.Get(), version);
  // The names keep the field order, so index i here matches index i in DescriptionTexts. The
  // opening bracket stops "<Description" from matching inside "<ServiceDescription", and the
  // missing closing bracket lets a tag carry attributes.
  const char16_t* const names[] = {u"<Name",       u"<Type",         u"<Url",
                                   u"<ParentType", u"<Capabilities", u"<Description"};
  for (int i = 0; i < 6; ++i) {
    // This checks both directions: with five elements, indexes 0 to 4 must be found and
    // "<Description" must be absent, so a field written in too old a form fails as well.
    EXPECT_EQ(xml.find(names[i]) != std::u16string::npos, i < elements) << i;
  }
  ComPtr<IUnknown> back;
  ASSERT_EQ(ReadDocument(xml, back.Put()), S_OK);
  DescriptionTexts expected = kMap;
  // Fields that the form leaves out come back empty. For version 1, indexes 3, 4 and 5 are
  // cleared, so the expected object keeps just Name, Type and Url.
  for (int i = elements; i < 6; ++i) expected[static_cast<std::size_t>(i)].clear();
  EXPECT_EQ(TextsOf(TryAs<IServiceDescription>(back.Get()).Get()), expected);
}

TEST_P(DescriptionXml, ArrayKeepsItsEntriesInOrder) {
  const auto [version, elements] = GetParam();
  auto array = NewArray({kMap, kFeature});
  ComPtr<IUnknown> back;
  ASSERT_EQ(ReadDocument(WriteDocument(array.Get(), version), back.Put()), S_OK);
  const auto entries = EntriesOf(TryAs<IServiceDescriptionArray>(back.Get()).Get());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0][0], kMap[0]);
  EXPECT_EQ(entries[1][0], kFeature[0]);
  // The two thresholds separate the short forms: version 1 loses both texts, while version 3, with
  // five fields, keeps ParentType "MapServer" and loses the description.
  EXPECT_EQ(entries[1][3], elements > 3 ? kFeature[3] : u"");
  EXPECT_EQ(entries[0][5], elements > 5 ? kMap[5] : u"");
}

// Version 2 has six fields although version 3 has five, so the form cannot be chosen by a single
// "at least this version" comparison.
INSTANTIATE_TEST_SUITE_P(DocumentVersions, DescriptionXml,
                         ::testing::Values(VersionCase{1, 3}, VersionCase{2, 6},
                                           VersionCase{3, 5}, VersionCase{4, 6},
                                           VersionCase{5, 6}, VersionCase{8, 6}));

TEST(ServiceDescriptionTest, XmlWithOnlyANameSetsOnlyTheName) {
  const std::u16string xml =
      u"<ServiceDescription type=\"ServiceDescription\"><Name>Only</Name></ServiceDescription>";
  ComPtr<IUnknown> object;
  ASSERT_EQ(ReadDocument(xml, object.Put()), S_OK);
  // Absent elements are no error; their fields read back as empty texts.
  EXPECT_EQ(TextsOf(TryAs<IServiceDescription>(object.Get()).Get()),
            (DescriptionTexts{u"Only", u"", u"", u"", u"", u""}));
}

// An element sink that refuses every value, as a full or broken writer would.
class RefusingData final : public platform::ComponentObject<RefusingData, IXMLSerializeData> {
 public:
// The commas inside the parameter list are shielded by its own parentheses, so a whole signature
// passes as one macro argument. E_OUTOFMEMORY differs from the E_FAIL used elsewhere, which shows
// that the sink's own code was passed on.
#define LTV_REFUSE(signature) \
  HRESULT signature override { return E_OUTOFMEMORY; }
  LTV_REFUSE(GetTypeName(BSTR*))
  LTV_REFUSE(GetTypeNamespace(BSTR*))
  HRESULT SetTypeName(BSTR) override { return S_OK; }
  // Setting the type name and namespace succeeds, so Serialize can get past naming the type and
  // meet its first refusal at a value.
  HRESULT SetTypeNamespace(BSTR) override { return S_OK; }
  LTV_REFUSE(GetName(LONG, BSTR*))
  LTV_REFUSE(GetItemTypeName(LONG, BSTR*))
  LTV_REFUSE(Find(BSTR, LONG*))
  LTV_REFUSE(GetCount(LONG*))
  LTV_REFUSE(GetString(LONG, BSTR*))
  LTV_REFUSE(GetBoolean(LONG, VARIANT_BOOL*))
  LTV_REFUSE(GetShort(LONG, SHORT*))
  LTV_REFUSE(GetInt64(LONG, LONGLONG*))
  LTV_REFUSE(GetInteger(LONG, LONG*))
  LTV_REFUSE(GetFloat(LONG, FLOAT*))
  LTV_REFUSE(GetDouble(LONG, double*))
  LTV_REFUSE(GetDate(LONG, DATE*))
  LTV_REFUSE(GetObject(LONG, BSTR, BSTR, IUnknown**))
  LTV_REFUSE(GetVariant(LONG, VARIANT*))
  LTV_REFUSE(GetBinary(LONG, SAFEARRAY**))
  LTV_REFUSE(WriteString(BSTR, BSTR))
  LTV_REFUSE(WriteBoolean(BSTR, VARIANT_BOOL))
  LTV_REFUSE(WriteShort(BSTR, SHORT))
  LTV_REFUSE(WriteInt64(BSTR, LONGLONG))
  LTV_REFUSE(WriteInteger(BSTR, LONG))
  LTV_REFUSE(WriteFloat(BSTR, FLOAT))
  LTV_REFUSE(WriteDouble(BSTR, double))
  LTV_REFUSE(WriteDate(BSTR, DATE))
  LTV_REFUSE(WriteObject(BSTR, IUnknown*))
  LTV_REFUSE(WriteVariant(BSTR, VARIANT))
  LTV_REFUSE(WriteBinary(BSTR, SAFEARRAY*))
  LTV_REFUSE(GetDocumentProperty(BSTR, VARIANT*))
  LTV_REFUSE(GetEnvironmentFlag(BSTR, VARIANT_BOOL*))
#undef LTV_REFUSE
 private:
  // The private destructor prevents stack instances and outside deletes, and the friend
  // declaration gives the base class the access it needs to destroy the object.
  friend class platform::ComponentObject<RefusingData, IXMLSerializeData>;
  ~RefusingData() override = default;
};

TEST(ServiceDescriptionTest, RefusedWritesAreReportedNotHidden) {
  ComPtr<IXMLSerializeData> data;
  ASSERT_EQ(platform::CreateComponent<RefusingData>(IID_IXMLSerializeData, data.PutVoid()), S_OK);
  EXPECT_EQ(NewDescription(kMap).TryAs<IXMLSerialize>()->Serialize(data.Get()), E_OUTOFMEMORY);
  // With one entry in the array, the refusal must travel out through the array's own Serialize; an
  // empty array might have nothing to be refused.
  EXPECT_EQ(NewArray({kMap}).TryAs<IXMLSerialize>()->Serialize(data.Get()), E_OUTOFMEMORY);
  EXPECT_EQ(NewDescription(kMap).TryAs<IXMLSerialize>()->Serialize(nullptr), E_POINTER);
}

TEST(ServiceDescriptionTest, SupportedAboveTheOldestDocumentVersion) {
  const ComPtr<IUnknown> objects[] = {NewDescription(kMap).TryAs<IUnknown>(),
                                      NewArray({}).TryAs<IUnknown>()};
  for (const ComPtr<IUnknown>& object : objects) {
    auto support = object.TryAs<IDocumentVersionSupport>();
    ASSERT_TRUE(support);
    // The value starts as VARIANT_TRUE, so the VARIANT_FALSE below must have been written by the
    // call.
    VARIANT_BOOL supported = VARIANT_TRUE;
    EXPECT_EQ(support->IsSupportedAtVersion(1, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_FALSE);
    EXPECT_EQ(support->IsSupportedAtVersion(2, &supported), S_OK);
    EXPECT_EQ(supported, VARIANT_TRUE);
    EXPECT_EQ(support->IsSupportedAtVersion(2, nullptr), E_POINTER);
    ComPtr<IUnknown> stand;
    // Conversion to version 1 succeeds yet yields no object, so a caller has to test the pointer
    // as well as the result code.
    EXPECT_EQ(support->ConvertToSupportedObject(1, stand.Put()), S_OK);
    EXPECT_FALSE(stand);
  }
}

TEST(ServiceDescriptionArrayTest, InsertRemoveAndReplaceKeepTheOrder) {
  auto array = NewArray({kMap, kFeature, kGeocode});
  auto extra = NewDescription({u"New", u"GPServer", u"", u"", u"", u""});
  ASSERT_EQ(array->Insert(1, extra.Get()), S_OK);
  // The lambda reads the array anew on each call, so each comparison sees the state after the
  // latest change.
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const auto& entry : EntriesOf(array.Get())) out.push_back(entry[0]);
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::u16string>{kMap[0], u"New", kFeature[0], kGeocode[0]}));
  // Four entries are present, at indexes 0 to 3. Insert refuses the position just past the end, so
  // appending is left to Add.
  EXPECT_EQ(array->Insert(4, extra.Get()), E_FAIL);
  EXPECT_EQ(array->Insert(-1, extra.Get()), E_FAIL);
  EXPECT_EQ(array->Insert(0, nullptr), E_POINTER);
  // The three refused calls above must not have changed the array.
  EXPECT_EQ(names().size(), 4u);
  ASSERT_EQ(array->Remove(0), S_OK);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"New", kFeature[0], kGeocode[0]}));
  // Remove(0) left three entries, so index 3 is now the first one out of range.
  EXPECT_EQ(array->Remove(3), E_FAIL);
  ASSERT_EQ(array->Replace(2, NewDescription(kMap).Get()), S_OK);
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"New", kFeature[0], kMap[0]}));
  EXPECT_EQ(array->Replace(3, extra.Get()), E_FAIL);
  ComPtr<IServiceDescription> element;
  EXPECT_EQ(array->get_Element(3, element.Put()), E_FAIL);
  EXPECT_EQ(array->get_Element(-1, element.Put()), E_FAIL);
  // Index 0 is valid, which leaves the null pointer as the reason for failure.
  EXPECT_EQ(array->get_Element(0, nullptr), E_POINTER);
  EXPECT_EQ(array->Add(nullptr), E_POINTER);
}

TEST(ServiceDescriptionArrayTest, EveryChangeMarksItDirty) {
  auto array = NewArray({});
  ComPtr<IStream> stream = NewStream();
  // A save first brings the array to a clean state; otherwise the dirty check at the end would
  // prove nothing.
  ASSERT_EQ(array.TryAs<IPersistStream>()->Save(stream.Get(), TRUE), S_OK);
  EXPECT_EQ(IsDirty(array.Get()), S_FALSE);
  // The array is already empty, yet RemoveAll still has to mark it dirty: the call counts as a
  // change, not its effect.
  ASSERT_EQ(array->RemoveAll(), S_OK);
  EXPECT_EQ(IsDirty(array.Get()), S_OK);
}

TEST(ServiceDescriptionArrayTest, StreamRoundTripReplacesTheEntries) {
  auto array = NewArray({kMap, kFeature});
  ComPtr<IStream> stream = NewStream();
  ASSERT_EQ(array.TryAs<IPersistStream>()->Save(stream.Get(), TRUE), S_OK);
  Rewind(stream.Get());
  // The copy starts with an entry that is not in the stream, so a Load that appended would give
  // three entries instead of two.
  auto copy = NewArray({kGeocode});
  ASSERT_EQ(copy.TryAs<IPersistStream>()->Load(stream.Get()), S_OK);
  EXPECT_EQ(EntriesOf(copy.Get()), (std::vector<DescriptionTexts>{kMap, kFeature}));
  EXPECT_EQ(IsDirty(copy.Get()), S_FALSE);
}

TEST(ServiceDescriptionArrayTest, StreamsOfNewerVersionsOrOtherClassesAreRefused) {
  ComPtr<IStream> newer = NewStream();
  // The array's stream is a 16-bit version, a 32-bit count and then the entries. With a count of
  // 0, version 2 is the one thing left to refuse.
  ASSERT_EQ(platform::StreamWriteInt16(newer.Get(), 2), S_OK);
  ASSERT_EQ(platform::StreamWriteInt32(newer.Get(), 0), S_OK);
  Rewind(newer.Get());
  auto array = NewArray({kMap});
  EXPECT_EQ(array.TryAs<IPersistStream>()->Load(newer.Get()), E_FAIL);
  // The entry from before the failed Load is still there.
  EXPECT_EQ(EntriesOf(array.Get()).size(), 1u);

  // An entry of another persistable class (a string list) is not created.
  ComPtr<IStream> foreign = NewStream();
  // Version and count are both valid here, so the failure can come only from the class of the one
  // entry that follows.
  ASSERT_EQ(platform::StreamWriteInt16(foreign.Get(), 1), S_OK);
  ASSERT_EQ(platform::StreamWriteInt32(foreign.Get(), 1), S_OK);
  ComPtr<IUnknown> list;
  ASSERT_EQ(BqCreateInstance(CLSID_StringList, list.Put()), S_OK);
  ASSERT_EQ(platform::SaveObject(list.Get(), foreign.Get(), FALSE), S_OK);
  Rewind(foreign.Get());
  EXPECT_EQ(array.TryAs<IPersistStream>()->Load(foreign.Get()), platform::kClassNotAllowed);
}

TEST(ServiceDescriptionArrayTest, XmlReadingAppends) {
  // Two entries as the elements of one read element (here a message's answer element).
  const Bstr envelope(
      u"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><Answer>"
      u"<ServiceDescription><Name>One</Name></ServiceDescription>"
      u"<ServiceDescription><Name>Two</Name><Type>MapServer</Type></ServiceDescription>"
      u"</Answer></s:Body></s:Envelope>");
  ComPtr<IResponseMessage> answer;
  ASSERT_EQ(platform::ReadResponseMessage(envelope.Get(), answer.Put()), S_OK);
  ComPtr<IXmlTypeResolver> types;
  ASSERT_EQ(CreateLibraryXmlTypes(types.Put()), S_OK);
  ComPtr<IXMLSerializeData> data;
  ASSERT_EQ(answer->GetParameters(types.Get(), data.Put()), S_OK);
  // The array starts with one entry because Deserialize is expected to add to it, whereas Load
  // replaces what is there. One entry plus two read ones gives the three checked below.
  auto array = NewArray({kMap});
  ASSERT_EQ(array.TryAs<IXMLSerialize>()->Deserialize(data.Get()), S_OK);
  const auto entries = EntriesOf(array.Get());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], kMap);
  EXPECT_EQ(entries[1][0], u"One");
  EXPECT_EQ(entries[2], (DescriptionTexts{u"Two", u"MapServer", u"", u"", u"", u""}));
}

}  // namespace
}  // namespace ltv::test
