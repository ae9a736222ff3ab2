// Job status: the job reader, the job list reader, and pages of failed tasks.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobErrorDescriptions.h"
#include "LTVClient/model/IJobStatusInfos.h"
#include "tests/model/ModelTestSupport.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Exercises three JSON readers: one job, a list of jobs, and pages of failed tasks. Most cases
// read into a fresh object and then check its getters; where a missing key matters, a field is
// preset first so that an untouched value can be told from a stored one. The error pages depend on
// a level registered beforehand: a page has to name it, and reading the page moves that level's
// cursor and appends its tasks. Failed reads are checked for what they leave behind as well as for
// their result.
ComPtr<IJobStatusInfo> NewJob() { return CreateByClsid<IJobStatusInfo>(CLSID_JobStatusInfo); }

// Returns the job even when the read is expected to fail, so the caller can look at what a refused
// or broken text left in it.
ComPtr<IJobStatusInfo> ReadJob(const char* json, HRESULT expected = S_OK) {
  ComPtr<IJobStatusInfo> job = NewJob();
  EXPECT_EQ(job->ReadFromJSON(Json(json).Get()), expected) << json;
  return job;
}

TEST(JobStatusInfo, ReadsAJob) {
  // Counts are accepted both as text, like "120", and as plain JSON numbers, like the 3 for
  // numErrorTasks.
  ComPtr<IJobStatusInfo> job = ReadJob(
      R"({"jobId":"j1","jobType":"","jobStatus":"processing","startTime":"1700000000",
          "numTasks":"120","numDoneTasks":"7","numErrorTasks":3,
          "extent":{"xmin":-180,"ymin":-90.5,"xmax":180,"ymax":0.1},
          "levelStats":[{"numErrorTasks":2,"level":"L3"},{"numErrorTasks":0,"level":"L4"},
                        {"numErrorTasks":5,"level":""},{"level":"L6"}]})");
  EXPECT_EQ(TextOf(job.Get(), &IJobStatusInfo::get_JobId), u"j1");
  // The text has no cancelJobID, so the job's own id stands in for it; a later test gives one and
  // gets "c1" back.
  EXPECT_EQ(TextOf(job.Get(), &IJobStatusInfo::get_CancelJobId), u"j1");
  EXPECT_EQ(TextOf(job.Get(), &IJobStatusInfo::get_StartTime), u"1700000000");
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_JobStatus), 1);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_NumTasks), 120);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_NumDoneTasks), 7);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_NumErrorTasks), 3);
  ComPtr<IExtent> extent;
  ASSERT_EQ(job->get_Extent(extent.Put()), S_OK);
  ASSERT_TRUE(extent);
  double coords[4] = {};
  ASSERT_EQ(extent->QueryCoords(&coords[0], &coords[1], &coords[2], &coords[3]), S_OK);
  // The four values come back as xmin, ymin, xmax, ymax, which puts -90.5 at index 1 and 0.1 at
  // index 3.
  EXPECT_EQ(coords[1], -90.5);
  EXPECT_EQ(coords[3], 0.1);
  // Of the four levelStats entries just L3 is kept: an entry needs a level name and an error count
  // above zero. L4 has zero errors, the third has an empty name, and L6 has no count.
  ASSERT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_LevelErrorInfoCount), 1);
  ComPtr<IJobLevelErrorInfo> level;
  ASSERT_EQ(job->get_LevelErrorInfo(0, level.Put()), S_OK);
  EXPECT_EQ(TextOf(level.Get(), &IJobLevelErrorInfo::get_Level), u"L3");
  EXPECT_EQ(ValueOf(level.Get(), &IJobLevelErrorInfo::get_NumErrorTasks), 2);
  // Nothing in the JSON sets this cursor: a newly read level starts at "0", and it is the error
  // description pages that move it on.
  EXPECT_EQ(TextOf(level.Get(), &IJobLevelErrorInfo::get_NextId), u"0");

  // Read again, the levels are appended a second time.
  ASSERT_EQ(job->ReadFromJSON(Json(R"({"jobId":"j1","levelStats":[{"numErrorTasks":2,
                                         "level":"L3"}]})")
                                  .Get()),
            S_OK);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_LevelErrorInfoCount), 2);
  // With two levels held, -1 and 2 lie just outside the valid range on either side. This getter
  // clears the out pointer on a bad index, unlike get_Element of the list classes, which leaves it
  // as it was.
  for (LONG index : {-1, 2}) {
    IJobLevelErrorInfo* out = reinterpret_cast<IJobLevelErrorInfo*>(0x1);
    EXPECT_EQ(job->get_LevelErrorInfo(index, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
  }
}

// The job id is the gate for the whole read: when it is missing or empty the read fails before the
// type and the task count are stored, so both keep their initial values.
TEST(JobStatusInfo, MissingJobIdChangesNothing) {
  for (const char* json : {R"({"jobType":"cache","numTasks":"5"})",
                           R"({"jobId":"","jobType":"cache","numTasks":"5"})"}) {
    ComPtr<IJobStatusInfo> job = ReadJob(json, E_FAIL);
    EXPECT_EQ(TextOf(job.Get(), &IJobStatusInfo::get_JobType), u"");
    EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_NumTasks), 0);
  }
  EXPECT_EQ(NewJob()->ReadFromJSON(nullptr), E_FAIL);
}

