// The entry classes below the manifest: what a new one writes, the members that reading and
// copying treat specially, and the dataset-type converter.
#include <gtest/gtest.h>

#include "LTVClient/servicedef/IDatasetTypeNames.h"
#include "LTVClient/servicedef/ISVCConfiguration.h"
#include "LTVClient/servicedef/ISVCDatabase.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCResource.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/data/IStringList.h"
#include "servicedef/SVCDataset.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {
namespace {

using Names = std::vector<std::string>;

// Compares the complete child list, so a missing, additional or moved element fails. Members that
// are null in a new object have no element: SVCConfiguration lists no Definition and SVCResource
// no DatasetIDs.
TEST(SVCEntries, NewEntriesWriteTheirElementsInOrder) {
  struct Case {
    const char* name;
    const CLSID* clsid;
    Names children;
  };
  const Case cases[] = {
      {"SVCDatabase",
       &CLSID_SVCDatabase,
       {"ID", "Name", "OnPremisePath", "ServerPath", "InPackagePath",
        "OnPremiseWorkspaceFactoryProgID", "OnPremiseConnectionString",
        "InPackageWorkspaceFactoryProgID", "Datasets", "Replicas", "SwizzledOnClient",
        "ByReference", "OnServerWorkspaceFactoryProgID", "OnServerConnectionString",
        "OnServerName"}},
      {"SVCExtension", &CLSID_SVCExtension, {"Enabled", "Info", "Props", "TypeName"}},
      {"SVCConfiguration",
       &CLSID_SVCConfiguration,
       {"ID", "Name", "TypeName", "ResourceID", "ServiceFolder", "DataFolder"}},
      {"SVCConfigurationDefinition",
       &CLSID_SVCConfigurationDefinition,
       {"Description", "RecyclingInterval", "RecyclingStart", "Extensions", "Cluster"}},
      {"SVCFile",
       &CLSID_SVCFile,
       {"ID", "Name", "OnPremisePath", "ServerPath", "InPackagePath", "ByReference",
        "OnServerName"}},
      {"SVCFolder",
       &CLSID_SVCFolder,
       {"ID", "Name", "OnPremisePath", "ServerPath", "InPackagePath", "ByReference",
        "OnServerName"}},
      {"SVCResource",
       &CLSID_SVCResource,
       {"ID", "Name", "OnPremisePath", "StagingPath", "ServerPath", "InPackagePath", "OnServerName",
        "ClientName"}},
      {"SVCDataset",
       &CLSID_SVCDataset,
       {"ID", "Name", "OnPremisePath", "ServerPath", "InPackagePath", "OnServerName",
        "DatasetType"}},
      {"SVCReplica", &CLSID_SVCReplica, {"ID", "Name", "UpdateDirection"}},
      {"SVCInitialCacheInfo",
       &CLSID_SVCInitialCacheInfo,
       {"LevelID", "Scale", "Size", "IsStatisticalEstimate", "NumberOfTiles"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Asking only for IUnknown lets one loop create and write classes that have different
    // interfaces.
    EXPECT_EQ(ChildNames(WriteModelXml(New<IUnknown>(*c.clsid).Get())), c.children);
  }
  const std::u16string database = WriteModelXml(New<IUnknown>(CLSID_SVCDatabase).Get());
  // Collections that are still empty are written all the same, and their type attribute names the
  // array type.
  EXPECT_EQ(TypeOf(database, "Datasets"), "ArrayOfSVCDataset");
  EXPECT_EQ(TypeOf(database, "Replicas"), "ArrayOfSVCReplica");
  EXPECT_EQ(
      TypeOf(WriteModelXml(New<IUnknown>(CLSID_SVCConfigurationDefinition).Get()), "Extensions"),
      "ArrayOfSVCExtension");
}

// Reading starts from a new object and changes only what the document mentions. That makes reading
// differ from cloning for a null Info: the XML round trip turns it into an empty set, while the
// clone keeps it null.
TEST(SVCEntries, AbsentElementsKeepTheNewObjectsMembers) {
  ComPtr<ISVCDatabase> database;
  // The root has no children, so the list found below can only come from the new object itself.
  ASSERT_EQ(ReadModelXml(u"<?xml version=\"1.0\"?>\n<SVCDatabase type=\"SVCDatabase\"/>", database),
            S_OK);
  ComPtr<ISVCDatasets> datasets;
  database->get_Datasets(datasets.Put());
  EXPECT_TRUE(datasets);

  // An extension written without its Info reads back with the new, empty set.
  const ComPtr<ISVCExtension> extension = New<ISVCExtension>(CLSID_SVCExtension);
  extension->put_Info(nullptr);
  const std::u16string xml = WriteModelXml(extension.Get());
  EXPECT_EQ(ChildNames(xml), (Names{"Enabled", "Props", "TypeName"}));
  ComPtr<ISVCExtension> back;
  ASSERT_EQ(ReadModelXml(xml, back), S_OK);
  ComPtr<IPropertySet> info;
  back->get_Info(info.Put());
  ASSERT_TRUE(info);
  // Starts at -1 so that a get_Count that writes nothing can't pass for an empty set.
  LONG count = -1;
  info->get_Count(&count);
  EXPECT_EQ(count, 0);
  // A copy keeps the missing set missing.
  ComPtr<IClone> copy;
  ASSERT_EQ(extension.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  copy.TryAs<ISVCExtension>()->get_Info(info.Put());
  EXPECT_FALSE(info);
}

// The Definition element holds an SVCFile, which can't serve as an ISVCConfigurationDefinition.
// The read still returns S_OK with the member null, and the Name beside it is kept.
TEST(SVCEntries, AMemberOfAnotherTypeIsDroppedWithoutAnError) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?>\n<SVCConfiguration type=\"SVCConfiguration\">"
      u"<Name>Parcels</Name><Definition type=\"SVCFile\"/></SVCConfiguration>";
  ComPtr<ISVCConfiguration> configuration;
  ASSERT_EQ(ReadModelXml(xml, configuration), S_OK);
  ComPtr<ISVCConfigurationDefinition> definition;
  configuration->get_Definition(definition.Put());
  EXPECT_FALSE(definition);
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_Name), u"Parcels");
}

// The bad text sits one object below the root, so this also shows that an error inside a nested
// definition comes out as the result of the whole read, unlike the member of a wrong type above,
// which is dropped.
TEST(SVCEntries, ARecyclingStartThatIsNoIntegerEndsTheRead) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?>\n<SVCConfiguration type=\"SVCConfiguration\"><Definition "
      u"type=\"SVCConfigurationDefinition\"><RecyclingStart>soon</RecyclingStart>"
      u"</Definition></SVCConfiguration>";
  ComPtr<ISVCConfiguration> configuration;
  EXPECT_EQ(ReadModelXml(xml, configuration), DISP_E_TYPEMISMATCH);
}

