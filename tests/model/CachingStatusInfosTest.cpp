// Caching status: levels, running job ids and the cache run state read from the answer.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/ICachingStatusInfos.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Exercises the caching status object through its JSON reader, its list of running ids and its
// indexed levels. A fresh object is filled by FromJSON, and small helpers read back what it kept.
// Several reads often go to one object, because what survives matters: levels and ids of an
// earlier read are dropped, while the execution state outlives a read that fails or brings an
// unknown text. A parameterized suite isolates how a level's running flag is chosen from two
// possible keys.
ComPtr<ICachingStatusInfos> NewStatus() {
  return CreateByClsid<ICachingStatusInfos>(CLSID_CachingStatusInfos);
}

std::vector<std::u16string> RunningIds(ICachingStatusInfos* status) {
  ComPtr<IStringList> ids;
  EXPECT_EQ(status->get_RunningJobIDs(ids.Put()), S_OK);
  return Entries(ids.Get());
}

ComPtr<ICachingStatusInfo> Level(ICachingStatusInfos* status, LONG index) {
  ComPtr<ICachingStatusInfo> level;
  EXPECT_EQ(status->get_Element(index, level.Put()), S_OK);
  return level;
}

TEST(CachingStatusInfos, ReadsLevelsIdsAndState) {
  ComPtr<ICachingStatusInfos> status = NewStatus();
  ASSERT_EQ(status->FromJSON(Json(R"({"lodInfos":[
      {"levelID":"0","status":"Complete","expectedTileCount":"1200","tileCount":"1200",
       "tilesSize":"5000000000","scale":591657527.591555,"pixelSize":96,"isRunning":"TRUE"},
      {"status":"PARTIAL"},
      {"levelID":"1","status":"DONE","inProgress":"true"}],
      "runningJobIDs":"j1; j2;;j3","cacheExecutionStatus":"processing"})")
                                 .Get()),
            S_OK);
  // Three entries go in and two are counted: the middle one has no levelID, so it is skipped
  // without failing the read, and index 1 is the level with id "1".
  ASSERT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_Count), 2);
  ComPtr<ICachingStatusInfo> first = Level(status.Get(), 0);
  EXPECT_EQ(TextOf(first.Get(), &ICachingStatusInfo::get_LevelID), u"0");
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_Status), 2);
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_ExpectedTileCount), 1200);
  // The size goes past the 32-bit range, so it has to travel as a 64-bit value from the JSON text
  // to the getter.
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_TilesSize), 5000000000LL);
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_Scale), 591657527.591555);
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_PixelSize), 96.0);
  EXPECT_EQ(ValueOf(first.Get(), &ICachingStatusInfo::get_IsRunning), VARIANT_TRUE);
  ComPtr<ICachingStatusInfo> second = Level(status.Get(), 1);
  // "DONE" gives 0 as a level status, although the job reader takes "Done" as state 2; the two
  // vocabularies are separate.
  EXPECT_EQ(ValueOf(second.Get(), &ICachingStatusInfo::get_Status), 0);
  // This level carries no isRunning, so its inProgress text decides.
  EXPECT_EQ(ValueOf(second.Get(), &ICachingStatusInfo::get_IsRunning), VARIANT_TRUE);
  // The id text is split at semicolons, the space before j2 is trimmed, and the empty piece
  // between the doubled semicolons is dropped.
  EXPECT_EQ(RunningIds(status.Get()), (std::vector<std::u16string>{u"j1", u"j2", u"j3"}));
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_CacheExecutionStatus), 2);
}

struct RunningCase {
  const char* level;
  VARIANT_BOOL running;
};

class CachingStatusRunning : public ::testing::TestWithParam<RunningCase> {};

// The parameter is spliced in behind a levelID, because an entry without one would be skipped and
// leave no level at index 0.
TEST_P(CachingStatusRunning, IsRunningTexts) {
  ComPtr<ICachingStatusInfos> status = NewStatus();
  const std::string json =
      std::string(R"({"lodInfos":[{"levelID":"3",)") + GetParam().level + "}]}";
  ASSERT_EQ(status->FromJSON(Json(json.c_str()).Get()), S_OK);
  EXPECT_EQ(ValueOf(Level(status.Get(), 0).Get(), &ICachingStatusInfo::get_IsRunning),
            GetParam().running);
}

