// The collection template through its ten classes: list rules, stream, XML and JSON forms and
// version support.
#include <gtest/gtest.h>

#include <cstring>

#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IXMLVersionSupport.h"
#include "LTVClient/model/IMeridonPortalItemRefs.h"
#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCExtensions.h"
#include "LTVClient/servicedef/ISVCFiles.h"
#include "LTVClient/servicedef/ISVCFolders.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "LTVClient/servicedef/ISVCReplicas.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "LTVClient/servicedef/IXMLObjectArrayImpl.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonSerialize.h"
#include "platform/data/IStringList.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {
namespace {

// One row per collection class; the ids are held as pointers to the library's own constants.
struct CollectionCase {
  const char* name;
  const CLSID* clsid;
  // The interface differs per row and is known only at run time, so the test queries by this id
  // and not by a C++ type.
  const IID* collectionIid;
  // The value expected in the root element's "type" attribute.
  const char* arrayTypeName;
};

const CollectionCase kCollections[] = {
    {"MeridonPortalItemRefs", &CLSID_MeridonPortalItemRefs, &IID_IMeridonPortalItemRefs,
     "ArrayOfMeridonPortalItemRef"},
    {"SVCConfigurations", &CLSID_SVCConfigurations, &IID_ISVCConfigurations,
     "ArrayOfSVCConfiguration"},
    {"SVCDatabases", &CLSID_SVCDatabases, &IID_ISVCDatabases, "ArrayOfSVCDatabase"},
    {"SVCDatasets", &CLSID_SVCDatasets, &IID_ISVCDatasets, "ArrayOfSVCDataset"},
    {"SVCExtensions", &CLSID_SVCExtensions, &IID_ISVCExtensions, "ArrayOfSVCExtension"},
    {"SVCFiles", &CLSID_SVCFiles, &IID_ISVCFiles, "ArrayOfSVCFile"},
    {"SVCFolders", &CLSID_SVCFolders, &IID_ISVCFolders, "ArrayOfSVCFolder"},
    {"SVCInitialCacheInfos", &CLSID_SVCInitialCacheInfos, &IID_ISVCInitialCacheInfos,
     "ArrayOfSVCInitialCacheInfo"},
    {"SVCReplicas", &CLSID_SVCReplicas, &IID_ISVCReplicas, "ArrayOfSVCReplica"},
    {"SVCResources", &CLSID_SVCResources, &IID_ISVCResources, "ArrayOfSVCResource"},
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const CollectionCase& c, std::ostream* os) { *os << c.name; }

class EveryCollection : public ::testing::TestWithParam<CollectionCase> {};

TEST_P(EveryCollection, StartsEmptyCleanAndAnswersItsInterfaces) {
  const CollectionCase& c = GetParam();
  const ComPtr<IUnknown> list = New<IUnknown>(*c.clsid);
  ASSERT_TRUE(list);
  ComPtr<IUnknown> collection;
  EXPECT_EQ(list->QueryInterface(*c.collectionIid, collection.PutVoid()), S_OK);
  // The interface the ten classes have in common, which lets one test body count the elements of
  // any of them.
  const ComPtr<IXMLObjectArrayImpl> objects = list.TryAs<IXMLObjectArrayImpl>();
  ASSERT_TRUE(objects);
  // Starts at -1 so that a Count that writes nothing can't pass for an empty list.
  LONG count = -1;
  EXPECT_EQ(objects->Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  const ComPtr<IPersistStream> persist = list.TryAs<IPersistStream>();
  ASSERT_TRUE(persist);
  // S_FALSE means clean and S_OK dirty; both are success codes, so the exact value has to be
  // compared.
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  CLSID clsid = CLSID_NULL;
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(clsid == *c.clsid);
  ULARGE_INTEGER size{};
  EXPECT_EQ(persist->GetSizeMax(&size), E_NOTIMPL);
  EXPECT_TRUE(list.TryAs<IXMLSerialize>());
  EXPECT_TRUE(list.TryAs<IJSONArraySerialize>());
  EXPECT_TRUE(list.TryAs<IPersist>());
  EXPECT_FALSE(list.TryAs<ISupportErrorInfo>());
}

TEST_P(EveryCollection, IsSupportedFromDocumentVersionFive) {
  const ComPtr<IDocumentVersionSupport> versions = New<IDocumentVersionSupport>(*GetParam().clsid);
  ASSERT_TRUE(versions);
  // Five is the first supported version, and -1 is an ordinary unsupported number, not a word for
  // "latest".
  const std::pair<LONG, VARIANT_BOOL> cases[] = {
      {4, VARIANT_FALSE}, {5, VARIANT_TRUE}, {6, VARIANT_TRUE}, {-1, VARIANT_FALSE}};
  for (const auto& [version, expected] : cases) {
    SCOPED_TRACE(version);
    // Seven is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that was never
    // written shows up.
    VARIANT_BOOL supported = 7;
    EXPECT_EQ(versions->IsSupportedAtVersion(version, &supported), S_OK);
    EXPECT_EQ(supported, expected);
  }
  EXPECT_EQ(versions->IsSupportedAtVersion(5, nullptr), E_POINTER);
  ComPtr<IUnknown> converted;
  // There is no older form to convert to, which is reported as success with a null object and not
  // as an error.
  EXPECT_EQ(versions->ConvertToSupportedObject(4, converted.Put()), S_OK);
  EXPECT_FALSE(converted);
  EXPECT_EQ(versions->ConvertToSupportedObject(4, nullptr), E_POINTER);

  const ComPtr<IXMLVersionSupport> xml = versions.TryAs<IXMLVersionSupport>();
  ASSERT_TRUE(xml);
  Bstr ns;
  EXPECT_EQ(xml->MinNamespaceSupported(ns.Put()), S_OK);
  EXPECT_EQ(ns.ToString(), platform::XmlNamespaceUtil::MapVersionToNamespace(5));
  EXPECT_EQ(xml->MinNamespaceSupported(nullptr), E_POINTER);
}

TEST_P(EveryCollection, EmptyFormsAreSixBytesAndAnArrayElement) {
  const ComPtr<IPersistStream> persist = New<IPersistStream>(*GetParam().clsid);
  ASSERT_TRUE(persist);
  const ComPtr<IStream> stream = NewMemoryStream();
  EXPECT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
  // Two bytes of version, 1, then four bytes of count, 0, low byte first. The explicit length is
  // needed because the string would otherwise end at its first zero byte.
  EXPECT_EQ(BytesOf(stream.Get()), std::string("\x01\x00\x00\x00\x00\x00", 6));
  const std::u16string xml = WriteModelXml(persist.Get());
  EXPECT_EQ(TypeOf(xml), GetParam().arrayTypeName);
  EXPECT_TRUE(ChildNames(xml).empty());
}

// Names each instance after its class; GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Collections, EveryCollection, ::testing::ValuesIn(kCollections),
                         [](const auto& info) { return std::string(info.param.name); });

// A list of files named a, b, c, ... as given.
ComPtr<ISVCFiles> FilesNamed(std::initializer_list<const char16_t*> names) {
  ComPtr<ISVCFiles> files = New<ISVCFiles>(CLSID_SVCFiles);
  for (const char16_t* name : names) {
    // The name is set through ISVCServerItem, while the list takes the same object as ISVCFile.
    const ComPtr<ISVCServerItem> file = New<ISVCServerItem>(CLSID_SVCFile);
    file->put_Name(Text(name).Get());
    files->Add(file.TryAs<ISVCFile>().Get());
  }
  return files;
}

// Joins the names without a separator, so with one-letter names the result shows content and order
// at once: files a and b give "ab".
std::u16string NamesOf(ISVCFiles* files) {
  std::u16string names;
  LONG count = 0;
  files->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCFile> file;
    files->Element(i, file.Put());
    names += TextOf(file.TryAs<ISVCServerItem>().Get(), &ISVCServerItem::get_Name);
  }
  return names;
}