struct StateCase {
  const char* json;
  LONG state;
};

class JobStatusInfoState : public ::testing::TestWithParam<StateCase> {};

TEST_P(JobStatusInfoState, StateTextsInAnyLetterCase) {
  ComPtr<IJobStatusInfo> job = NewJob();
  // The preset 4 lets a case show that the read left the state alone, since a new job's own
  // starting state could hide that.
  ASSERT_EQ(job->put_JobStatus(4), S_OK);
  ASSERT_EQ(job->ReadFromJSON(Json(GetParam().json).Get()), S_OK);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_JobStatus), GetParam().state);
}

// "failed" and "ERROR" share state 3. "CaNcElEd", with one L, gives 5, while "CANCELLED", an empty
// text and a missing key all end at the preset 4. None of these texts makes the read fail.
INSTANTIATE_TEST_SUITE_P(Texts, JobStatusInfoState,
                         ::testing::Values(StateCase{R"({"jobId":"j","jobStatus":"submitted"})", 0},
                                           StateCase{R"({"jobId":"j","jobStatus":"Done"})", 2},
                                           StateCase{R"({"jobId":"j","jobStatus":"failed"})", 3},
                                           StateCase{R"({"jobId":"j","jobStatus":"ERROR"})", 3},
                                           StateCase{R"({"jobId":"j","jobStatus":"CaNcElEd"})", 5},
                                           StateCase{R"({"jobId":"j","jobStatus":"CANCELLED"})", 4},
                                           StateCase{R"({"jobId":"j","jobStatus":""})", 4},
                                           StateCase{R"({"jobId":"j"})", 4}));

struct CountCase {
  const char* json;
  LONGLONG tasks;
};

class JobStatusInfoCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(JobStatusInfoCount, CountTextsReadLikeDecimalPrefixes) {
  ComPtr<IJobStatusInfo> job = NewJob();
  // The preset 99 separates a missing key, which keeps it, from a text without digits, which
  // stores 0.
  ASSERT_EQ(job->put_NumTasks(99), S_OK);
  ASSERT_EQ(job->ReadFromJSON(Json(GetParam().json).Get()), S_OK);
  EXPECT_EQ(ValueOf(job.Get(), &IJobStatusInfo::get_NumTasks), GetParam().tasks);
}

// Leading spaces and a sign are accepted, and reading stops at the first character that is not a
// digit, so "12abc" gives 12. A text beyond the 64-bit range is clamped: twenty nines become
// 9223372036854775807. A JSON number above 32 bits also arrives whole.
INSTANTIATE_TEST_SUITE_P(
    Texts, JobStatusInfoCount,
    ::testing::Values(
        CountCase{R"({"jobId":"j","numTasks":"12abc"})", 12},
        CountCase{R"({"jobId":"j","numTasks":"abc"})", 0},
        CountCase{R"({"jobId":"j","numTasks":"-5"})", -5},
        CountCase{R"({"jobId":"j","numTasks":"  +42"})", 42},
        CountCase{R"({"jobId":"j","numTasks":"9223372036854775807"})", 9223372036854775807LL},
        CountCase{R"({"jobId":"j","numTasks":"99999999999999999999"})", 9223372036854775807LL},
        CountCase{R"({"jobId":"j","numTasks":5000000000})", 5000000000LL},
        CountCase{R"({"jobId":"j"})", 99}));

