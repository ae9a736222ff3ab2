// ServiceDefinitionIO: the folder writer and reader, "manifest.json", and their error texts.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/JsonTestSupport.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"
#include "support/LargeDocuments.h"
#include "support/PeakMemory.h"

namespace ltv::test {
namespace {

// A whole definition: configuration, cache schema, item information with a thumbnail, metadata
// and two initial cache levels.
ComPtr<ISVCManifest> WholeManifest(const fs::path& scratch) {
  // Fills the members that the folder writer puts into files of their own, plus metadata, which
  // goes into none. The scratch folder must not be the output folder, or thumb.png would show up
  // in the folder listing.
  const auto manifest = ServiceManifest(u"MapServer");
  // The isCached property is what makes this a cached service: the test of unreadable cache
  // settings replaces the set with an empty one to get the uncached case.
  DefinitionOf(manifest.Get())
      ->put_ConfigurationProperties(NewSet({{u"isCached", Str(u"true")}}).Get());
  manifest->put_CacheSchema(NewSet({{u"TileRows", Str(u"256")}}).Get());
  const auto itemInfo = New<IItemInfo>(CLSID_ItemInfo);
  itemInfo->put_Title(Bstr(u"Roads of the county").Get());
  // The escape ends before the P, which is no hex digit, so the first byte is 0x89. The content is
  // no whole image; the tests just need a file that can be loaded and written again.
  WriteFileText(scratch / "thumb.png", "\x89PNG-bytes");
  itemInfo.TryAs<IItemInfoIO>()->LoadThumbnail(PathText(scratch / "thumb.png").Get());
  manifest->put_ItemInfo(itemInfo.Get());
  manifest->put_Metadata(NewSet({{u"abstract", Str(u"roads")}}).Get());
  const auto initialCache = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  const auto levels = New<ISVCInitialCacheInfos>(CLSID_SVCInitialCacheInfos);
  // Gives level 3 the scale 3000 and level 4 the scale 4000; the read-back test counts the two
  // levels.
  for (LONG level : {3, 4}) {
    const auto info = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
    info->put_LevelID(level);
    info->put_Scale(1000.0 * level);
    levels->Add(info.Get());
  }
  initialCache->put_InitialCacheInfos(levels.Get());
  manifest->put_InitCacheLevels(initialCache.Get());
  return manifest;
}

TEST_F(ServiceDefinitionIOTest, AWholeDefinitionWrittenAsAFolderReadsBack) {
  const auto manifest = WholeManifest(Root());
  ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
  // The listing holds folders as well as files and is compared whole, so an extra or missing
  // output fails. No metadata.xml appears, although the manifest has metadata.
  EXPECT_EQ(FolderTree(Folder()),
            (std::vector<std::string>{"initialcachesettings.json", "manifest.xml", "quorinfo",
                                      "quorinfo/iteminfo.xml", "quorinfo/thumbnail",
                                      "quorinfo/thumbnail/thumbnail.png",
                                      "serviceconfiguration.json", "tilingservice.xml"}));
  // The manifest file is the split one.
  const std::string xml = ReadFileText(Folder() / "manifest.xml");
  // The names have no closing bracket, so an element with attributes, such as a type, would be
  // found as well.
  for (const char* element :
       {"<Configurations", "<CacheSchema", "<ItemInfo", "<Metadata", "<InitCacheLevels"}) {
    EXPECT_EQ(xml.find(element), std::string::npos) << element;
  }

  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), S_OK);
  ComPtr<ISVCConfigurations> configurations;
  back->get_Configurations(configurations.Put());
  LONG count = 0;
  configurations->Count(&count);
  // Stops here if the list is empty, because Element(0) would leave the configuration null for the
  // checks below.
  ASSERT_EQ(count, 1);
  ComPtr<ISVCConfiguration> configuration;
  configurations->Element(0, configuration.Put());
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_Name), u"roads");
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_TypeName), u"MapServer");
  ComPtr<IUnknown> cacheSchema;
  back->get_CacheSchema(cacheSchema.Put());
  ASSERT_TRUE(cacheSchema.TryAs<IPropertySet>());
  EXPECT_EQ(TextOf(cacheSchema.TryAs<IPropertySet>().Get(), u"TileRows"), u"256");
  ComPtr<IItemInfo> itemInfo;
  back->get_ItemInfo(itemInfo.Put());
  ASSERT_TRUE(itemInfo);
  EXPECT_EQ(TextOf(itemInfo.Get(), &IItemInfo::get_Title), u"Roads of the county");
  VARIANT_BOOL hasThumbnail = VARIANT_FALSE;
  itemInfo->get_HasThumbnail(&hasThumbnail);
  EXPECT_EQ(hasThumbnail, VARIANT_TRUE);
  ComPtr<ISVCInitialCache> initialCache;
  back->get_InitCacheLevels(initialCache.Put());
  ASSERT_TRUE(initialCache);
  ComPtr<ISVCInitialCacheInfos> levels;
  initialCache->get_InitialCacheInfos(levels.Put());
  // The variable still holds 1 from the configurations, so 2 can come only from this call.
  levels->Count(&count);
  EXPECT_EQ(count, 2);
  ComPtr<IPropertySet> metadata;
  back->get_Metadata(metadata.Put());
  EXPECT_FALSE(metadata) << "the metadata goes into no file of the folder";
}