// A new resource writes no DatasetIDs; once a list is set, its element comes before ID. The list
// has to survive both ways of duplicating a resource, through XML and through Clone.
TEST(SVCEntries, ResourceWritesItsDatasetIdsFirstAndCopiesThem) {
  const ComPtr<ISVCResource> resource = New<ISVCResource>(CLSID_SVCResource);
  const ComPtr<IStringList> ids = New<IStringList>(CLSID_StringList);
  for (const char16_t* id : {u"a", u"b", u"c"}) ids->Add(Text(id).Get());
  resource->put_DatasetIDs(ids.Get());
  EXPECT_EQ(ChildNames(WriteModelXml(resource.Get())).front(), "DatasetIDs");
  const ComPtr<ISVCResource> back = RoundTrip<ISVCResource>(resource.Get());
  ASSERT_TRUE(back);
  ComPtr<IStringList> backIds;
  back->get_DatasetIDs(backIds.Put());
  ASSERT_TRUE(backIds);
  LONG count = 0;
  backIds->Count(&count);
  EXPECT_EQ(count, 3);

  ComPtr<IClone> clone;
  ASSERT_EQ(resource.TryAs<IClone>()->Clone(clone.Put()), S_OK);
  ComPtr<IStringList> copiedIds;
  clone.TryAs<ISVCResource>()->get_DatasetIDs(copiedIds.Put());
  ASSERT_TRUE(copiedIds);
  // A different pointer alone would not rule out shared contents, so a fourth id is added to the
  // copy and the source must still count three.
  EXPECT_NE(copiedIds.Get(), ids.Get());
  copiedIds->Add(Text(u"d").Get());
  ids->Count(&count);
  EXPECT_EQ(count, 3);
}