// Compares with S_OK because SUCCEEDED would also accept S_FALSE, the answer of a clean list.
bool IsDirty(ISVCFiles* files) { return TryAs<IPersistStream>(files)->IsDirty() == S_OK; }

// Six zero bytes read as version 0 and count 0, so the load empties the list as well as clearing
// its flag. ASSERT leaves only this helper, which is why the caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
void MakeClean(ISVCFiles* files) {
  ASSERT_EQ(TryAs<IPersistStream>(files)->Load(StreamWith(std::string(6, '\0')).Get()), S_OK);
}

TEST(XMLObjectArray, InsertTakesMinusOneAndTheCountAsAppendAndRefusesOthersUnchanged) {
  struct Case {
    LONG index;
    HRESULT expected;
    const char16_t* names;
  };
  // With two elements, index 2 equals the count and appends just as -1 does, while 3 and -2 are
  // refused and leave "ab".
  const Case cases[] = {{-1, S_OK, u"abx"}, {2, S_OK, u"abx"},         {0, S_OK, u"xab"},
                        {1, S_OK, u"axb"},  {-2, E_INVALIDARG, u"ab"}, {3, E_INVALIDARG, u"ab"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const ComPtr<ISVCFiles> files = FilesNamed({u"a", u"b"});
    // The new element comes out of a second list, so after a successful insert both lists hold the
    // same object.
    const ComPtr<ISVCFiles> extra = FilesNamed({u"x"});
    ComPtr<ISVCFile> x;
    extra->Element(0, x.Put());
    EXPECT_EQ(files->Insert(c.index, x.Get()), c.expected);
    EXPECT_EQ(NamesOf(files.Get()), c.names);
  }
  // A refused Insert leaves a clean list clean.
  const ComPtr<ISVCFiles> empty = New<ISVCFiles>(CLSID_SVCFiles);
  const ComPtr<ISVCFile> file = New<ISVCFile>(CLSID_SVCFile);
  EXPECT_EQ(empty->Insert(-2, file.Get()), E_INVALIDARG);
  // In an empty list the count is 0, so 1 is already out of range, while 0 below appends.
  EXPECT_EQ(empty->Insert(1, file.Get()), E_INVALIDARG);
  EXPECT_FALSE(IsDirty(empty.Get()));
  EXPECT_EQ(empty->Insert(0, file.Get()), S_OK);
  EXPECT_TRUE(IsDirty(empty.Get()));
}

TEST(XMLObjectArray, ElementChecksThePointerBeforeTheIndex) {
  const ComPtr<ISVCFiles> files = FilesNamed({u"a", u"b"});
  // Pointer and index are both wrong here, and E_POINTER shows which is checked first.
  EXPECT_EQ(files->Element(5, nullptr), E_POINTER);
  EXPECT_EQ(files->Element(-1, nullptr), E_POINTER);
  ComPtr<ISVCFile> file;
  // Index 2 equals the count: Insert accepts that as an append, but there is no element to read or
  // remove there.
  EXPECT_EQ(files->Element(2, file.Put()), E_INVALIDARG);
  EXPECT_FALSE(file);
  EXPECT_EQ(files->Element(-1, file.Put()), E_INVALIDARG);
  EXPECT_EQ(files->Remove(2), E_INVALIDARG);
  EXPECT_EQ(files->Remove(-1), E_INVALIDARG);
  EXPECT_EQ(files->Count(nullptr), E_POINTER);
  EXPECT_EQ(files->Add(nullptr), E_POINTER);
  // The rules are checked again through the shared interface, where elements come back as
  // IUnknown.
  const ComPtr<IXMLObjectArrayImpl> objects = files.TryAs<IXMLObjectArrayImpl>();
  EXPECT_EQ(objects->Element(9, nullptr), E_POINTER);
  ComPtr<IUnknown> object;
  EXPECT_EQ(objects->Element(2, object.Put()), E_INVALIDARG);
  EXPECT_EQ(objects->Element(1, object.Put()), S_OK);
  EXPECT_TRUE(object.TryAs<ISVCFile>());
}

TEST(XMLObjectArray, RemoveKeepsTheOrderAndEveryChangeSetsTheDirtyFlag) {
  const ComPtr<ISVCFiles> files = FilesNamed({u"a", u"b", u"c"});
  ASSERT_NO_FATAL_FAILURE(MakeClean(files.Get()));
  EXPECT_EQ(NamesOf(files.Get()), u"");
  EXPECT_FALSE(IsDirty(files.Get()));
  // A new list is needed, as making the first one clean also emptied it.
  const ComPtr<ISVCFiles> again = FilesNamed({u"a", u"b", u"c"});
  EXPECT_EQ(again->Remove(1), S_OK);
  EXPECT_EQ(NamesOf(again.Get()), u"ac");
  EXPECT_TRUE(IsDirty(again.Get()));
  const ComPtr<ISVCFiles> fresh = New<ISVCFiles>(CLSID_SVCFiles);
  // RemoveAll marks the list as changed even when there was nothing to remove.
  EXPECT_EQ(fresh->RemoveAll(), S_OK);
  EXPECT_TRUE(IsDirty(fresh.Get()));
}

// The stream form of a collection with `version`, `count` and then `tail` bytes.
std::string StreamForm(SHORT version, LONG count, const std::string& tail = {}) {
  // The version fills bytes 0 and 1 and the count bytes 2 to 5, both in the machine's byte order.
  std::string bytes(6, '\0');
  std::memcpy(bytes.data(), &version, 2);
  std::memcpy(bytes.data() + 2, &count, 4);
  return bytes + tail;
}

// Goes through the platform's own GUID writer, so the bytes follow the stream layout without
// repeating it here.
std::string ClassIdBytes(const CLSID& clsid) {
  const ComPtr<IStream> stream = NewMemoryStream();
  platform::StreamWriteGuid(stream.Get(), clsid);
  return BytesOf(stream.Get());
}

TEST(XMLObjectArray, StreamLoadChecksVersionCountAndClass) {
  struct Case {
    const char* name;
    std::string bytes;
    HRESULT expected;
  };
  // A negative count such as -5 reads as an empty list, but a huge one fails once the bytes run
  // out. The three-byte header holds a whole version and just one of the count's four bytes. The
  // last two rows end right after a class id, so the class is refused before any element data is
  // read.
  const Case cases[] = {
      {"version 0 reads as 1", StreamForm(0, 0), S_OK},
      {"version 1", StreamForm(1, 0), S_OK},
      {"version 2 is newer", StreamForm(2, 0), E_FAIL},
      {"negative count is empty", StreamForm(1, -5), S_OK},
      {"count beyond the stream", StreamForm(1, 0x7FFFFFFF), platform::kStreamTruncated},
      {"truncated header", std::string("\x01\x00\x01", 3), platform::kStreamTruncated},
      {"another class", StreamForm(1, 1, ClassIdBytes(CLSID_StringList)),
       platform::kClassNotAllowed},
      {"another model class", StreamForm(1, 1, ClassIdBytes(CLSID_SVCFolder)),
       platform::kClassNotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting with one element lets a successful load prove that it replaced the old content.
    const ComPtr<ISVCFiles> files = FilesNamed({u"a"});
    const HRESULT hr = files.TryAs<IPersistStream>()->Load(StreamWith(c.bytes).Get());
    EXPECT_EQ(hr, c.expected);
    // After a failed load nothing is checked about the list's content or flag.
    if (SUCCEEDED(hr)) {
      EXPECT_EQ(NamesOf(files.Get()), u"");
      EXPECT_FALSE(IsDirty(files.Get()));
    }
  }
  const ComPtr<IPersistStream> persist = New<IPersistStream>(CLSID_SVCFiles);
  EXPECT_EQ(persist->Load(nullptr), E_POINTER);
  EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
}

TEST(XMLObjectArray, ElementsWithoutAStreamFormCannotBeSavedAndTheFlagStays) {
  const ComPtr<ISVCFiles> files = FilesNamed({u"a"});
  const ComPtr<IStream> stream = NewMemoryStream();
  // TRUE asks Save to clear the dirty flag, but SVCFile offers no stream form, so the save fails
  // and the flag has to stay set.
  EXPECT_EQ(files.TryAs<IPersistStream>()->Save(stream.Get(), TRUE), E_NOINTERFACE);
  EXPECT_TRUE(IsDirty(files.Get()));
}

TEST(XMLObjectArray, XmlFormHoldsOneChildPerElementAndReadsBackInOrder) {
  const ComPtr<ISVCFiles> files = FilesNamed({u"a", u"b"});
  const std::u16string xml = WriteModelXml(files.Get());
  EXPECT_EQ(ChildNames(xml), (std::vector<std::string>{"SVCFile", "SVCFile"}));
  ComPtr<ISVCFiles> back;
  // Reading uses the model's own type table, which is how the "SVCFile" children become objects
  // again; "ab" then confirms their order.
  ASSERT_EQ(ReadModelXml(xml, back), S_OK);
  EXPECT_EQ(NamesOf(back.Get()), u"ab");
  const ComPtr<IXMLSerialize> serialize = back.TryAs<IXMLSerialize>();
  EXPECT_EQ(serialize->Serialize(nullptr), E_POINTER);
  EXPECT_EQ(serialize->Deserialize(nullptr), E_POINTER);
}

TEST(XMLObjectArray, ExtensionsAreWrittenUnderTheElementTypeName) {
  const ComPtr<ISVCExtensions> extensions = New<ISVCExtensions>(CLSID_SVCExtensions);
  extensions->Add(New<ISVCExtension>(CLSID_SVCExtension).Get());
  const std::u16string xml = WriteModelXml(extensions.Get());
  EXPECT_EQ(TypeOf(xml), "ArrayOfSVCExtension");
  // The child element bears the name of the element type, "SVCExtension", while the root's type
  // attribute has the "ArrayOf" form.
  EXPECT_EQ(ChildNames(xml), std::vector<std::string>{"SVCExtension"});
}

TEST(XMLObjectArray, JsonFormSkipsElementsWithoutOneAndReadsNoClass) {
  const ComPtr<ISVCFiles> files = FilesNamed({u"a", u"b"});
  const ComPtr<IJSONArraySerialize> json = files.TryAs<IJSONArraySerialize>();
  const ComPtr<IJsonArray> array = New<IJsonArray>(CLSID_JsonArray);
  ASSERT_TRUE(array);
  // Elements without a JSON form are passed over silently: two files give S_OK and an array of
  // length 0.
  EXPECT_EQ(json->Serialize(array.Get()), S_OK);
  LONG count = -1;
  array->get_Count(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(json->Serialize(nullptr), E_POINTER);
  EXPECT_EQ(json->Deserialize(nullptr), E_POINTER);

  struct Case {
    const char16_t* text;
    HRESULT expected;
  };
  // An empty array succeeds. An object entry fails with E_NOINTERFACE because no class is found to
  // read it, and an entry that is not an object fails with E_FAIL.
  const Case cases[] = {{u"[]", S_OK}, {u"[{}]", E_NOINTERFACE}, {u"[1]", E_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.text));
    const ComPtr<ISVCFiles> target = FilesNamed({u"a"});
    const ComPtr<IJsonArray> source = New<IJsonArray>(CLSID_JsonArray);
    ASSERT_EQ(source->Parse(Text(c.text).Get()), S_OK);
    EXPECT_EQ(target.TryAs<IJSONArraySerialize>()->Deserialize(source.Get()), c.expected);
    // The old element is gone in all three cases, failures included, so the list is cleared before
    // the entries are read.
    EXPECT_EQ(NamesOf(target.Get()), u"");
    // Unlike a stream load, reading JSON leaves the list marked as changed.
    EXPECT_TRUE(IsDirty(target.Get()));
  }
}

}  // namespace
}  // namespace ltv::test
