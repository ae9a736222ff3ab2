// ServiceDefinitionIO: "initialcachesettings.json", written from settings and read back from a
// file or a JSON object.
#include "LTVClient/servicedef/ISVCInitialCacheInfos.h"
#include "platform/data/IExtent.h"
#include "platform/data/JsonTestSupport.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"

namespace ltv::test {
namespace {

using InitialCacheSettingsTest = ServiceDefinitionIOTest;

// The method is stored as a number and written as a word: the tests below see 0 written as
// "automatic" and 2 as "manual".
ComPtr<ISVCInitialCache> Settings(LONG method) {
  const auto settings = New<ISVCInitialCache>(CLSID_SVCInitialCache);
  settings->put_CacheMethod(method);
  return settings;
}

// The tile count goes in as text and is read back as a 64-bit number by LevelsOf. The size is the
// same 2.5 for each level, so it appears unchanged in the expected JSON.
ComPtr<ISVCInitialCacheInfo> Level(LONG id, double scale, const char16_t* tiles) {
  const auto info = New<ISVCInitialCacheInfo>(CLSID_SVCInitialCacheInfo);
  info->put_LevelID(id);
  info->put_Scale(scale);
  info->put_Size(2.5);
  info->put_NumberOfTilesText(Bstr(tiles).Get());
  return info;
}

// Writes the settings through a folder (they go with a cache schema) and gives the file.
std::string Written(IServiceDefinitionIO* io, ISVCInitialCache* settings, const fs::path& folder) {
  const auto manifest = ServiceManifest(u"MapServer");
  // An empty schema is enough to have the settings file written.
  manifest->put_CacheSchema(NewSet().Get());
  manifest->put_InitCacheLevels(settings);
  // The marker can't equal any expected JSON, so a failed write shows up in the comparison instead
  // of as a missing or older file.
  if (FAILED(io->WriteFolder(manifest.Get(), PathText(folder).Get()))) return "<failed>";
  return ReadFileText(folder / "initialcachesettings.json");
}

// Text that does not parse gives E_UNEXPECTED, which no read case expects, so a typing error in a
// test's JSON can't pass for the reader's own E_FAIL. The output is cleared before the read, so a
// pointer from an earlier call can't be taken for a result.
HRESULT ReadText(IServiceDefinitionIO* io, const char* text, ComPtr<ISVCInitialCache>& out) {
  const auto json = New<IJsonObject>(CLSID_JsonObject);
  if (FAILED(json->Parse(Bstr::FromUtf8(text).Get()))) return E_UNEXPECTED;
  out.Reset();
  return io->ReadInitialCacheSettings(json.Get(), out.Put());
}

// Reduces the settings to pairs of level id and tile count, in stored order. Settings without a
// collection leave the count at 0 and give an empty list, the same as an empty collection.
std::vector<std::pair<LONG, LONGLONG>> LevelsOf(ISVCInitialCache* settings) {
  std::vector<std::pair<LONG, LONGLONG>> levels;
  ComPtr<ISVCInitialCacheInfos> infos;
  settings->get_InitialCacheInfos(infos.Put());
  LONG count = 0;
  if (infos) infos->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCInitialCacheInfo> info;
    infos->Element(i, info.Put());
    LONG id = 0;
    LONGLONG tiles = 0;
    info->get_LevelID(&id);
    info->get_NumberOfTiles(&tiles);
    levels.emplace_back(id, tiles);
  }
  return levels;
}

// The file is compared as one exact string, so key order, number format (1e6 appears as 1e+06) and
// the quotes around tile counts are all part of the check.
TEST_F(InitialCacheSettingsTest, SettingsWrittenReadBackFromTheFile) {
  const auto settings = Settings(2);
  const auto extent = New<IExtent>(CLSID_Extent);
  extent->PutCoords(-10, -5, 10, 5);
  settings->put_Extent(VARIANT_TRUE, extent.Get());
  const auto levels = New<ISVCInitialCacheInfos>(CLSID_SVCInitialCacheInfos);
  // This is 3 times 4294967296, so its low 32 bits are all zero: a count cut to 32 bits anywhere
  // on the way would come back as 0.
  levels->Add(Level(3, 1e6, u"12884901888").Get());  // more than 32 bits
  // Empty text counts as zero tiles and is written as "0", not left out.
  levels->Add(Level(4, 5e5, u"").Get());
  settings->put_InitialCacheInfos(levels.Get());
  EXPECT_EQ(Written(m_io.Get(), settings.Get(), Folder()),
            "{\"buildCache\":\"manual\",\"extent\":{\"xmin\":-10,\"ymin\":-5,\"xmax\":10,"
            "\"ymax\":5,\"isFullExtent\":true},\"lodInfos\":[{\"level\":3,\"scale\":1e+06,"
            "\"estimatedSizeInMB\":2.5,\"estimatedNumberOfTiles\":\"12884901888\","
            "\"isStatisticalEstimate\":false},{\"level\":4,\"scale\":5e+05,"
            "\"estimatedSizeInMB\":2.5,\"estimatedNumberOfTiles\":\"0\","
            "\"isStatisticalEstimate\":false}]}");

  ComPtr<ISVCInitialCache> back;
  ASSERT_EQ(m_io->ReadInitialCacheSettingsFile(
                PathText(Folder() / "initialcachesettings.json").Get(), back.Put()),
            S_OK);
  LONG method = 0;
  back->get_CacheMethod(&method);
  // The method went in as 2 but returns as 1, because the file holds only the word "manual" and
  // the reader turns that into 1. The round trip keeps the word, not the number.
  EXPECT_EQ(method, 1);
  VARIANT_BOOL isFull = VARIANT_FALSE;
  ComPtr<IExtent> backExtent;
  back->get_Extent(&isFull, backExtent.Put());
  ASSERT_TRUE(backExtent);
  EXPECT_EQ(isFull, VARIANT_TRUE);
  double xMax = 0;
  backExtent->get_XMax(&xMax);
  EXPECT_EQ(xMax, 10);
  EXPECT_EQ(LevelsOf(back.Get()),
            (std::vector<std::pair<LONG, LONGLONG>>{{3, 12884901888LL}, {4, 0}}));
}

// With a feature class set and no extent, the file has no "extent" key at all. The empty
// "lodInfos" array is still written, and it has to be: the reader refuses a file without that key,
// as the read cases below show.
TEST_F(InitialCacheSettingsTest, AFeatureClassInsteadOfAnExtentAndNoLevels) {
  const auto settings = Settings(0);
  settings->put_ExtentsSourceFeatureClass(Bstr(u"/data/areas").Get());
  EXPECT_EQ(Written(m_io.Get(), settings.Get(), Folder()),
            "{\"buildCache\":\"automatic\",\"extentsSourceFeatureClass\":\"/data/areas\","
            "\"lodInfos\":[]}");
  ComPtr<ISVCInitialCache> back;
  ASSERT_EQ(
      ReadText(m_io.Get(), ReadFileText(Folder() / "initialcachesettings.json").c_str(), back),
      S_OK);
  ComPtr<IExtent> extent;
  VARIANT_BOOL isFull = VARIANT_FALSE;
  back->get_Extent(&isFull, extent.Put());
  EXPECT_FALSE(extent);
  EXPECT_EQ(TextOf(back.Get(), &ISVCInitialCache::get_ExtentsSourceFeatureClass), u"/data/areas");
  EXPECT_TRUE(LevelsOf(back.Get()).empty());
}

// For a case that expects a failure, the method and levels are placeholders that the test never
// looks at.
struct ReadCase {
  const char* json;
  HRESULT expected;
  LONG method;
  std::vector<std::pair<LONG, LONGLONG>> levels;
};

class InitialCacheSettingsReads : public InitialCacheSettingsTest,
                                  public ::testing::WithParamInterface<ReadCase> {};

TEST_P(InitialCacheSettingsReads, FollowTheFileRules) {
  ComPtr<ISVCInitialCache> settings;
  ASSERT_EQ(ReadText(m_io.Get(), GetParam().json, settings), GetParam().expected);
  // A refused read must leave the output null, not half-filled settings.
  if (FAILED(GetParam().expected)) {
    EXPECT_FALSE(settings);
    return;
  }
  // Starts at -1, which no case expects, so a getter that leaves the value untouched fails the
  // check.
  LONG method = -1;
  settings->get_CacheMethod(&method);
  EXPECT_EQ(method, GetParam().method);
  EXPECT_EQ(LevelsOf(settings.Get()), GetParam().levels);
}

// The word is matched without regard to case, an unknown word such as "later" gives 1, and a
// missing one gives 0. A missing "lodInfos" or an extent lacking a side fails the whole read. Bad
// levels are only dropped: of the last case's four entries, level 2 has no scale and 7 is no
// object, so levels 1 and 3 remain, level 1 with 0 tiles because it names no count.
INSTANTIATE_TEST_SUITE_P(
    Files, InitialCacheSettingsReads,
    ::testing::Values(
        ReadCase{R"({"buildCache":"Automatic","lodInfos":[]})", S_OK, 0, {}},
        ReadCase{R"({"buildCache":"later","lodInfos":[]})", S_OK, 1, {}},
        ReadCase{R"({"lodInfos":[]})", S_OK, 0, {}},
        ReadCase{R"({"buildCache":"manual"})", E_FAIL, 0, {}},
        ReadCase{R"({"extent":{"xmin":1,"ymin":2,"xmax":3},"lodInfos":[]})", E_FAIL, 0, {}},
        ReadCase{R"({"lodInfos":[{"level":1,"scale":5},{"level":2},{"level":3,"scale":2,)"
                 R"("estimatedNumberOfTiles":"77"},7]})",
                 S_OK,
                 0,
                 {{1, 0}, {3, 77}}}));

// The null input and the null output have their own codes, while for files only failure is
// required. The same pointer is passed to the null-input call and both file reads, so the last
// check covers them all.
TEST_F(InitialCacheSettingsTest, NullArgumentsAndMissingFiles) {
  ComPtr<ISVCInitialCache> settings;
  EXPECT_EQ(m_io->ReadInitialCacheSettings(nullptr, settings.Put()), E_INVALIDARG);
  const auto json = New<IJsonObject>(CLSID_JsonObject);
  EXPECT_EQ(m_io->ReadInitialCacheSettings(json.Get(), nullptr), E_POINTER);
  EXPECT_TRUE(FAILED(
      m_io->ReadInitialCacheSettingsFile(PathText(Folder() / "none.json").Get(), settings.Put())));
  WriteFileText(Folder() / "bad.json", "{not json");
  EXPECT_TRUE(FAILED(
      m_io->ReadInitialCacheSettingsFile(PathText(Folder() / "bad.json").Get(), settings.Put())));
  EXPECT_FALSE(settings);
}

}  // namespace
}  // namespace ltv::test
