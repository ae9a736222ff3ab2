// The shape every model class shares: interfaces, class identity, the staging path rule, the
// unused copy operations, the null serialize data, and the enumerations written as text.
#include <gtest/gtest.h>

#include "LTVClient/frame/IClassID.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/ISVCReplica.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "platform/data/IPersistStream.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {
namespace {

// Runs one set of checks over the model classes listed in kClasses, then tests single rules that
// hold for some of them. The parameterized tests create an object from a row's class ID and look
// at its interfaces, its class name in XML, its cloning and its reading of an element without
// known children. Objects are compared through the XML they write, since the classes do not
// implement IsEqual. The later tests cover the staging path, shared sub-objects, and the
// enumerations in both directions between number and text.
struct ModelClass {
  // Serves both as the expected type in the XML and as the suffix of the test's name, so it must
  // equal the class name exactly.
  const char* name;
  const CLSID* clsid;
  const IID* ownIid;
  // Whether the class answers ISVCServerItem. It also selects the classes that the staging path
  // test visits.
  bool serverItem;
};

// A new model class gets all the tests of EveryModelClass from one row here.
const ModelClass kClasses[] = {
    {"SVCManifest", &CLSID_SVCManifest, &IID_ISVCManifest, true},
    {"SVCConfiguration", &CLSID_SVCConfiguration, &IID_ISVCConfiguration, false},
    {"SVCConfigurationDefinition", &CLSID_SVCConfigurationDefinition,
     &IID_ISVCConfigurationDefinition, false},
    {"SVCDatabase", &CLSID_SVCDatabase, &IID_ISVCDatabase, true},
    {"SVCExtension", &CLSID_SVCExtension, &IID_ISVCExtension, false},
    {"SVCFile", &CLSID_SVCFile, &IID_ISVCFile, true},
    {"SVCFolder", &CLSID_SVCFolder, &IID_ISVCFolder, true},
    {"SVCResource", &CLSID_SVCResource, &IID_ISVCResource, true},
    {"SVCDataset", &CLSID_SVCDataset, &IID_ISVCDataset, true},
    {"SVCReplica", &CLSID_SVCReplica, &IID_ISVCReplica, false},
    {"SVCInitialCache", &CLSID_SVCInitialCache, &IID_ISVCInitialCache, false},
    {"SVCInitialCacheInfo", &CLSID_SVCInitialCacheInfo, &IID_ISVCInitialCacheInfo, false},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ModelClass's namespace.
// Without it a failure would print the row as raw bytes.
void PrintTo(const ModelClass& c, std::ostream* os) { *os << c.name; }

class EveryModelClass : public ::testing::TestWithParam<ModelClass> {};

TEST_P(EveryModelClass, AnswersItsInterfacesAndNoStreamForm) {
  const ModelClass& c = GetParam();
  const ComPtr<IUnknown> object = New<IUnknown>(*c.clsid);
  ASSERT_TRUE(object);
  ComPtr<IUnknown> own;
  EXPECT_EQ(object->QueryInterface(*c.ownIid, own.PutVoid()), S_OK);
  EXPECT_EQ(static_cast<bool>(object.TryAs<ISVCServerItem>()), c.serverItem);
  EXPECT_TRUE(object.TryAs<IClone>());
  EXPECT_TRUE(object.TryAs<IXMLSerialize>());
  // These objects are stored as XML and offer no binary stream form, so the query has to fail.
  EXPECT_FALSE(object.TryAs<IPersistStream>());
  EXPECT_FALSE(object.TryAs<ISupportErrorInfo>());
  // Starts as the null ID, so a GetClassID that writes nothing is noticed.
  CLSID clsid = CLSID_NULL;
  EXPECT_EQ(object.TryAs<IClassID>()->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(clsid == *c.clsid);
  // A null out pointer is refused even for an interface the object does have.
  EXPECT_EQ(object->QueryInterface(*c.ownIid, nullptr), E_POINTER);
}

TEST_P(EveryModelClass, WritesItsClassNameAndRefusesNullData) {
  const ComPtr<IXMLSerialize> object = New<IXMLSerialize>(*GetParam().clsid);
  EXPECT_EQ(TypeOf(WriteModelXml(object.Get())), GetParam().name);
  EXPECT_EQ(object->Serialize(nullptr), E_INVALIDARG);
  EXPECT_EQ(object->Deserialize(nullptr), E_INVALIDARG);
}

TEST_P(EveryModelClass, CopiesOnlyThroughClone) {
  const ComPtr<IClone> object = New<IClone>(*GetParam().clsid);
  // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so it shows that the unimplemented calls do not
  // touch their out argument.
  VARIANT_BOOL answer = 7;
  EXPECT_EQ(object->Assign(object.Get()), E_NOTIMPL);
  EXPECT_EQ(object->IsEqual(object.Get(), &answer), E_NOTIMPL);
  EXPECT_EQ(object->IsIdentical(object.Get(), &answer), E_NOTIMPL);
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(object->Clone(nullptr), E_POINTER);
  ComPtr<IClone> copy;
  ASSERT_EQ(object->Clone(copy.Put()), S_OK);
  // Compared as IUnknown, because COM guarantees one identity pointer per object only for that
  // interface.
  EXPECT_NE(copy.TryAs<IUnknown>().Get(), object.TryAs<IUnknown>().Get());
  // With IsEqual not implemented, equal XML is the measure of an equal copy.
  EXPECT_EQ(WriteModelXml(copy.Get()), WriteModelXml(object.Get()));
}

// An unknown child is passed over, and each missing one leaves its default, so the result writes
// the same XML as a new object.
TEST_P(EveryModelClass, ReadsAnElementWithNoneOfItsNamesAsANewObject) {
  const std::string name = GetParam().name;
  const std::u16string empty =
      platform::Utf8ToUtf16("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + name + " type=\"" +
                            name + "\"><Unrelated>1</Unrelated></" + name + ">");
  ComPtr<IXMLSerialize> back;
  ASSERT_EQ(ReadModelXml(empty, back), S_OK);
  const ComPtr<IXMLSerialize> fresh = New<IXMLSerialize>(*GetParam().clsid);
  EXPECT_EQ(WriteModelXml(back.Get()), WriteModelXml(fresh.Get()));
}

INSTANTIATE_TEST_SUITE_P(Model, EveryModelClass, ::testing::ValuesIn(kClasses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelConventions, OnlyResourcesKeepAStagingPath) {
  for (const ModelClass& c : kClasses) {
    if (!c.serverItem) continue;
    SCOPED_TRACE(c.name);
    const ComPtr<ISVCServerItem> item = New<ISVCServerItem>(*c.clsid);
    // Of the server items only SVCResource implements the path; the others answer E_NOTIMPL both
    // ways.
    const bool works = *c.clsid == CLSID_SVCResource;
    // A recognizable non-null value, its own address, that is compared and not dereferenced. It
    // shows whether a getter wrote to its argument.
    BSTR untouched = reinterpret_cast<BSTR>(&untouched);
    BSTR out = untouched;
    EXPECT_EQ(item->put_StagingPath(Text(u"C:\\stage").Get()), works ? S_OK : E_NOTIMPL);
    EXPECT_EQ(item->get_StagingPath(&out), works ? S_OK : E_NOTIMPL);
    if (works) {
      // Adopt takes over the string that the getter allocated and frees it.
      EXPECT_EQ(Bstr::Adopt(out).View(), u"C:\\stage");
      EXPECT_NE(WriteModelXml(item.Get()).find(u"<StagingPath>C:\\stage</StagingPath>"),
                std::u16string::npos);
    } else {
      // Here `out` still holds the marker and no string, so it must not be freed.
      EXPECT_EQ(out, untouched);
    }
  }
}

TEST(ModelConventions, ObjectSettersShareTheGivenObject) {
  const ComPtr<ISVCManifest> manifest = New<ISVCManifest>(CLSID_SVCManifest);
  const ComPtr<ISVCFiles> files = New<ISVCFiles>(CLSID_SVCFiles);
  EXPECT_EQ(manifest->put_Files(files.Get()), S_OK);
  ComPtr<ISVCFiles> back;
  EXPECT_EQ(manifest->get_Files(back.Put()), S_OK);
  // The same pointer comes back: the setter shares the collection and does not copy it.
  EXPECT_EQ(back.Get(), files.Get());
  // Added after the put, so the XML below reflects a change made through the shared collection.
  back->Add(New<ISVCFile>(CLSID_SVCFile).Get());
  // Also fixes the place of the element: Files is the third child of the manifest.
  EXPECT_EQ(ChildNames(WriteModelXml(manifest.Get())).at(2), "Files");
  // Null is a valid value that clears the member. The getter then succeeds with a null pointer,
  // while a null out pointer is an error.
  EXPECT_EQ(manifest->put_Files(nullptr), S_OK);
  EXPECT_EQ(manifest->get_Files(back.Put()), S_OK);
  EXPECT_FALSE(back);
  EXPECT_EQ(manifest->get_Files(nullptr), E_POINTER);
}

// The text written for each value of the manifest's three enumerations and the replica's
// update direction, and what texts read back as.
struct EnumCase {
  // Picks the setter in ManifestEnumText and names the element to read back, so it must match
  // both.
  const char* element;
  LONG value;
  const char16_t* text;
};

// Finds the first opening tag without attributes and returns what stands up to the next "<". From
// "<State>quorSDState_Draft</State>" it takes the text after the seven characters of the tag.
// "(absent)" differs from the empty text of an empty element.
std::u16string ElementText(const std::u16string& xml, const std::string& element) {
  const std::u16string open = u"<" + platform::Utf8ToUtf16(element) + u">";
  const std::size_t at = xml.find(open);
  if (at == std::u16string::npos) return u"(absent)";
  const std::size_t start = at + open.size();
  return xml.substr(start, xml.find(u'<', start) - start);
}

// Sets one of the three values on a new manifest and reads it from the XML. The replica's
// direction belongs to another class and is handled by the test itself.
std::u16string ManifestEnumText(const EnumCase& c) {
  const ComPtr<ISVCManifest> manifest = New<ISVCManifest>(CLSID_SVCManifest);
  const std::string element = c.element;
  if (element == "Type") manifest->put_Type(c.value);
  if (element == "State") manifest->put_State(c.value);
  if (element == "ServerType") manifest->put_ServerType(c.value);
  return ElementText(WriteModelXml(manifest.Get()), element);
}

TEST(ModelConventions, EnumerationsAreWrittenAsTheirTextsAndUnknownValuesAsValueZero) {
  // Type 2, State 9 and ServerType -1 are outside their enumerations and are written as the text
  // of 0. A manifest of unknown kind, -1, is thus written as FullServer.
  const EnumCase cases[] = {
      {"Type", 0, u"quorServiceDefinitionType_New"},
      {"Type", 1, u"quorServiceDefinitionType_Replacement"},
      {"Type", 2, u"quorServiceDefinitionType_New"},
      {"State", 0, u"quorSDState_New"},
      {"State", 1, u"quorSDState_Draft"},
      {"State", 2, u"quorSDState_Staging"},
      {"State", 3, u"quorSDState_Staged"},
      {"State", 4, u"quorSDState_Publishing"},
      {"State", 5, u"quorSDState_Published"},
      {"State", 9, u"quorSDState_New"},
      {"ServerType", 0, u"quorSVCServerType_FullServer"},
      {"ServerType", 1, u"quorSVCServerType_LightweightOnline"},
      {"ServerType", 2, u"quorSVCServerType_VDP"},
      {"ServerType", -1, u"quorSVCServerType_FullServer"},
  };
  for (const EnumCase& c : cases) {
    SCOPED_TRACE(std::string(c.element) + " " + std::to_string(c.value));
    EXPECT_EQ(ManifestEnumText(c), c.text);
  }
  const EnumCase directions[] = {
      {"UpdateDirection", 0, u"None"}, {"UpdateDirection", 1, u"Up"},
      {"UpdateDirection", 2, u"Down"}, {"UpdateDirection", 3, u"Both"},
      {"UpdateDirection", 7, u"None"},
  };
  for (const EnumCase& c : directions) {
    SCOPED_TRACE(c.value);
    const ComPtr<ISVCReplica> replica = New<ISVCReplica>(CLSID_SVCReplica);
    replica->put_UpdateDirection(c.value);
    EXPECT_EQ(ElementText(WriteModelXml(replica.Get()), c.element), c.text);
  }
}

TEST(ModelConventions, EnumerationTextsReadBackAndUnknownTextsReadAsZero) {
  // The last row differs from a valid text only in case and still reads as 0, so the texts are
  // matched exactly.
  const std::pair<const char*, LONG> cases[] = {
      {"quorSDState_Published", 5}, {"quorSDState_Staged", 3}, {"quorSDState_Nonsense", 0}, {"", 0},
      {"quorsdstate_draft", 0},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // ServerType follows State, so its value shows that an unknown or empty text does not stop the
    // reading of later elements.
    const std::u16string xml = platform::Utf8ToUtf16(
        std::string("<?xml version=\"1.0\"?>\n<SVCManifest type=\"SVCManifest\"><State>") + text +
        "</State><ServerType>quorSVCServerType_VDP</ServerType></SVCManifest>");
    ComPtr<ISVCManifest> manifest;
    ASSERT_EQ(ReadModelXml(xml, manifest), S_OK);
    // -1 is not a result any row expects, so a getter that writes nothing is told apart from a
    // state of 0.
    LONG state = -1;
    manifest->get_State(&state);
    EXPECT_EQ(state, expected);
    LONG serverType = -1;
    manifest->get_ServerType(&serverType);
    EXPECT_EQ(serverType, 2);
    // Written again, the value gives the text it was read from.
    EXPECT_EQ(ElementText(WriteModelXml(manifest.Get()), "ServerType"), u"quorSVCServerType_VDP");
  }
}

}  // namespace
}  // namespace ltv::test