// A text list that cannot be copied.
class PlainTextList final : public ComObject<PlainTextList, IStringList> {
 public:
  PlainTextList() : ComObject(nullptr) {}
  // Reports an empty list, so a caller that copies element by element would meet no failing
  // element here; what the replica test relies on is that the class offers IStringList and no
  // IClone.
  HRESULT Count(LONG* outCount) override {
    *outCount = 0;
    return S_OK;
  }
  // An empty list has no valid index, so Element, Replace and Remove refuse every one.
  HRESULT Element(LONG, BSTR*) override { return E_INVALIDARG; }
  HRESULT Replace(LONG, BSTR) override { return E_INVALIDARG; }
  HRESULT Remove(LONG) override { return E_INVALIDARG; }
  HRESULT RemoveAll() override { return S_OK; }
  // Succeeds without storing the text, which keeps Count at 0.
  HRESULT Add(BSTR) override { return S_OK; }
  HRESULT Insert(LONG, BSTR) override { return S_OK; }

 private:
  // Private, so a test can't declare one as a local variable; its life is governed by its
  // references.
  ~PlainTextList() override = default;
};

// Clone has to copy the id list as well. When that fails the whole clone fails with E_FAIL, rather
// than handing out a replica without its ids.
TEST(SVCEntries, AReplicaWhoseIdsCannotBeCopiedIsNotCloned) {
  const ComPtr<ISVCReplica> replica = New<ISVCReplica>(CLSID_SVCReplica);
  replica->put_DatasetIDs(MakeObject<PlainTextList>().Get());
  // Starts as a non-null value, its own address, which is never dereferenced. Only then does the
  // null check prove that Clone cleared the out parameter on failure.
  IClone* copy = reinterpret_cast<IClone*>(&copy);
  EXPECT_EQ(replica.TryAs<IClone>()->Clone(&copy), E_FAIL);
  EXPECT_EQ(copy, nullptr);
}

// A dataset-type converter that knows the types 1 "Feature Class" and 5 "Table".
class FakeDatasetTypeNames final : public ComObject<FakeDatasetTypeNames, IDatasetTypeNames> {
 public:
  FakeDatasetTypeNames() : ComObject(nullptr) {}
  // The match is exact, including case and the space. An unknown name returns E_INVALIDARG and
  // leaves outValue untouched. A null BSTR is turned into empty text first, because a string_view
  // can't be built from a null pointer.
  HRESULT NameToValue(BSTR name, LONG* outValue) override {
    const std::u16string_view text(name ? name : u"");
    if (text == u"Feature Class")
      *outValue = 1;
    else if (text == u"Table")
      *outValue = 5;
    else
      return E_INVALIDARG;
    return S_OK;
  }
  // The reverse of NameToValue for the same two types; any other value, such as the 77 used below,
  // is refused with outName untouched. Detach gives up ownership of the text, so the caller frees
  // it.
  HRESULT ValueToName(LONG value, BSTR* outName) override {
    if (value != 1 && value != 5) return E_INVALIDARG;
    *outName = Bstr(value == 1 ? u"Feature Class" : u"Table").Detach();
    return S_OK;
  }

 private:
  ~FakeDatasetTypeNames() override = default;
};

// Serves FakeDatasetTypeNames under its class id while it lives; with `serves` false it stands
// for an installation without a converter (every creation fails).
class FakeConverterFactory final : public IClassFactory {
 public:
  // Registers this very object, so it must stay at its address until the destructor runs. The
  // cookie that registration returns is the only handle for taking it back.
  explicit FakeConverterFactory(bool serves = true) : m_serves(serves) {
    RegisterLibraryClasses();
    CoRegisterClassObject(CLSID_DatasetTypeNames, this, CLSCTX_INPROC_SERVER, 0, &m_cookie);
  }
  // Has to happen before the object goes away, since the counts below don't keep it alive and a
  // later creation would reach a dead factory.
  ~FakeConverterFactory() { CoRevokeClassObject(m_cookie); }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *out = this;
    return S_OK;
  }
  // Fixed counts, because the factory is a local variable of the test: its scope ends it, and no
  // Release may delete it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown*, REFIID iid, void** out) override {
    *out = nullptr;
    // Fails before the counter moves, so Created() doesn't include refused requests.
    if (!m_serves) return CLASS_E_CLASSNOTAVAILABLE;
    ++m_created;
    // QueryInterface takes the caller's reference; the temporary's own one is dropped at the end
    // of the statement, leaving the caller as sole owner.
    return MakeObject<FakeDatasetTypeNames>()->QueryInterface(iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  // How many converters were made.
  int Created() const { return m_created; }

 private:
  bool m_serves;
  int m_created = 0;
  DWORD m_cookie = 0;
};

