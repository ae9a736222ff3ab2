// ServiceDefinitionIO: drafts, their name rule, their atomic replacement and the capability
// adjustment before they are saved.
#include <sys/resource.h>

#include <csignal>

#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "LTVClient/servicedef/ISVCReplicas.h"
#include "platform/com/IClone.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IReplicaDescription.h"
#include "platform/data/JsonTestSupport.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"

namespace ltv::test {
namespace {

using DraftsTest = ServiceDefinitionIOTest;

// Limits the size of the files this process writes (the superuser too) while it lives; a write
// beyond fails instead of ending the process.
class FileSizeLimit {
 public:
  // Keeps the earlier limit and signal handler for the destructor. The signal is ignored before
  // the limit drops; the other way round, a write in between could end the process.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    // Lowers the soft limit alone. The hard limit stays, so the destructor may raise the soft one
    // again without special rights.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Undoes the steps in reverse: the limit goes up first, so SIGXFSZ stays ignored for as long as
  // writes can still hit the low limit.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_handler);
  }
  // A copy would restore the limit and the handler at its own end, while the first object still
  // counts on them.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_previous{};
  void (*m_handler)(int);
};

// The ending is replaced whatever it was, added when missing and written in lower case:
// roads.SDDRAFT becomes roads.sddraft.
TEST_F(DraftsTest, TheDraftAlwaysEndsInSddraftBesideItsTarget) {
  const std::pair<const char*, const char*> cases[] = {{"roads.xml", "roads.sddraft"},
                                                       {"roads.SDDRAFT", "roads.sddraft"},
                                                       {"roads", "roads.sddraft"},
                                                       {"roads.sddraft", "roads.sddraft"}};
  for (const auto& [given, written] : cases) {
    SCOPED_TRACE(given);
    // Every case expects the same file name, so a draft left from the case before could make the
    // next one pass.
    fs::remove_all(Folder());
    fs::create_directory(Folder());
    ASSERT_EQ(m_io->SaveDraft(ServiceManifest(u"GPServer").Get(), PathText(Folder() / given).Get(),
                              nullptr),
              S_OK);
    // Compares the whole folder, so a second file under the given name would fail the case too.
    EXPECT_EQ(FolderTree(Folder()), std::vector<std::string>{written});
  }
  EXPECT_TRUE(LibraryTemporaries().empty());
}

// Sets members that the folder writer keeps out of manifest.xml, such as the cache schema and the
// item information, and expects them back from the single draft file.
TEST_F(DraftsTest, ADraftHoldsTheCompleteManifest) {
  const auto manifest = ServiceManifest(u"FeatureServer", u"Query,Create");
  manifest->put_CacheSchema(NewSet({{u"TileRows", Str(u"256")}}).Get());
  const auto itemInfo = New<IItemInfo>(CLSID_ItemInfo);
  itemInfo->put_Title(Bstr(u"Roads").Get());
  manifest->put_ItemInfo(itemInfo.Get());
  manifest->put_Metadata(NewSet({{u"abstract", Str(u"all roads")}}).Get());
  const auto initialCache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  initialCache->put_CacheMethod(1);
  manifest->put_InitCacheLevels(initialCache.Get());
  const fs::path draft = Folder() / "roads.sddraft";
  ASSERT_EQ(m_io->SaveDraft(manifest.Get(), PathText(draft).Get(), nullptr), S_OK);

  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadDraft(PathText(draft).Get(), back.Put()), S_OK);
  ComPtr<IPropertySet> info;
  DefinitionOf(back.Get())->get_Info(info.Put());
  // Saving adds to the list and keeps its order: "Query,Create" becomes
  // "Query,Create,Uploads,Editing".
  EXPECT_EQ(CapabilitiesOf(info.Get()), u"Query,Create,Uploads,Editing");
  ComPtr<IUnknown> cacheSchema;
  // The getter hands out a plain IUnknown, so the type that was read has to be asked for through
  // TryAs.
  back->get_CacheSchema(cacheSchema.Put());
  EXPECT_TRUE(cacheSchema.TryAs<IPropertySet>());
  ComPtr<IItemInfo> backInfo;
  back->get_ItemInfo(backInfo.Put());
  ASSERT_TRUE(backInfo);
  EXPECT_EQ(TextOf(backInfo.Get(), &IItemInfo::get_Title), u"Roads");
  ComPtr<IPropertySet> metadata;
  back->get_Metadata(metadata.Put());
  ASSERT_TRUE(metadata);
  EXPECT_EQ(TextOf(metadata.Get(), u"abstract"), u"all roads");
  ComPtr<ISVCInitialCache> backCache;
  back->get_InitCacheLevels(backCache.Put());
  ASSERT_TRUE(backCache);
  LONG method = 0;
  backCache->get_CacheMethod(&method);
  EXPECT_EQ(method, 1);
}