TEST_F(ServiceDefinitionIOTest, AManifestWithOneConfigurationWritesTwoFilesAndReplacesEarlierOnes) {
  // The three files meet different fates, as the listing below shows: the tiling and metadata
  // files are deleted although nothing new is written for them, while the cache settings stay.
  for (const char* earlier : {"tilingservice.xml", "metadata.xml", "initialcachesettings.json"}) {
    WriteFileText(Folder() / earlier, "earlier");
  }
  fs::create_directories(Folder() / "quorinfo");
  WriteFileText(Folder() / "quorinfo/iteminfo.xml", "earlier");
  const auto manifest = ServiceManifest(u"MapServer");
  // Initial cache levels without a cache schema write no settings file.
  manifest->put_InitCacheLevels(New<ISVCInitialCache>(CLSID_SVCInitialCache).Get());
  ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
  // A plain manifest writes just manifest.xml and serviceconfiguration.json. The settings file and
  // quorinfo/iteminfo.xml are the earlier ones, so a folder that is used again can hold files of a
  // former service.
  EXPECT_EQ(FolderTree(Folder()),
            (std::vector<std::string>{"initialcachesettings.json", "manifest.xml", "quorinfo",
                                      "quorinfo/iteminfo.xml", "serviceconfiguration.json"}));
  EXPECT_EQ(ReadFileText(Folder() / "initialcachesettings.json"), "earlier");
  EXPECT_EQ(ReadFileText(Folder() / "quorinfo/iteminfo.xml"), "earlier");
}

TEST_F(ServiceDefinitionIOTest, TheWrittenJsonFilesCarryNoClearPassword) {
  const auto manifest = ServiceManifest(u"MapServer");
  // Covers three spellings: PASSWORD in capitals, pwd in lower case with spaces around the equals
  // sign, and an encrypted password that has to stay.
  DefinitionOf(manifest.Get())
      ->put_ConfigurationProperties(
          NewSet({{u"connectionString", Str(u"SERVER=db;USER=gis;PASSWORD=hunter2;DATABASE=x")},
                  {u"second", Str(u"server=db; pwd = hunter3")},
                  {u"encrypted", Str(u"SERVER=db;ENCRYPTED_PASSWORD=00ab")}})
              .Get());
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  // The configuration properties end up in serviceconfiguration.json and the database in
  // manifest.json, so both writers need a clear password of their own to remove.
  const auto database = New<ISVCDatabase>(CLSID_SVCDatabase);
  database->put_OnServerConnectionString(Bstr(u"SERVER=db;PWD=hunter4;INSTANCE=sde").Get());
  database->put_OnPremiseConnectionString(Bstr(u"SERVER=db;ENCRYPTED_PASSWORD=00cd").Get());
  databases->Add(database.Get());
  ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
  ASSERT_EQ(m_io->WriteManifestJson(manifest.Get(), PathText(Folder()).Get()), S_OK);
  for (const char* file : {"serviceconfiguration.json", "manifest.json"}) {
    SCOPED_TRACE(file);
    const std::string text = ReadFileText(Folder() / file);
    // The clear passwords share one stem, so a single search finds whichever of them remains.
    EXPECT_EQ(text.find("hunter"), std::string::npos) << text;
    // First and last match are the same, so at most one encrypted entry is there and no clear
    // password was turned into a second one. Both searches would also agree on no match; the two
    // checks after the loop rule that out.
    EXPECT_EQ(text.find("ENCRYPTED_PASSWORD=00"), text.rfind("ENCRYPTED_PASSWORD=00"));
    // The rest of the connection string must survive the removal of the password.
    EXPECT_NE(text.find("SERVER=db"), std::string::npos);
  }
  EXPECT_NE(ReadFileText(Folder() / "serviceconfiguration.json").find("ENCRYPTED_PASSWORD=00ab"),
            std::string::npos);
  EXPECT_NE(ReadFileText(Folder() / "manifest.json").find("ENCRYPTED_PASSWORD=00cd"),
            std::string::npos);
}