TEST(JobStatusInfo, CancelIdAndPartialExtentAndBadLevelStats) {
  ComPtr<IJobStatusInfo> job =
      ReadJob(R"({"jobId":"j1","cancelJobID":"c1","extent":{"xmin":1,"ymin":2,"xmax":3}})");
  EXPECT_EQ(TextOf(job.Get(), &IJobStatusInfo::get_CancelJobId), u"c1");
  ComPtr<IExtent> extent;
  ASSERT_EQ(job->get_Extent(extent.Put()), S_OK);
  // The extent lacks ymax, so none is made from the three values present. The read still succeeds,
  // and the getter returns S_OK with a null pointer, so callers have to test the pointer and not
  // just the result.
  EXPECT_FALSE(extent);
  ComPtr<IJobStatusInfo> broken =
      ReadJob(R"({"jobId":"j2","levelStats":[{"numErrorTasks":1,"level":"a"},7,
                 {"numErrorTasks":1,"level":"b"}]})",
              E_FAIL);
  // The id is stored before the levels are read, so it survives the failure. The entry 7 is not an
  // object and stops the loop: level "a" is in, level "b" is never reached.
  EXPECT_EQ(TextOf(broken.Get(), &IJobStatusInfo::get_JobId), u"j2");
  EXPECT_EQ(ValueOf(broken.Get(), &IJobStatusInfo::get_LevelErrorInfoCount), 1);
}

ComPtr<IJobStatusInfos> ReadList(const char* json, HRESULT expected) {
  auto list = CreateByClsid<IJobStatusInfos>(CLSID_JobStatusInfos);
  EXPECT_EQ(list->ReadFromJSON(Json(json).Get()), expected) << json;
  return list;
}

std::vector<std::u16string> Ids(IJobStatusInfos* list) {
  ComPtr<IStringList> ids;
  EXPECT_EQ(list->get_JobIds(ids.Put()), S_OK);
  return Entries(ids.Get());
}

// Ids and job infos are expected separately because they come from different arrays: `jobs`
// supplies the ids, `quorJobStatus` the full job objects.
struct ListCase {
  const char* json;
  HRESULT result;
  std::vector<std::u16string> ids;
  LONG infos;
};

class JobStatusInfosRead : public ::testing::TestWithParam<ListCase> {};

TEST_P(JobStatusInfosRead, ReadsIdsAndJobs) {
  const ListCase& c = GetParam();
  ComPtr<IJobStatusInfos> list = ReadList(c.json, c.result);
  EXPECT_EQ(Ids(list.Get()), c.ids);
  EXPECT_EQ(ValueOf(list.Get(), &IJobStatusInfos::get_Count), c.infos);
}

// A job entry may name its id as "id" or "jobId"; one with neither, or one that is not an object,
// fails the read after the ids before it were kept. With two jobs, a status array of two entries
// passes even though the empty object yields no info, so one is counted. A status array with a
// single entry fails with no info kept, while both ids stay.
INSTANTIATE_TEST_SUITE_P(
    Lists, JobStatusInfosRead,
    ::testing::Values(
        ListCase{R"({})", S_OK, {}, 0},
        ListCase{R"({"jobs":[{"id":"a"},{"jobId":"b"}]})", S_OK, {u"a", u"b"}, 0},
        ListCase{R"({"jobs":[{"id":"a"},{"id":"b"}],"quorJobStatus":[{"jobId":"a"},{}]})",
                 S_OK,
                 {u"a", u"b"},
                 1},
        ListCase{R"({"jobs":[{"id":"a"},{"id":"b"}],"quorJobStatus":[{"jobId":"a"}]})",
                 E_FAIL,
                 {u"a", u"b"},
                 0},
        ListCase{R"({"jobs":[{"id":"a"},{"name":"b"}]})", E_FAIL, {u"a"}, 0},
        ListCase{R"({"jobs":[{"id":"a"},"b"]})", E_FAIL, {u"a"}, 0}));

TEST(JobStatusInfos, EachReadStartsEmptyAndBadIndexLeavesTheOutPointer) {
  ComPtr<IJobStatusInfos> list =
      ReadList(R"({"jobs":[{"id":"a"}],"quorJobStatus":[{"jobId":"a"}]})", S_OK);
  // The second text has no status array, so the count falls from 1 to 0 and "z" replaces "a". A
  // list starts over on a new read, whereas a single job appends its levels again.
  ASSERT_EQ(list->ReadFromJSON(Json(R"({"jobs":[{"id":"z"}]})").Get()), S_OK);
  EXPECT_EQ(Ids(list.Get()), (std::vector<std::u16string>{u"z"}));
  EXPECT_EQ(ValueOf(list.Get(), &IJobStatusInfos::get_Count), 0);
  IJobStatusInfo* out = reinterpret_cast<IJobStatusInfo*>(0x1);
  EXPECT_EQ(list->get_Element(0, &out), E_INVALIDARG);
  EXPECT_EQ(out, reinterpret_cast<IJobStatusInfo*>(0x1));
  EXPECT_EQ(list->Add(nullptr), E_POINTER);
  EXPECT_EQ(list->ReadFromJSON(nullptr), E_FAIL);
}