// When isRunning is present it wins, even as "false" beside a true inProgress. Texts match in any
// letter case, a JSON boolean works too, "yes" does not count as true, and with neither key the
// level is not running.
INSTANTIATE_TEST_SUITE_P(Texts, CachingStatusRunning,
                         ::testing::Values(RunningCase{R"("isRunning":"yes")", VARIANT_FALSE},
                                           RunningCase{R"("isRunning":true)", VARIANT_TRUE},
                                           RunningCase{R"("isRunning":"false","inProgress":"true")",
                                                       VARIANT_FALSE},
                                           RunningCase{R"("inProgress":"True")", VARIANT_TRUE},
                                           RunningCase{R"("status":"none")", VARIANT_FALSE}));

// One object takes all these reads in turn, so the state 1 set by "SUBMITTED" in the first is what
// the later checks find again.
TEST(CachingStatusInfos, MissingLevelsEmptiesAndFails) {
  ComPtr<ICachingStatusInfos> status = NewStatus();
  ASSERT_EQ(status->FromJSON(Json(R"({"lodInfos":[{"levelID":"0"}],"runningJobIDs":"a",
                                      "cacheExecutionStatus":"SUBMITTED"})")
                                 .Get()),
            S_OK);
  // Without lodInfos the read fails, yet the old level and the id "a" are already gone, and the
  // new id "b" is not taken.
  EXPECT_EQ(status->FromJSON(Json(R"({"runningJobIDs":"b","cacheExecutionStatus":"x"})").Get()),
            E_FAIL);
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_Count), 0);
  EXPECT_TRUE(RunningIds(status.Get()).empty());
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_CacheExecutionStatus), 1);

  // An element that is not an object stops the reading after the levels before it.
  EXPECT_EQ(status->FromJSON(Json(R"({"lodInfos":[{"levelID":"0"},5,{"levelID":"2"}],
                                      "cacheExecutionStatus":"PROCESSING"})")
                                 .Get()),
            E_FAIL);
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_Count), 1);
  // "PROCESSING" would have given 2; the failure at the element 5 comes before the state is
  // stored.
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_CacheExecutionStatus), 1);
  // An empty id text adds none; an unknown state keeps the earlier one.
  EXPECT_EQ(status->FromJSON(Json(R"({"lodInfos":[],"runningJobIDs":"",
                                      "cacheExecutionStatus":"done"})")
                                 .Get()),
            S_OK);
  EXPECT_TRUE(RunningIds(status.Get()).empty());
  EXPECT_EQ(ValueOf(status.Get(), &ICachingStatusInfos::get_CacheExecutionStatus), 1);
  EXPECT_EQ(status->FromJSON(nullptr), E_FAIL);
}

TEST(CachingStatusInfos, RunningIdListAndElementIndexes) {
  ComPtr<ICachingStatusInfos> status = NewStatus();
  ComPtr<IStringList> held;
  ASSERT_EQ(status->get_RunningJobIDs(held.Put()), S_OK);
  ASSERT_TRUE(held);
  const Bstr id(u"j7");
  held->Add(id.Get());
  // Giving the held list again empties it and keeps it.
  ASSERT_EQ(status->putref_RunningJobIDs(held.Get()), S_OK);
  ComPtr<IStringList> again;
  ASSERT_EQ(status->get_RunningJobIDs(again.Put()), S_OK);
  // The getter hands out the object's own list, so `held` stays attached and j7 is gone from it
  // after the put.
  EXPECT_EQ(again.Get(), held.Get());
  EXPECT_TRUE(Entries(again.Get()).empty());
  ComPtr<IStringList> other = NewStringList({u"x"});
  ASSERT_EQ(status->putref_RunningJobIDs(other.Get()), S_OK);
  EXPECT_EQ(RunningIds(status.Get()), (std::vector<std::u16string>{u"x"}));
  EXPECT_EQ(status->putref_RunningJobIDs(nullptr), E_POINTER);

  // The address 0x1 is a marker that is never dereferenced: finding it unchanged shows that a bad
  // index leaves the out pointer alone. Index 0 is already out of range here, as no level has been
  // read.
  ICachingStatusInfo* out = reinterpret_cast<ICachingStatusInfo*>(0x1);
  EXPECT_EQ(status->get_Element(0, &out), E_INVALIDARG);
  EXPECT_EQ(status->get_Element(-1, &out), E_INVALIDARG);
  EXPECT_EQ(out, reinterpret_cast<ICachingStatusInfo*>(0x1));
  EXPECT_EQ(status->get_Element(0, nullptr), E_POINTER);
}

}  // namespace