TEST_F(ServiceDefinitionIOTest, TheFolderReaderIgnoresLetterCaseAndRefusesLinks) {
  ASSERT_EQ(m_io->WriteFolder(WholeManifest(Root()).Get(), PathText(Folder()).Get()), S_OK);
  fs::rename(Folder() / "manifest.xml", Folder() / "MANIFEST.XML");
  fs::rename(Folder() / "quorinfo", Folder() / "QuorInfo");
  // The path uses the new name of the folder, so this step has to follow the rename above.
  fs::rename(Folder() / "QuorInfo/iteminfo.xml", Folder() / "QuorInfo/itemInfo.xml");
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), S_OK);
  ComPtr<IItemInfo> itemInfo;
  back->get_ItemInfo(itemInfo.Put());
  EXPECT_TRUE(itemInfo);

  // A folder from elsewhere may hold a link to a file of this machine: it is not followed.
  WriteFileText(Root() / "outside.json", ReadFileText(Folder() / "serviceconfiguration.json"));
  // The real file must go first, because create_symlink fails on an existing name. The link leads
  // to a good copy, so the refusal is due to the link and not to the content.
  fs::remove(Folder() / "serviceconfiguration.json");
  fs::create_symlink(Root() / "outside.json", Folder() / "serviceconfiguration.json");
  // Emptied so that the null check at the end shows that the failed read delivered no manifest.
  back.Reset();
  EXPECT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), E_ACCESSDENIED);
  EXPECT_EQ(TakeErrorDescription(),
            u"The service definition folder holds a link, which is not read.");
  EXPECT_FALSE(back);
}