TEST_F(DraftsTest, AReplicaKeepsItsDescriptionThroughADraft) {
  const auto manifest = ServiceManifest(u"GeoDataServer", u"Query,Replication");
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  const auto database = New<ISVCDatabase>(CLSID_SVCDatabase);
  ComPtr<ISVCReplicas> replicas;
  database->get_Replicas(replicas.Put());
  // Covers a database that comes without a replica list. The list is fetched again after it is
  // set, so the replica is added to what the database itself answers.
  if (!replicas) {
    database->put_Replicas(New<ISVCReplicas>(CLSID_SVCReplicas).Get());
    database->get_Replicas(replicas.Put());
  }
  const auto replica = New<ISVCReplica>(CLSID_SVCReplica);
  replica->put_Name(Bstr(u"field crews").Get());
  const auto description = New<IReplicaDescription>(CLSID_ReplicaDescription);
  ASSERT_TRUE(description);
  replica->put_Definition(description.Get());
  replicas->Add(replica.Get());
  databases->Add(database.Get());
  const fs::path draft = Folder() / "replicas.sddraft";
  ASSERT_EQ(m_io->SaveDraft(manifest.Get(), PathText(draft).Get(), nullptr), S_OK);
  EXPECT_NE(ReadFileText(draft).find("type=\"ReplicaDescription\""), std::string::npos);

  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadDraft(PathText(draft).Get(), back.Put()), S_OK);
  ComPtr<ISVCDatabases> backDatabases;
  back->get_Databases(backDatabases.Put());
  ComPtr<ISVCDatabase> backDatabase;
  backDatabases->Element(0, backDatabase.Put());
  ComPtr<ISVCReplicas> backReplicas;
  backDatabase->get_Replicas(backReplicas.Put());
  ComPtr<ISVCReplica> backReplica;
  backReplicas->Element(0, backReplica.Put());
  ASSERT_TRUE(backReplica);
  ComPtr<IReplicaDescription> backDescription;
  backReplica->get_Definition(backDescription.Put());
  EXPECT_TRUE(backDescription);
  // The description copies with its replica.
  ComPtr<IClone> copy;
  ASSERT_EQ(backReplica.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IReplicaDescription> copied;
  copy.TryAs<ISVCReplica>()->get_Definition(copied.Put());
  EXPECT_TRUE(copied);
  // A copy that pointed to the same description would still pass the check above, so the addresses
  // are compared too.
  EXPECT_NE(copied.Get(), backDescription.Get());
}

TEST_F(DraftsTest, AFailedWriteLeavesTheEarlierDraftAndNothingElse) {
  const fs::path draft = Folder() / "roads.sddraft";
  ASSERT_EQ(m_io->SaveDraft(ServiceManifest(u"FeatureServer", u"Query").Get(),
                            PathText(draft).Get(), nullptr),
            S_OK);
  const std::string earlier = ReadFileText(draft);
  {
    // Files may not grow past a few bytes now, so the new draft cannot be written whole.
    const FileSizeLimit limit(64);
    // Accepts any failure code; what counts is the state of the folder afterwards. The limit ends
    // with this block, before the files are read and the next draft is saved.
    EXPECT_TRUE(FAILED(
        m_io->SaveDraft(ServiceManifest(u"GPServer").Get(), PathText(draft).Get(), nullptr)));
  }
  EXPECT_EQ(ReadFileText(draft), earlier);
  // No half-written draft may stay beside the earlier one, and the next check asks the same of the
  // library's temporary files.
  EXPECT_EQ(FolderTree(Folder()), std::vector<std::string>{"roads.sddraft"});
  EXPECT_TRUE(LibraryTemporaries().empty());

  // Saved over the earlier one, the new draft replaces it.
  ASSERT_EQ(m_io->SaveDraft(ServiceManifest(u"GPServer").Get(), PathText(draft).Get(), nullptr),
            S_OK);
  EXPECT_NE(ReadFileText(draft), earlier);
}