// Cuts the type out of the written XML as plain text, with three outcomes: "(absent)" when there
// is no element, empty text for an empty element, otherwise the content. For
// "<DatasetType>Table</DatasetType>" it starts after the first ">" and stops at the next "<",
// giving "Table".
std::u16string DatasetTypeText(ISVCDataset* dataset) {
  const std::u16string xml = WriteModelXml(dataset);
  // The closing bracket is left off the search text so that the empty form and a tag with
  // attributes are found too.
  const std::size_t at = xml.find(u"<DatasetType");
  if (at == std::u16string::npos) return u"(absent)";
  const std::u16string_view empty = u"<DatasetType/>";
  // Must be tested before the search below, which would otherwise skip past the self-closed tag
  // and return whatever text follows it.
  if (xml.compare(at, empty.size(), empty) == 0) return u"";
  const std::size_t start = xml.find(u'>', at) + 1;
  return xml.substr(start, xml.find(u'<', start) - start);
}

// With every creation failing, the element is still written, but empty. Reading that empty text
// leaves the type of the new object, 1, in place and is not an error.
TEST(SVCDataset, WithoutAConverterTheTypeIsWrittenEmptyAndReadAsItWas) {
  const FakeConverterFactory none(false);
  const ComPtr<ISVCDataset> dataset = New<ISVCDataset>(CLSID_SVCDataset);
  EXPECT_EQ(DatasetTypeText(dataset.Get()), u"");
  const ComPtr<ISVCDataset> back = RoundTrip<ISVCDataset>(dataset.Get());
  ASSERT_TRUE(back);
  LONG type = 0;
  back->get_DatasetType(&type);
  EXPECT_EQ(type, 1);
}

// Counts creations to show the sharing. Writing three datasets with no scope makes three
// converters; reading and writing them again inside one scope adds a single one, 3 + 1 = 4.
TEST(SVCDataset, OneConverterServesEveryDatasetOfARead) {
  const FakeConverterFactory converter;
  const auto datasets = New<ISVCDatasets>(CLSID_SVCDatasets);
  for (int i = 0; i < 3; ++i) datasets->Add(New<ISVCDataset>(CLSID_SVCDataset).Get());
  const std::u16string xml = WriteModelXml(datasets.Get());
  EXPECT_EQ(converter.Created(), 3) << "without a scope each dataset makes its own";
  {
    // The enclosing braces end the scope before the last checks, which expect no current scope to
    // remain.
    const detail::DatasetTypeScope scope;
    ComPtr<ISVCDatasets> back;
    ASSERT_EQ(ReadModelXml(xml, back), S_OK);
    WriteModelXml(back.Get());
  }
  EXPECT_EQ(converter.Created(), 4);
  EXPECT_EQ(detail::DatasetTypeScope::Current(), nullptr);
}

// A new dataset has type 1, hence "Feature Class". The converter refuses 77, and the writer then
// leaves the element empty instead of failing.
TEST(SVCDataset, TheConverterNamesTheTypeBothWays) {
  const FakeConverterFactory converter;
  const ComPtr<ISVCDataset> dataset = New<ISVCDataset>(CLSID_SVCDataset);
  EXPECT_EQ(DatasetTypeText(dataset.Get()), u"Feature Class");
  dataset->put_DatasetType(5);
  EXPECT_EQ(DatasetTypeText(dataset.Get()), u"Table");
  dataset->put_DatasetType(77);
  EXPECT_EQ(DatasetTypeText(dataset.Get()), u"");

  // Elements are found by name, in any order; an unknown name leaves the type as it was.
  const std::pair<const char16_t*, LONG> cases[] = {
      {u"<OnServerName>s</OnServerName><DatasetType>Table</DatasetType>", 5},
      {u"<DatasetType>Table</DatasetType><OnServerName>s</OnServerName>", 5},
      {u"<DatasetType>Raster Mosaic</DatasetType>", 1},
  };
  for (const auto& [children, expected] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(children));
    // A new pointer for each case, so the 1 expected for "Raster Mosaic" is the type of a new
    // dataset and not a remainder of the 5 read before.
    ComPtr<ISVCDataset> back;
    ASSERT_EQ(ReadModelXml(u"<?xml version=\"1.0\"?>\n<SVCDataset type=\"SVCDataset\">" +
                               std::u16string(children) + u"</SVCDataset>",
                           back),
              S_OK);
    LONG type = 0;
    back->get_DatasetType(&type);
    EXPECT_EQ(type, expected);
  }
}

}  // namespace
}  // namespace ltv::test