TEST_F(ServiceDefinitionIOTest, AnUnreadableCacheSettingsFileFailsOnlyACachedService) {
  for (const bool cached : {true, false}) {
    SCOPED_TRACE(cached);
    const auto manifest = WholeManifest(Root());
    // An empty property set has no isCached, which makes the service uncached while the cache
    // schema and the levels stay.
    if (!cached) DefinitionOf(manifest.Get())->put_ConfigurationProperties(NewSet().Get());
    ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
    // Replaces the good settings with ones that the reader refuses. In the second pass WriteFolder
    // has already written them anew, so both passes start from a good folder.
    WriteFileText(Folder() / "initialcachesettings.json", "{\"buildCache\":\"manual\"}");
    ComPtr<ISVCManifest> back;
    const HRESULT hr = m_io->ReadFolder(PathText(Folder()).Get(), back.Put());
    if (cached) {
      EXPECT_EQ(hr, E_FAIL);
      // For a cached service the failed read is the whole expectation; the checks below need a
      // manifest.
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ComPtr<ISVCInitialCache> initialCache;
    back->get_InitCacheLevels(initialCache.Put());
    ASSERT_TRUE(initialCache);
    // Starts at -1, so the 0 must have been written by the getter.
    LONG method = -1;
    initialCache->get_CacheMethod(&method);
    EXPECT_EQ(method, 0) << "an empty settings object stands in";
  }
}

// One failing call: what it is given and the result and text it must give.
struct FailingCall {
  // Becomes part of the test name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  // Gets the object under test and the fixture's folder, does its own preparation and returns the
  // result of the call that should fail.
  std::function<HRESULT(IServiceDefinitionIO*, const fs::path&)> call;
  HRESULT expected;
  const char16_t* text;  // NULL: no error object of the object's own
};

class ServiceDefinitionIOErrors : public ServiceDefinitionIOTest,
                                  public ::testing::WithParamInterface<FailingCall> {};

TEST_P(ServiceDefinitionIOErrors, GiveTheirCodeAndText) {
  // The error object belongs to the thread, so one left by an earlier call could be taken for the
  // text of this one.
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(GetParam().call(m_io.Get(), Folder()), GetParam().expected);
  // A case without a text expects an empty description, so it fails if the object does report one.
  EXPECT_EQ(TakeErrorDescription(), GetParam().text ? GetParam().text : u"");
}

HRESULT WriteInto(IServiceDefinitionIO* io, ISVCManifest* manifest, const fs::path& folder) {
  return io->WriteFolder(manifest, PathText(folder).Get());
}

// Drops the manifest, since the callers need just the result code and the error object.
HRESULT ReadFrom(IServiceDefinitionIO* io, const fs::path& folder) {
  ComPtr<ISVCManifest> manifest;
  return io->ReadFolder(PathText(folder).Get(), manifest.Put());
}

// Writes a good folder, then lets `spoil` change it before it is read.
HRESULT ReadSpoiled(IServiceDefinitionIO* io, const fs::path& folder,
                    const std::function<void(const fs::path&)>& spoil) {
  // No case of the table expects E_UNEXPECTED, so a folder that could not be prepared shows up as
  // a wrong code and not as a pass.
  if (FAILED(WriteInto(io, ServiceManifest(u"MapServer").Get(), folder))) return E_UNEXPECTED;
  spoil(folder);
  // Clears what the good write or the spoiling step may have left, so the text that is checked
  // comes from the read.
  SetErrorInfo(0, nullptr);
  return ReadFrom(io, folder);
}

const FailingCall kFailingCalls[] = {
    {"WriteFolderNullManifest",
     [](IServiceDefinitionIO* io, const fs::path& f) { return WriteInto(io, nullptr, f); },
     E_POINTER, nullptr},
    {"WriteFolderMissingFolder",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return WriteInto(io, ServiceManifest(u"MapServer").Get(), f / "none");
     },
     E_INVALIDARG, u"Invalid output folder."},
    {"WriteFolderIntoAFile",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       // The path exists but is a file, and must get the same answer as a missing folder.
       WriteFileText(f / "file", "x");
       return WriteInto(io, ServiceManifest(u"MapServer").Get(), f / "file");
     },
     E_INVALIDARG, u"Invalid output folder."},
    {"WriteFolderNoConfigurationList",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       const auto manifest = ServiceManifest(u"MapServer");
       // A null list and an empty list are told apart: here the text says that no configurations
       // are set, while an empty list is reported as an invalid number.
       manifest->put_Configurations(nullptr);
       return WriteInto(io, manifest.Get(), f);
     },
     E_INVALIDARG, u"No configurations set in the manifest."},
    {"WriteFolderTwoConfigurations",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       const auto manifest = ServiceManifest(u"MapServer");
       ComPtr<ISVCConfigurations> configurations;
       manifest->get_Configurations(configurations.Put());
       // ServiceManifest already brings one configuration, so this makes two; exactly one is
       // accepted.
       configurations->Add(New<ISVCConfiguration>(CLSID_SVCConfiguration).Get());
       const HRESULT hr = WriteInto(io, manifest.Get(), f);
       // The manifest file is written before the configurations are checked.
       return fs::exists(f / "manifest.xml") ? hr : E_UNEXPECTED;
     },
     E_INVALIDARG, u"Invalid number of service configurations in manifest."},
    {"WriteFolderNoConfiguration",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       const auto manifest = ServiceManifest(u"MapServer");
       manifest->put_Configurations(New<ISVCConfigurations>(CLSID_SVCConfigurations).Get());
       return WriteInto(io, manifest.Get(), f);
     },
     E_INVALIDARG, u"Invalid number of service configurations in manifest."},
    {"ReadFolderNullOut",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       // The folder holds no manifest either, so E_POINTER shows that the out pointer is checked
       // before the folder is searched.
       return io->ReadFolder(PathText(f).Get(), nullptr);
     },
     E_POINTER, nullptr},
    {"ReadFolderMissingFolder",
     [](IServiceDefinitionIO* io, const fs::path& f) { return ReadFrom(io, f / "none"); },
     E_INVALIDARG, u"Invalid input folder."},
    {"ReadFolderNoManifest",
     [](IServiceDefinitionIO* io, const fs::path& f) { return ReadFrom(io, f); }, E_FAIL,
     u"Unable to find manifest.xml in input folder."},
    {"ReadFolderNotAManifest",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return ReadSpoiled(io, f, [&](const fs::path& folder) {
         const auto set = NewSet({{u"a", Str(u"b")}});
         // A well-formed document whose root is a property set, so the failure is about the type
         // and not about the XML.
         WriteFileText(folder / "manifest.xml", platform::Utf16ToUtf8(WriteModelXml(set.Get())));
       });
     },
     E_INVALIDARG, u"Unable to deserialize manifest."},
    {"ReadFolderManifestWhoseTreeIsTooLarge",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return ReadSpoiled(io, f, [](const fs::path& folder) {
         // 64 << 20 is 67,108,864. The document built for that number must have an element tree
         // above the 256 MiB that the error text names, and the read must refuse it instead of
         // using the memory.
         WriteFileText(folder / "manifest.xml", ManyEmptyElements(std::size_t{64} << 20));
       });
     },
     E_OUTOFMEMORY,
     u"The XML document is too large to read: its element tree would take more than 256 MiB of "
     u"memory."},
    {"ReadFolderNoServiceConfiguration",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return ReadSpoiled(
           io, f, [](const fs::path& folder) { fs::remove(folder / "serviceconfiguration.json"); });
     },
     E_FAIL, u"Unable to find service configuration file in input folder."},
    {"ReadFolderServiceConfigurationWithoutService",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return ReadSpoiled(io, f, [](const fs::path& folder) {
         // Valid JSON without a "service" member. A missing "folderName" is accepted, as a test
         // below shows, but a missing service is not.
         WriteFileText(folder / "serviceconfiguration.json", "{\"folderName\":\"a\"}");
       });
     },
     E_INVALIDARG,
     u"ERROR: invalid service definition. Unable to deserialize service configuration."},
    {"WriteManifestJsonNullManifest",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       return io->WriteManifestJson(nullptr, PathText(f).Get());
     },
     E_POINTER, nullptr},
    {"WriteManifestJsonIntoAFile",
     [](IServiceDefinitionIO* io, const fs::path& f) {
       WriteFileText(f / "file", "x");
       // An empty manifest will do, since the writer accepts one when the folder is good; the path
       // is the single thing wrong.
       const auto manifest = New<ISVCManifest>(CLSID_SVCManifest);
       return io->WriteManifestJson(manifest.Get(), PathText(f / "file").Get());
     },
     E_INVALIDARG, u"Invalid output folder."},
    {"CreateManifest",
     [](IServiceDefinitionIO* io, const fs::path&) {
       ComPtr<ISVCManifest> manifest;
       // Leaves out every text and passes -1 for both numbers, so none of the requirements that
       // the error text lists is met.
       return io->CreateManifest(nullptr, nullptr, nullptr, nullptr, nullptr, -1, -1, nullptr,
                                 VARIANT_FALSE, 1, manifest.Put());
     },
     E_INVALIDARG,
     u"A manifest needs a document path, an on-premise path and a service name, and a "
     u"connection name, a server kind or a service type."},
    {"CreateManifestWithoutOutPointer",
     [](IServiceDefinitionIO* io, const fs::path&) {
       // The texts that a manifest needs are given, so the null out pointer is what fails. Unlike
       // the other E_POINTER cases, this one sets an error text.
       return io->CreateManifest(Bstr(u"a.mxd").Get(), Bstr(u"a.mxd").Get(), Bstr(u"A").Get(),
                                 nullptr, nullptr, 0, 6, nullptr, VARIANT_FALSE, 1, nullptr);
     },
     E_POINTER, u"No place for the new manifest was given."},
};