// For a map service the list to adjust belongs to the FeatureServer extension. "Query,Delete"
// there becomes "Query,Delete,Uploads,Editing", while the service's own "Map,Query" stays.
TEST_F(DraftsTest, AMapServiceAdjustsItsFeatureAccessExtension) {
  const auto manifest = ServiceManifest(u"MapServer", u"Map,Query");
  const auto extension = New<ISVCExtension>(CLSID_SVCExtension);
  extension->put_TypeName(Bstr(u"FeatureServer").Get());
  extension->put_Info(NewSet({{u"WebCapabilities", Str(u"Query,Delete")}}).Get());
  ComPtr<ISVCExtensions> extensions;
  DefinitionOf(manifest.Get())->get_Extensions(extensions.Put());
  extensions->Add(extension.Get());
  ASSERT_EQ(m_io->SaveDraft(manifest.Get(), PathText(Folder() / "map").Get(), nullptr), S_OK);
  ComPtr<IPropertySet> info;
  // Read from the object that was passed in, not from the file: SaveDraft changes the caller's
  // manifest.
  extension->get_Info(info.Put());
  EXPECT_EQ(CapabilitiesOf(info.Get()), u"Query,Delete,Uploads,Editing");
  DefinitionOf(manifest.Get())->get_Info(info.Put());
  EXPECT_EQ(CapabilitiesOf(info.Get()), u"Map,Query");
}

// Manifests whose capabilities cannot be adjusted: nothing is written.
TEST_F(DraftsTest, AServiceWhoseCapabilitiesCannotBeFoundSavesNothing) {
  const ComPtr<ISVCManifest> manifests[] = {
      ServiceManifest(u"MapServer", u"Map"),  // no feature-access extension
      ServiceManifest(u"FeatureServer"),      // no list
      New<ISVCManifest>(CLSID_SVCManifest),   // no configuration
  };
  for (const auto& manifest : manifests) {
    // The adjustment comes before the write, so a failure must leave the folder empty, as the last
    // check confirms after all four calls.
    EXPECT_EQ(m_io->SaveDraft(manifest.Get(), PathText(Folder() / "x").Get(), nullptr), E_FAIL);
    EXPECT_EQ(TakeErrorDescription(), u"Unable to adjust the web capabilities of the service.");
  }
  // A null manifest is told apart from one that cannot be adjusted: E_INVALIDARG instead of
  // E_FAIL.
  EXPECT_EQ(m_io->SaveDraft(nullptr, PathText(Folder() / "x").Get(), nullptr), E_INVALIDARG);
  EXPECT_TRUE(FolderTree(Folder()).empty());
}

TEST_F(DraftsTest, ATilePackageServiceWithoutAListIsSavedUnchanged) {
  const auto manifest = ServiceManifest(u"FeatureServer");
  ComPtr<ISVCResources> resources;
  manifest->get_Resources(resources.Put());
  const auto resource = New<ISVCResource>(CLSID_SVCResource);
  // The resource makes the difference to the test above, where a FeatureServer without a list
  // fails. The ending is in capitals, so it must be recognised in any letter case.
  resource.TryAs<ISVCServerItem>()->put_OnPremisePath(Bstr(u"/data/Roads.TPKX").Get());
  resources->Add(resource.Get());
  EXPECT_EQ(m_io->SaveDraft(manifest.Get(), PathText(Folder() / "tiles").Get(), nullptr), S_OK);
  EXPECT_EQ(FolderTree(Folder()), std::vector<std::string>{"tiles.sddraft"});
}

TEST_F(DraftsTest, ReadingSomethingElseFails) {
  ComPtr<ISVCManifest> back;
  // The file is missing too, so E_POINTER shows that the out pointer is checked before the file is
  // opened.
  EXPECT_EQ(m_io->ReadDraft(PathText(Folder() / "x.sddraft").Get(), nullptr), E_POINTER);
  EXPECT_TRUE(FAILED(m_io->ReadDraft(PathText(Folder() / "none.sddraft").Get(), back.Put())));
  // A readable document of the model whose root is a property set: parsing works, and the failure
  // comes from the type of the object.
  WriteFileText(Folder() / "set.sddraft",
                platform::Utf16ToUtf8(WriteModelXml(NewSet({{u"a", Str(u"b")}}).Get())));
  EXPECT_EQ(m_io->ReadDraft(PathText(Folder() / "set.sddraft").Get(), back.Put()), E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"The draft does not hold a manifest.");
  EXPECT_FALSE(back);
  // SaveDraft does not create the missing folder "none"; the write fails with its own text.
  EXPECT_EQ(m_io->SaveDraft(ServiceManifest(u"GPServer").Get(),
                            PathText(Folder() / "none/x.sddraft").Get(), nullptr),
            E_FAIL);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to write the draft file.");
}

}  // namespace
}  // namespace ltv::test