// Registers one level and keeps a reference to it, so a test can watch a page change the cursor on
// that very object. The descriptions object lives for a whole test, which lets several pages build
// on each other. ASSERT_EQ in SetUp keeps the test body from running if the level could not be
// registered.
class JobErrorDescriptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_descriptions = CreateByClsid<IJobErrorDescriptions>(CLSID_JobErrorDescriptions);
    m_level = CreateByClsid<IJobLevelErrorInfo>(CLSID_JobLevelErrorInfo);
    const Bstr level(u"L5");
    m_level->put_Level(level.Get());
    ASSERT_EQ(m_descriptions->AddLevelErrorInfo(m_level.Get()), S_OK);
  }
  HRESULT Read(const char* json) { return m_descriptions->ReadFromJSON(Json(json).Get()); }
  LONG Count() { return ValueOf(m_descriptions.Get(), &IJobErrorDescriptions::get_Count); }

  ComPtr<IJobErrorDescriptions> m_descriptions;
  ComPtr<IJobLevelErrorInfo> m_level;
};

TEST_F(JobErrorDescriptionsTest, PagesMoveTheCursorAndAccumulateTasks) {
  // The page says "l5" while the registered level is "L5": the match ignores letter case, and the
  // descriptions keep the page's spelling. The second task has an empty message and still counts.
  ASSERT_EQ(Read(R"({"levelId":"l5","nextId":"40","tasks":[
      {"message":"bad tile","submitTime":"17","extent":{"xmin":0,"ymin":0,"xmax":1,"ymax":1}},
      {"message":""}]})"),
            S_OK);
  EXPECT_EQ(TextOf(m_level.Get(), &IJobLevelErrorInfo::get_NextId), u"40");
  ASSERT_EQ(Count(), 2);
  ComPtr<IJobErrorDescription> first;
  ASSERT_EQ(m_descriptions->get_Element(0, first.Put()), S_OK);
  EXPECT_EQ(TextOf(first.Get(), &IJobErrorDescription::get_Level), u"l5");
  EXPECT_EQ(TextOf(first.Get(), &IJobErrorDescription::get_Message), u"bad tile");
  EXPECT_EQ(TextOf(first.Get(), &IJobErrorDescription::get_SubmitTime), u"17");
  ComPtr<IExtent> extent;
  ASSERT_EQ(first->get_Extent(extent.Put()), S_OK);
  EXPECT_TRUE(extent);

  // The last page: no next id, end id "0"; the cursor stays and tasks are appended.
  ASSERT_EQ(Read(R"({"level":"L5","endId":"0","tasks":[{"message":"m"}]})"), S_OK);
  EXPECT_EQ(TextOf(m_level.Get(), &IJobLevelErrorInfo::get_NextId), u"40");
  EXPECT_EQ(Count(), 3);
}

// The first four pages are turned away by their header: a level that was not registered, no level
// at all, an end id other than "0" without a next id, and neither id.
TEST_F(JobErrorDescriptionsTest, RefusedPages) {
  EXPECT_EQ(Read(R"({"levelId":"L9","nextId":"1"})"), E_FAIL);
  EXPECT_EQ(Read(R"({"nextId":"1"})"), E_FAIL);
  EXPECT_EQ(Read(R"({"levelId":"L5","endId":"12"})"), E_FAIL);
  EXPECT_EQ(Read(R"({"levelId":"L5"})"), E_FAIL);
  EXPECT_EQ(Read(R"({"levelId":"L5","endId":"0","tasks":[{"message":"a"},3,{"message":"b"}]})"),
            E_FAIL);
  // The header of the page just read is valid, so task "a" is added before the 3 stops the reading
  // and "b" is never reached. The pages before it carried no tasks, so the 1 comes from this page
  // alone.
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(m_descriptions->ReadFromJSON(nullptr), E_FAIL);
  EXPECT_EQ(m_descriptions->AddLevelErrorInfo(nullptr), E_POINTER);
}

}  // namespace
