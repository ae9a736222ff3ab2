// The manifest: its complete and split forms, exact write-then-read of a whole service
// definition, deep copies that share nothing, the closed type table, and a file that xmllint
// accepts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>

#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/data/IStringList.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/CollectionClasses.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {
namespace {

// An object's list or member through one of its getters.
template <class Member, class Owner>
ComPtr<Member> MemberOf(Owner* owner, HRESULT (Owner::*getter)(Member**)) {
  // The getter's result is dropped, so a failing getter and an absent member both come back as a
  // null ComPtr. Tests use that to check for absence, as in EXPECT_FALSE(MemberOf(...)); callers
  // that go straight on with -> need the member to exist.
  ComPtr<Member> member;
  (owner->*getter)(member.Put());
  return member;
}

// Fills the part that manifest, database, dataset, resource, folder and file share through
// ISVCServerItem, with several texts that a careless XML writer or reader would change.
// StagingPath is left out here; WholeManifest sets it on the resource alone.
void SetItem(ISVCServerItem* item, const char16_t* id, const char16_t* name) {
  item->put_ID(Text(id).Get());
  item->put_Name(Text(name).Get());
  // An XML parser turns a literal CR LF into a plain LF, so this text survives the round trip only
  // if the writer puts the carriage return down as a character reference.
  item->put_OnPremisePath(Text(u"C:\\data\\line one\r\nline two").Get());
  item->put_ServerPath(Text(u"/arcgis/server path").Get());
  // The ampersand and the opening angle bracket must be escaped in element text; written raw they
  // would break the document that xmllint checks below.
  item->put_InPackagePath(Text(u"v101/a&b<c>.gdb").Get());
  // The two escaped characters take two and three bytes in UTF-8, so the file for xmllint does not
  // consist of ASCII alone.
  item->put_OnServerName(Text(u"on server \u00e9\u4e2d").Get());
}

// Goes into both connection strings of the database and into the configuration properties.
// EncryptedPasswordsStayEncryptedInEveryForm repeats a piece of this text as a literal, so the two
// must change together.
constexpr const char16_t* kEncryptedConnection =
    u"DATABASE=sde;USER=gis;ENCRYPTED_PASSWORD=00fca0bf2ca1ff5684ddb9ca;AUTHENTICATION_MODE=DBMS";

// The doubles whose bits must survive: a rounding case, a denormal, minus zero and the limits.
const double kDoubles[] = {0.1 + 0.2, 4.9e-324, -0.0, std::numeric_limits<double>::max(),
                           -1234.5678e-200};

// Builds the tree that several tests write, read back or clone: children are filled and then added
// to their parents. Those tests lean on its shape, such as three datasets in one database, one
// replica and five cache levels, so a change here can break their Element indexes. Cache schema
// and item information stay unset.
ComPtr<ISVCManifest> WholeManifest() {
  const ComPtr<ISVCManifest> manifest = New<ISVCManifest>(CLSID_SVCManifest);
  SetItem(manifest.TryAs<ISVCServerItem>().Get(), u"manifest-id", u"Parcels");
  manifest->put_Type(1);
  manifest->put_State(1);
  manifest->put_ServerType(2);
  manifest->put_DataFolder(Text(u"D:\\data").Get());
  manifest->put_ClientHostName(Text(u"publisher.example").Get());
  manifest->put_ByReference(1);  // a flag keeps its exact 16-bit value
  manifest->put_KeepExistingData(VARIANT_TRUE);
  // The value 2 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). A writer or reader that
  // reduced flags to true and false would lose it, and the round-trip test reads it back as 2.
  manifest->put_KeepExistingMapCache(2);

  const ComPtr<ISVCDatabase> database = New<ISVCDatabase>(CLSID_SVCDatabase);
  SetItem(database.TryAs<ISVCServerItem>().Get(), u"db-1", u"parcels.sde");
  database->put_OnPremiseConnectionString(Text(kEncryptedConnection).Get());
  database->put_OnServerConnectionString(Text(kEncryptedConnection).Get());
  database->put_OnPremiseWorkspaceFactoryProgID(
      Text(u"quorDataSourcesGDB.SdeWorkspaceFactory").Get());
  database->put_SwizzledOnClient(VARIANT_TRUE);
  // The three datasets share the id "ds" and differ by name, a, b and c, so the written text shows
  // their order, and equal ids must not merge entries. The clone test renames the third,
  // Element(2).
  for (int i = 0; i < 3; ++i) {
    const ComPtr<ISVCDataset> dataset = New<ISVCDataset>(CLSID_SVCDataset);
    SetItem(dataset.TryAs<ISVCServerItem>().Get(), u"ds", i == 0 ? u"a" : i == 1 ? u"b" : u"c");
    MemberOf(database.Get(), &ISVCDatabase::get_Datasets)->Add(dataset.Get());
  }
  const ComPtr<ISVCReplica> replica = New<ISVCReplica>(CLSID_SVCReplica);
  replica->put_Name(Text(u"replica").Get());
  replica->put_UpdateDirection(3);
  const ComPtr<IStringList> ids = New<IStringList>(CLSID_StringList);
  ids->Add(Text(u"ds-a").Get());
  ids->Add(Text(u"ds-b").Get());
  // The id list is filled before it is handed over, so the replica gets both ids whether the
  // setter keeps this list or copies it.
  replica->put_DatasetIDs(ids.Get());
  MemberOf(database.Get(), &ISVCDatabase::get_Replicas)->Add(replica.Get());
  MemberOf(manifest.Get(), &ISVCManifest::get_Databases)->Add(database.Get());

  const ComPtr<ISVCResource> resource = New<ISVCResource>(CLSID_SVCResource);
  SetItem(resource.TryAs<ISVCServerItem>().Get(), u"res-1", u"map.mxd");
  // Set on the resource but not on the manifest, whose getter for the same member answers
  // E_NOTIMPL, as the staging path test shows.
  resource.TryAs<ISVCServerItem>()->put_StagingPath(Text(u"E:\\staging").Get());
  resource->put_ClientName(Text(u"client").Get());
  const ComPtr<IStringList> resourceIds = New<IStringList>(CLSID_StringList);
  resourceIds->Add(Text(u"db-1").Get());
  resource->put_DatasetIDs(resourceIds.Get());
  MemberOf(manifest.Get(), &ISVCManifest::get_Resources)->Add(resource.Get());

  // A new manifest writes Databases and Resources but no Folders or Files element, so these two
  // lists are created and set here, while the former are fetched from the manifest and added to.
  const ComPtr<ISVCFolders> folders = New<ISVCFolders>(CLSID_SVCFolders);
  const ComPtr<ISVCFolder> folder = New<ISVCFolder>(CLSID_SVCFolder);
  SetItem(folder.TryAs<ISVCServerItem>().Get(), u"folder-1", u"rasters");
  folder->put_ByReference(VARIANT_TRUE);
  folders->Add(folder.Get());
  manifest->put_Folders(folders.Get());
  const ComPtr<ISVCFiles> files = New<ISVCFiles>(CLSID_SVCFiles);
  const ComPtr<ISVCFile> file = New<ISVCFile>(CLSID_SVCFile);
  SetItem(file.TryAs<ISVCServerItem>().Get(), u"file-1", u"style.xml");
  files->Add(file.Get());
  manifest->put_Files(files.Get());

  const ComPtr<ISVCConfiguration> configuration = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_Name(Text(u"Parcels").Get());
  configuration->put_TypeName(Text(u"MapServer").Get());
  const ComPtr<ISVCConfigurationDefinition> definition =
      New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  // Holds a CR LF inside and a lone carriage return at the end. Written raw, both would be read
  // back as a plain LF, so the pair covers two cases of line-end handling.
  definition->put_Description(Text(u"first line\r\nsecond line\r").Get());
  definition->put_RecyclingStart(-7);
  definition->put_RecyclingInterval(Text(u"24").Get());
  const ComPtr<IPropertySet> properties = New<IPropertySet>(CLSID_PropertySet);
  properties->SetProperty(Text(u"connectionString").Get(),
                          Variant::FromString(kEncryptedConnection));
  definition->put_ConfigurationProperties(properties.Get());
  const ComPtr<ISVCExtension> extension = New<ISVCExtension>(CLSID_SVCExtension);
  extension->put_TypeName(Text(u"FeatureServer").Get());
  extension->put_Enabled(VARIANT_TRUE);
  MemberOf(definition.Get(), &ISVCConfigurationDefinition::get_Extensions)->Add(extension.Get());
  configuration->put_Definition(definition.Get());
  MemberOf(manifest.Get(), &ISVCManifest::get_Configurations)->Add(configuration.Get());

  const ComPtr<ISVCInitialCache> cache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  const ComPtr<IExtent> extent = New<IExtent>(CLSID_Extent);
  extent->PutCoords(kDoubles[0], kDoubles[1], kDoubles[2], kDoubles[3]);
  cache->put_Extent(VARIANT_TRUE, extent.Get());
  cache->put_CacheMethod(2);
  // Makes five levels, one per double. Size gets the negated value, so both signs of each number
  // are written: for -0.0 the scale is minus zero and the size plus zero.
  for (double scale : kDoubles) {
    const ComPtr<ISVCInitialCacheInfo> level = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
    level->put_Scale(scale);
    level->put_Size(-scale);
    // The number needs 37 bits. Cut to 32 bits it would become 0x34567890, so a narrower type on
    // the way would change the written text.
    level->put_NumberOfTiles(0x1234567890LL);
    MemberOf(cache.Get(), &ISVCInitialCache::get_InitialCacheInfos)->Add(level.Get());
  }
  // Set before the metadata, yet the tests expect Metadata ahead of InitCacheLevels in the
  // document: the order of elements comes from the writer, not from the order of the setters.
  manifest->put_InitCacheLevels(cache.Get());
  const ComPtr<IPropertySet> metadata = New<IPropertySet>(CLSID_PropertySet);
  metadata->SetProperty(Text(u"title").Get(), Variant::FromString(u"Parcels"));
  manifest->put_Metadata(metadata.Get());
  return manifest;
}

// Fixes the element order of an empty manifest. Absent members such as Folders, Files and Metadata
// write no element, while Databases, Resources and Configurations appear though they hold nothing.
TEST(SVCManifest, NewManifestWritesItsDefaultsAndEndsWithTheConfigurations) {
  const ComPtr<ISVCManifest> manifest = New<ISVCManifest>(CLSID_SVCManifest);
  const std::vector<std::string> complete = {"Databases",
                                             "Resources",
                                             "ID",
                                             "Name",
                                             "OnPremisePath",
                                             "StagingPath",
                                             "ServerPath",
                                             "InPackagePath",
                                             "ByReference",
                                             "Type",
                                             "State",
                                             "ServerType",
                                             "DataFolder",
                                             "StagingSettings",
                                             "KeepExistingData",
                                             "KeepExistingMapCache",
                                             "ClientHostName",
                                             "OnServerName",
                                             "Configurations"};
  EXPECT_EQ(ChildNames(WriteModelXml(manifest.Get())), complete);
  // Turning off the third argument as well must leave the child names as they are; the second one,
  // set in the last check, chooses the split form.
  EXPECT_EQ(ChildNames(WriteModelXml(manifest.Get(), false, false)), complete);
  std::vector<std::string> split = complete;
  // Works because Configurations is the last name of the list; the split form of a new manifest
  // differs by that one element.
  split.pop_back();
  EXPECT_EQ(ChildNames(WriteModelXml(manifest.Get(), true)), split);
}

TEST(SVCManifest, CompleteFormEndsWithThePresentMembersInOrderAndSplitFormLeavesThemOut) {
  const ComPtr<ISVCManifest> manifest = WholeManifest();
  std::vector<std::string> names = ChildNames(WriteModelXml(manifest.Get()));
  // Stops the test before names.end() - 4 could point ahead of the first element, which would be
  // undefined behaviour.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(
      std::vector<std::string>(names.end() - 4, names.end()),
      (std::vector<std::string>{"OnServerName", "Configurations", "Metadata", "InitCacheLevels"}));
  // When present, Folders and Files follow Databases and Resources at indexes 2 and 3, the place
  // where ID and Name stand in a new manifest.
  EXPECT_EQ(names[2], "Folders");
  EXPECT_EQ(names[3], "Files");
  names = ChildNames(WriteModelXml(manifest.Get(), true));
  EXPECT_EQ(names.back(), "OnServerName");
  // A split manifest read back keeps the new, empty configuration list and nothing else.
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(ReadModelXml(WriteModelXml(manifest.Get(), true), back), S_OK);
  // Starts at -1 so that a Count call that writes nothing cannot pass for an empty list.
  LONG count = -1;
  MemberOf(back.Get(), &ISVCManifest::get_Configurations)->Count(&count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(MemberOf(back.Get(), &ISVCManifest::get_Metadata));
  EXPECT_FALSE(MemberOf(back.Get(), &ISVCManifest::get_InitCacheLevels));
}

// Comparing the two texts finds what the reader loses. A loss that the writer makes the same way
// twice would stay hidden there, so flags, line ends and doubles are also read from the object and
// compared with the values that were set.
TEST(SVCManifest, WriteThenReadGivesTheSameDocumentTextsFlagsAndDoublesExactly) {
  const ComPtr<ISVCManifest> manifest = WholeManifest();
  const std::u16string xml = WriteModelXml(manifest.Get());
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(ReadModelXml(xml, back), S_OK);
  EXPECT_EQ(WriteModelXml(back.Get()), xml);

  VARIANT_BOOL flag = 0;
  back->get_ByReference(&flag);
  EXPECT_EQ(flag, 1);
  back->get_KeepExistingMapCache(&flag);
  EXPECT_EQ(flag, 2);
  EXPECT_EQ(TextOf(back.TryAs<ISVCServerItem>().Get(), &ISVCServerItem::get_OnPremisePath),
            u"C:\\data\\line one\r\nline two");
  const ComPtr<ISVCConfiguration> configuration = [&] {
    ComPtr<ISVCConfiguration> first;
    MemberOf(back.Get(), &ISVCManifest::get_Configurations)->Element(0, first.Put());
    return first;
  }();
  const ComPtr<ISVCConfigurationDefinition> definition =
      MemberOf(configuration.Get(), &ISVCConfiguration::get_Definition);
  EXPECT_EQ(TextOf(definition.Get(), &ISVCConfigurationDefinition::get_Description),
            u"first line\r\nsecond line\r");
  const ComPtr<ISVCInitialCacheInfos> levels =
      MemberOf(MemberOf(back.Get(), &ISVCManifest::get_InitCacheLevels).Get(),
               &ISVCInitialCache::get_InitialCacheInfos);
  for (LONG i = 0; i < static_cast<LONG>(std::size(kDoubles)); ++i) {
    SCOPED_TRACE(i);
    ComPtr<ISVCInitialCacheInfo> level;
    // Stops at a missing level, since the getters below would otherwise be called through a null
    // pointer.
    ASSERT_EQ(levels->Element(i, level.Put()), S_OK);
    double scale = 0;
    double size = 0;
    level->get_Scale(&scale);
    level->get_Size(&size);
    // Compares bits because == calls 0.0 and -0.0 equal. For the third double the scale must keep
    // its sign bit (0x8000000000000000), while the size, -(-0.0), must be all zero bits.
    EXPECT_EQ(std::bit_cast<ULONGLONG>(scale), std::bit_cast<ULONGLONG>(kDoubles[i]));
    EXPECT_EQ(std::bit_cast<ULONGLONG>(size), std::bit_cast<ULONGLONG>(-kDoubles[i]));
  }
}

TEST(SVCManifest, EncryptedPasswordsStayEncryptedInEveryForm) {
  const ComPtr<ISVCManifest> manifest = WholeManifest();
  for (bool split : {false, true}) {
    SCOPED_TRACE(split);
    const std::u16string xml = WriteModelXml(manifest.Get(), split);
    // The split form leaves out the configurations and their properties, so there the match has to
    // come from the connection strings of the database.
    EXPECT_NE(xml.find(u"ENCRYPTED_PASSWORD=00fca0bf2ca1ff5684ddb9ca"), std::u16string::npos);
    // The semicolon is needed: ENCRYPTED_PASSWORD= itself ends in PASSWORD=, so a search without
    // it would match the encrypted key and fail.
    EXPECT_EQ(xml.find(u";PASSWORD="), std::u16string::npos);
  }
}

TEST(SVCManifest, StagingPathTravelsOnlyThroughXmlAndClone) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?>\n<SVCManifest type=\"SVCManifest\">"
      u"<StagingPath>S:\\stage</StagingPath></SVCManifest>";
  ComPtr<ISVCManifest> manifest;
  ASSERT_EQ(ReadModelXml(xml, manifest), S_OK);
  Bstr out;
  // The value was read from the document, yet the getter refuses to give it, so the test has to
  // look for it in written XML.
  EXPECT_EQ(manifest.TryAs<ISVCServerItem>()->get_StagingPath(out.Put()), E_NOTIMPL);
  ComPtr<IClone> copy;
  ASSERT_EQ(manifest.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  // Writing the clone checks two steps at once: the reader kept the path, and Clone passed it on.
  EXPECT_NE(WriteModelXml(copy.Get()).find(u"<StagingPath>S:\\stage</StagingPath>"),
            std::u16string::npos);
}

TEST(SVCManifest, AListElementOfAnotherTypeLeavesTheMemberEmpty) {
  const std::u16string xml =
      u"<?xml version=\"1.0\"?>\n<SVCManifest type=\"SVCManifest\">"
      u"<Databases type=\"ArrayOfSVCFile\"/></SVCManifest>";
  ComPtr<ISVCManifest> manifest;
  ASSERT_EQ(ReadModelXml(xml, manifest), S_OK);
  // The mismatched element does not fail the read. It leaves a null list, not the empty one that a
  // new manifest has, so code that reads manifests must expect null here.
  EXPECT_FALSE(MemberOf(manifest.Get(), &ISVCManifest::get_Databases));
  // Even a null list writes its element, so Databases stays the first child.
  EXPECT_EQ(ChildNames(WriteModelXml(manifest.Get())).front(), "Databases");
}

TEST(SVCManifest, ReadingCreatesOnlyTheModelsOwnTypes) {
  // The first two documents put a foreign type inside a member of the manifest, the third puts it
  // at the root. The read must fail in both places, not skip the element.
  const char16_t* documents[] = {
      u"<?xml version=\"1.0\"?>\n<SVCManifest type=\"SVCManifest\">"
      u"<CacheSchema type=\"HttpRequester\"/></SVCManifest>",
      u"<?xml version=\"1.0\"?>\n<SVCManifest type=\"SVCManifest\">"
      u"<Metadata type=\"JsonObject\"/></SVCManifest>",
      u"<?xml version=\"1.0\"?>\n<Uploader type=\"Uploader\"/>",
  };
  for (const char16_t* document : documents) {
    SCOPED_TRACE(platform::Utf16ToUtf8(document));
    ComPtr<ISVCManifest> manifest;
    EXPECT_EQ(ReadModelXml(document, manifest), REGDB_E_CLASSNOTREG);
  }
  for (const platform::XmlTypeEntry& entry : XmlTypesFor(XmlRead::ServiceDefinition)) {
    SCOPED_TRACE(platform::Utf16ToUtf8(entry.typeName));
    const ComPtr<IXMLSerialize> object = New<IXMLSerialize>(*entry.clsid);
    ASSERT_TRUE(object);
    // Creates an object from the class id of the entry and compares the type it writes with the
    // name of the entry, so a row that pairs a name with the wrong class fails.
    EXPECT_EQ(platform::Utf8ToUtf16(TypeOf(WriteModelXml(object.Get()))), entry.typeName);
  }
}

TEST(SVCManifest, EveryCollectionWithAnXmlFormIsReadableByItsArrayName) {
  const std::vector<platform::XmlTypeEntry> types = XmlTypesFor(XmlRead::ServiceDefinition);
  for (const CollectionValues& row : CollectionTable()) {
    const std::u16string name = ArrayTypeName(row);
    SCOPED_TRACE(platform::Utf16ToUtf8(name));
    const auto found = std::find_if(types.begin(), types.end(),
                                    [&](const auto& entry) { return entry.typeName == name; });
    // The one collection of the table that must not be readable: its array name has to be missing
    // from the type list. For the others the name must lead to the same class id.
    if (*row.clsid == CLSID_MeridonPortalItemRefs) {
      EXPECT_EQ(found, types.end());
    } else {
      ASSERT_NE(found, types.end());
      EXPECT_EQ(*found->clsid, *row.clsid);
    }
  }
}

// Every text of a manifest's tree, for comparing two trees.
std::u16string Fingerprint(ISVCManifest* manifest) { return WriteModelXml(manifest); }

// Clones, compares the texts, changes the copy at many depths and compares the source with its
// first text. Any object still shared between the two trees would carry its change into the
// source. A new member of the manifest that holds an object needs its own change here, or sharing
// it goes unnoticed.
TEST(SVCManifest, CloneSharesNothingWithItsSource) {
  const ComPtr<ISVCManifest> source = WholeManifest();
  const std::u16string before = Fingerprint(source.Get());
  ComPtr<IClone> clone;
  ASSERT_EQ(source.TryAs<IClone>()->Clone(clone.Put()), S_OK);
  const ComPtr<ISVCManifest> copy = clone.TryAs<ISVCManifest>();
  EXPECT_EQ(Fingerprint(copy.Get()), before);

  // Change every level of the copy's tree, then check the source.
  ComPtr<ISVCDatabase> database;
  MemberOf(copy.Get(), &ISVCManifest::get_Databases)->Element(0, database.Put());
  ComPtr<ISVCDataset> dataset;
  MemberOf(database.Get(), &ISVCDatabase::get_Datasets)->Element(2, dataset.Put());
  dataset.TryAs<ISVCServerItem>()->put_Name(Text(u"changed").Get());
  ComPtr<ISVCReplica> replica;
  MemberOf(database.Get(), &ISVCDatabase::get_Replicas)->Element(0, replica.Put());
  MemberOf(replica.Get(), &ISVCReplica::get_DatasetIDs)->Add(Text(u"more").Get());
  ComPtr<ISVCResource> resource;
  MemberOf(copy.Get(), &ISVCManifest::get_Resources)->Element(0, resource.Put());
  MemberOf(resource.Get(), &ISVCResource::get_DatasetIDs)->Add(Text(u"more").Get());
  ComPtr<ISVCFolder> folder;
  MemberOf(copy.Get(), &ISVCManifest::get_Folders)->Element(0, folder.Put());
  folder->put_ByReference(VARIANT_FALSE);
  // If the file list were shared, the source would lose its file element here.
  MemberOf(copy.Get(), &ISVCManifest::get_Files)->RemoveAll();
  ComPtr<ISVCConfiguration> configuration;
  MemberOf(copy.Get(), &ISVCManifest::get_Configurations)->Element(0, configuration.Put());
  const ComPtr<ISVCConfigurationDefinition> definition =
      MemberOf(configuration.Get(), &ISVCConfiguration::get_Definition);
  MemberOf(definition.Get(), &ISVCConfigurationDefinition::get_ConfigurationProperties)
      ->SetProperty(Text(u"extra").Get(), Variant::FromString(u"x"));
  ComPtr<ISVCExtension> extension;
  MemberOf(definition.Get(), &ISVCConfigurationDefinition::get_Extensions)
      ->Element(0, extension.Put());
  // WholeManifest sets no Info on the extension; the set used here is one that the extension
  // already has.
  MemberOf(extension.Get(), &ISVCExtension::get_Info)
      ->SetProperty(Text(u"extra").Get(), Variant::FromString(u"x"));
  const ComPtr<ISVCInitialCache> cache = MemberOf(copy.Get(), &ISVCManifest::get_InitCacheLevels);
  VARIANT_BOOL full = 0;
  ComPtr<IExtent> extent;
  cache->get_Extent(&full, extent.Put());
  extent->put_XMin(99);
  ComPtr<ISVCInitialCacheInfo> level;
  MemberOf(cache.Get(), &ISVCInitialCache::get_InitialCacheInfos)->Element(0, level.Put());
  level->put_LevelID(42);
  MemberOf(copy.Get(), &ISVCManifest::get_Metadata)
      ->SetProperty(Text(u"extra").Get(), Variant::FromString(u"x"));
  MemberOf(copy.Get(), &ISVCManifest::get_StagingSettings)
      ->SetProperty(Text(u"extra").Get(), Variant::FromString(u"x"));

  // Shows that the changes reached the copy. Without it the next check would also pass if the
  // getters had handed out detached objects.
  EXPECT_NE(Fingerprint(copy.Get()), before);
  EXPECT_EQ(Fingerprint(source.Get()), before);
}

// A file element whose class answers ISVCFile but cannot be copied.
class UncopyableFile final : public ComObject<UncopyableFile, ISVCFile> {
 public:
  UncopyableFile() : ComObject(nullptr) {}
  // The class answers ISVCFile and offers neither IClone nor an XML form, so it fits into a file
  // list but gives Clone nothing to copy it with.
  HRESULT get_ByReference(VARIANT_BOOL* outValue) override {
    *outValue = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT put_ByReference(VARIANT_BOOL) override { return S_OK; }

 private:
  // Private, so the object cannot live on the stack or be deleted from outside; it is made through
  // MakeObject and ends with its last reference.
  ~UncopyableFile() override = default;
};

TEST(SVCManifest, CloneFailsWithoutAnyCopyWhenAnElementCannotBeCopied) {
  const ComPtr<ISVCManifest> source = WholeManifest();
  MemberOf(source.Get(), &ISVCManifest::get_Files)->Add(MakeObject<UncopyableFile>().Get());
  // A non-null start value, the address of the variable itself, proves that Clone writes null on
  // failure. It points to no object and must not be called or released.
  IClone* copy = reinterpret_cast<IClone*>(&copy);
  EXPECT_EQ(source.TryAs<IClone>()->Clone(&copy), E_FAIL);
  EXPECT_EQ(copy, nullptr);
}

TEST(SVCManifest, AWrittenManifestIsWellFormedForXmllint) {
  const std::u16string xml = WriteModelXml(WholeManifest().Get());
  // The name joins the seed of the test run and the address of a local variable, to keep runs that
  // share the temporary folder apart.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("ltv-manifest-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
       std::to_string(reinterpret_cast<std::uintptr_t>(&xml)) + ".xml");
  {
    // The inner block closes the stream, so the bytes are in the file before xmllint opens it.
    std::ofstream out(file, std::ios::binary);
    out << platform::Utf16ToUtf8(xml);
  }
  const std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  // Removed before the status is checked, so a failing check leaves no file behind. A missing
  // xmllint also gives a nonzero status, which is why the message names its package.
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << "xmllint (package libxml2-utils) refused the manifest";
}

}  // namespace
}  // namespace ltv::test