INSTANTIATE_TEST_SUITE_P(Calls, ServiceDefinitionIOErrors, ::testing::ValuesIn(kFailingCalls),
                         [](const auto& info) { return std::string(info.param.name); });

// Sets or clears the file system's immutable flag of `path`; false when that cannot be done.
bool SetImmutable(const fs::path& path, bool immutable) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  // Changes one bit in the flags that were just read, so the other attributes of the file stay as
  // they are. If reading them failed there is nothing valid to write back, and the second call is
  // skipped.
  if (done) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  // False covers a file that cannot be opened, a file system without such flags and a caller
  // without the right to change them.
  return done;
}

// Keeps `path` from being deleted while it lives: for an ordinary user by closing its folder,
// for the superuser (whom modes do not bind) by marking the file immutable.
class Undeletable {
 public:
  // Deleting a file needs write permission on its folder, not on the file. Mode 0500 takes that
  // away from an ordinary user, while the superuser passes mode checks and needs the immutable
  // flag.
  explicit Undeletable(const fs::path& path) : m_path(path), m_superuser(::geteuid() == 0) {
    m_held = m_superuser ? SetImmutable(path, true)
                         : ::chmod(path.parent_path().c_str(), 0500) == 0;
  }
  ~Undeletable() {
    // Undoes just what succeeded. Without this step the file or the folder would stay locked, and
    // it could not be deleted after the test.
    if (!m_held) return;
    if (m_superuser) {
      SetImmutable(m_path, false);
    } else {
      ::chmod(m_path.parent_path().c_str(), 0700);
    }
  }
  // A copy would lift the protection at its own end, while the first object still reports it as
  // held.
  Undeletable(const Undeletable&) = delete;
  Undeletable& operator=(const Undeletable&) = delete;
  // Callers have to ask before they rely on the protection, because the constructor does not
  // report a failure in another way.
  bool Held() const { return m_held; }

 private:
  // Kept by value: the test passes a temporary path, which is gone by the time the destructor
  // needs it.
  fs::path m_path;
  bool m_superuser;
  bool m_held = false;
};

TEST_F(ServiceDefinitionIOTest, AnEarlierFileThatCannotBeDeletedStopsTheWriteWithItsText) {
  WriteFileText(Folder() / "manifest.xml", "earlier");
  WriteFileText(Folder() / "metadata.xml", "earlier");
  // Declared outside the block so that the result is checked after the protection has ended; the
  // folder can then be listed and cleaned up whichever check fails.
  HRESULT hr = S_OK;
  {
    const Undeletable kept(Folder() / "manifest.xml");
    // Skipping returns from the test and still runs the destructor of kept.
    if (!kept.Held()) GTEST_SKIP() << "the file system cannot keep a file from being deleted";
    hr = m_io->WriteFolder(ServiceManifest(u"MapServer").Get(), PathText(Folder()).Get());
  }
  EXPECT_EQ(hr, E_ACCESSDENIED);
  EXPECT_EQ(TakeErrorDescription(), u"Unable to delete existing manifest xml files.");
  // The write stops at the first file that it cannot delete: metadata.xml is still there and no
  // new file was started. For the superuser metadata.xml could have been deleted, so there its
  // survival shows the early stop.
  EXPECT_EQ(FolderTree(Folder()), (std::vector<std::string>{"manifest.xml", "metadata.xml"}));
  EXPECT_EQ(ReadFileText(Folder() / "metadata.xml"), "earlier");
}

TEST_F(ServiceDefinitionIOTest, AServiceConfigurationFileWithoutFolderNameReadsWithAnEmptyFolder) {
  ASSERT_EQ(m_io->WriteFolder(ServiceManifest(u"MapServer").Get(), PathText(Folder()).Get()), S_OK);
  const std::string text = ReadFileText(Folder() / "serviceconfiguration.json");
  // Without a match, substr would get npos as its start and throw, so the test stops here first.
  ASSERT_NE(text.find("\"service\""), std::string::npos);
  // Cuts everything ahead of "service" and puts the opening brace back:
  // {"folderName":"a","service":{...}} becomes {"service":{...}}. That works because the writer
  // puts the folder name before the service.
  WriteFileText(Folder() / "serviceconfiguration.json",
                "{" + text.substr(text.find("\"service\"")));
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), S_OK);
  ComPtr<ISVCConfigurations> configurations;
  back->get_Configurations(configurations.Put());
  ComPtr<ISVCConfiguration> configuration;
  configurations->Element(0, configuration.Put());
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_ServiceFolder), u"");
  EXPECT_EQ(TextOf(configuration.Get(), &ISVCConfiguration::get_Name), u"roads");
}

// The manifest of the benchmarks, 10,000 datasets, reads whole, and its read takes a few times
// the file's size at most, the file's bytes included.
TEST_F(ServiceDefinitionIOTest, AManifestOfTenThousandDatasetsReads) {
  // WriteFolder demands exactly one configuration, so the big database list is put into a service
  // manifest that already has one.
  const auto manifest = ServiceManifest(u"MapServer");
  ComPtr<ISVCDatabases> databases;
  BigManifest()->get_Databases(databases.Put());
  ASSERT_EQ(manifest->put_Databases(databases.Get()), S_OK);
  ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
  const auto fileBytes = static_cast<std::size_t>(fs::file_size(Folder() / "manifest.xml"));
  ComPtr<ISVCManifest> back;
  {
    // Lives in its own block around the read, so the write above and the checks below stay out of
    // the measurement.
    const PeakMemory memory;
    ASSERT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), S_OK);
    if (PeakMemory::Available()) {
      // The bound grows with the file: 5 MB on disk would allow a peak of 40 MB. The file's size
      // goes into the message to make a failure readable.
      EXPECT_LE(memory.Peak(), 8 * fileBytes) << fileBytes;
    }
  }
  ComPtr<ISVCDatabases> read;
  back->get_Databases(read.Put());
  ComPtr<ISVCDatabase> database;
  ASSERT_EQ(read->Element(0, database.Put()), S_OK);
  ComPtr<ISVCDatasets> datasets;
  database->get_Datasets(datasets.Put());
  LONG count = 0;
  datasets->Count(&count);
  EXPECT_EQ(count, kBigManifestDatasets);
}

TEST_F(ServiceDefinitionIOTest, ManifestJsonListsDatabasesWithDatasetsAndResources) {
  const auto manifest = New<ISVCManifest>(CLSID_SVCManifest);
  ASSERT_EQ(m_io->WriteManifestJson(manifest.Get(), PathText(Folder()).Get()), S_OK);
  // Empty lists are written as empty arrays, so a reader of the file finds both names in every
  // case.
  EXPECT_EQ(ReadFileText(Folder() / "manifest.json"), "{\"databases\":[],\"resources\":[]}");

  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  const auto database = New<ISVCDatabase>(CLSID_SVCDatabase);
  database->put_ByReference(VARIANT_TRUE);
  database.TryAs<ISVCServerItem>()->put_OnServerName(Bstr(u"gis").Get());
  // The second database keeps its defaults apart from one dataset, which shows how unset values
  // are written: texts as "" and the flag as false.
  const auto withDatasets = New<ISVCDatabase>(CLSID_SVCDatabase);
  ComPtr<ISVCDatasets> datasets;
  withDatasets->get_Datasets(datasets.Put());
  const auto dataset = New<ISVCDataset>(CLSID_SVCDataset);
  dataset.TryAs<ISVCServerItem>()->put_OnServerName(Bstr(u"roads").Get());
  datasets->Add(dataset.Get());
  // Takes the list away altogether. The expected text still has "datasets":[] for this database,
  // so null and empty lists look the same in the file.
  database->put_Datasets(nullptr);
  databases->Add(database.Get());
  databases->Add(withDatasets.Get());
  ComPtr<ISVCResources> resources;
  manifest->get_Resources(resources.Put());
  const auto resource = New<ISVCResource>(CLSID_SVCResource);
  resource.TryAs<ISVCServerItem>()->put_OnPremisePath(Bstr(u"/data/roads.map").Get());
  resources->Add(resource.Get());
  // Written twice: the second file replaces the first.
  ASSERT_EQ(m_io->WriteManifestJson(manifest.Get(), PathText(Folder()).Get()), S_OK);
  ComPtr<IJsonObject> json = New<IJsonObject>(CLSID_JsonObject);
  // Parsed and printed again before the comparison, so the file must be valid JSON as a whole;
  // text left from the first write would break that.
  ASSERT_EQ(json->Parse(Bstr::FromUtf8(ReadFileText(Folder() / "manifest.json")).Get()), S_OK);
  EXPECT_EQ(TextOf(json.Get()),
            "{\"databases\":[{\"byReference\":true,\"onServerWorkspaceFactoryProgID\":\"\","
            "\"onServerConnectionString\":\"\",\"onPremiseConnectionString\":\"\","
            "\"onServerName\":\"gis\",\"onPremisePath\":\"\",\"datasets\":[]},"
            "{\"byReference\":false,\"onServerWorkspaceFactoryProgID\":\"\","
            "\"onServerConnectionString\":\"\",\"onPremiseConnectionString\":\"\","
            "\"onServerName\":\"\",\"onPremisePath\":\"\",\"datasets\":[{\"onServerName\":"
            "\"roads\"}]}],\"resources\":[{\"onPremisePath\":\"/data/roads.map\","
            "\"clientName\":\"\",\"serverPath\":\"\"}]}");
}

}  // namespace
}  // namespace ltv::test

namespace ltv::test {
namespace {

TEST_F(ServiceDefinitionIOTest, ATilingSchemeOfAnUnmodelledTypeIsWrittenBackUnchanged) {
  const auto manifest = ServiceManifest(u"MapServer");
  // An empty set is enough of a cache schema for this first folder, because the tiling file is
  // replaced by hand below.
  manifest->put_CacheSchema(NewSet().Get());
  ASSERT_EQ(m_io->WriteFolder(manifest.Get(), PathText(Folder()).Get()), S_OK);
  // The root type is not one of the model's, and its attributes, nested type and elements have no
  // members to go to. The reader has to keep the tree itself so that the writer can put it back.
  WriteFileText(Folder() / "tilingservice.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<TileCacheInfo type=\"TileCacheInfo\" typeNamespace=\"urn:tiles\" rev=\"2\">"
                "<SpatialReference type=\"ProjectedCoordinateSystem\"><WKID>3857</WKID>"
                "</SpatialReference><LODInfos><LODInfo><LevelID>0</LevelID>"
                "<Scale>591657527.591555</Scale></LODInfo></LODInfos>"
                "<TileRows unit=\"px\">256</TileRows></TileCacheInfo>");
  ComPtr<ISVCManifest> back;
  ASSERT_EQ(m_io->ReadFolder(PathText(Folder()).Get(), back.Put()), S_OK);
  // Two fresh folders keep the outputs apart; a write into the first folder could leave the file
  // made by hand in place and pass for a good one.
  const fs::path second = Root() / "second";
  const fs::path third = Root() / "third";
  fs::create_directory(second);
  fs::create_directory(third);
  ASSERT_EQ(m_io->WriteFolder(back.Get(), PathText(second).Get()), S_OK);
  const std::string written = ReadFileText(second / "tilingservice.xml");
  // Looks for pieces and not for the whole text, since the first write may lay the document out in
  // its own way. The scale is compared as text, so it must not pass through a double that prints
  // differently.
  for (const char* kept : {"type=\"TileCacheInfo\"", "typeNamespace=\"urn:tiles\"", "rev=\"2\"",
                           "type=\"ProjectedCoordinateSystem\"", "<WKID>3857</WKID>",
                           "<Scale>591657527.591555</Scale>", "unit=\"px\">256</TileRows>"}) {
    EXPECT_NE(written.find(kept), std::string::npos) << kept << " in " << written;
  }
  // Read and written again, the file stays as it is.
  back.Reset();
  ASSERT_EQ(m_io->ReadFolder(PathText(second).Get(), back.Put()), S_OK);
  ASSERT_EQ(m_io->WriteFolder(back.Get(), PathText(third).Get()), S_OK);
  // From the first written form on, the text has to be stable: reading it and writing it once more
  // must change nothing.
  EXPECT_EQ(ReadFileText(third / "tilingservice.xml"), written);
}

}  // namespace
}  // namespace ltv::test
