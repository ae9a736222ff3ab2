// Publishing a service definition to the test portal: the upload in parts, the unpacking wait,
// the publish request, the job wait on the virtual clock with its bound, the result codes of
// failed jobs, the clean-up, cancelling, and the refusal text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/frame/IProgressSink.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "connection/ClientLogSettings.h"
#include "frame/Registration.h"
#include "platform/http/PortalItemUploader.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalPublishingModule.h"
#include "support/TempEnvironmentFolder.h"
#include "support/TempRegistry.h"

namespace ltv::test {
namespace {

// Records the messages it is shown; answers "stop" to its `stopAt`-th continue query only.
class RecordingTracker final : public ComObject<RecordingTracker, ICancelTracker, IProgressSink> {
 public:
  // The tracker is its own sink, so messages and continue queries end up in one object. AddRef
  // gives the caller a reference of its own to release, as COM requires for an out pointer.
  HRESULT get_ProgressSink(IProgressSink** outSink) override {
    AddRef();
    *outSink = this;
    return S_OK;
  }
  // Counts before comparing, so stopAt is 1-based and 0 matches no query. Later queries are
  // answered "go on" again, so a caller that passes over the single stop runs to the end.
  HRESULT Continue(VARIANT_BOOL* outContinue) override {
    ++asked;
    *outContinue = asked == stopAt ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
  }
  HRESULT put_Message(BSTR text) override {
    messages.emplace_back(text ? text : u"");
    return S_OK;
  }

  std::vector<std::u16string> messages;
  // Zero means that the tracker does not stop anything.
  int stopAt = 0;
  int asked = 0;

 private:
  // Private, so that instances live on the heap and end through their reference count.
  ~RecordingTracker() override = default;
};

// The exact progress texts. Tests compare whole sequences of them, so a changed wording or order
// shows up.
constexpr const char16_t* kUploading = u"Uploading service definition to server ...";
constexpr const char16_t* kExtracting = u"Extracting files from service definition ...";
constexpr const char16_t* kPublishing = u"Publishing service ...";
constexpr const char16_t* kPostProcessing = u"Server-side post processing ...";
constexpr const char16_t* kCanceling = u"Canceling the publishing process ...";
constexpr const char16_t* kFailed = u"Server-side publishing failed ...";

using Messages = std::vector<std::u16string>;
using Ids = std::vector<std::string>;

// Publishes a small service definition through the admin object while a tracker records its
// messages and a hook records the requested waits. Publish makes the call, the publishing module
// scripts the portal's answers, and the request log shows what was sent and deleted. Tests that
// loop over cases mostly reset the site and the tracker for each one, because ids, messages and
// waits add up.
class PublishingTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    // The hook notes each wait in milliseconds, so a test can compare the exact pauses. It
    // captures this fixture, which is why the earlier hook is kept and put back in TearDown.
    m_before = platform::SetSleepHook([this](DWORD ms) { m_waits.push_back(ms); });
    m_definition = m_folder.Path() + "/Roads.sd";
    // Binary mode keeps the line feed and control bytes unchanged. The temporary stream closes at
    // the end of the statement, so the file is complete before it is used.
    std::ofstream(m_definition, std::ios::binary) << kDefinitionBytes;
    m_configuration = CreateByClsid<IServerObjectConfiguration>(CLSID_LHBServerObjectConfiguration);
    // A fatal failure in SetUp makes gtest skip the test body, which would otherwise use a null
    // configuration.
    ASSERT_TRUE(m_configuration);
    m_configuration.TryAs<ILHBServerObjectConfiguration>()->put_ServiceDefinitionPath(
        Bstr::FromUtf8(m_definition).Get());
    m_tracker = MakeObject<RecordingTracker>();
  }
  void TearDown() override {
    // Must happen before the fixture goes away, or a later wait would call into a destroyed
    // object.
    platform::SetSleepHook(m_before);
    PortalSiteTest::TearDown();
  }

  PortalPublishingModule& Publishing() { return m_site.Module<PortalPublishingModule>(); }
  // The cast relies on m_tracker holding nothing but RecordingTracker objects; the tests that
  // replace it keep to this.
  RecordingTracker& Tracker() { return *static_cast<RecordingTracker*>(m_tracker.Get()); }

  HRESULT Publish(VARIANT_BOOL uploadOnly = VARIANT_FALSE, VARIANT_BOOL overwrite = VARIANT_FALSE,
                  const char16_t* folder = nullptr) {
    // Set again for every call, because the admin object uses a tracker for a single publication.
    m_admin->SetCancelTracker(m_tracker.Get());
    // Cleared first, so an id found afterwards was handed out by this call, and an empty one means
    // that none was.
    m_mapId = Bstr();
    m_featureId = Bstr();
    // The temporary Bstr made for the folder lives until the end of this full expression, and so
    // through the whole call.
    return m_admin->PublishServiceDefinition(m_configuration.Get(), uploadOnly, overwrite, 0,
                                             m_mapId.Put(), m_featureId.Put(),
                                             folder ? Bstr(folder).Get() : nullptr);
  }
  std::vector<RecordedRequest> RequestsEndingIn(const std::string& tail) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : Requests()) {
      // The length is compared first, because for a path shorter than the tail the unsigned
      // subtraction would wrap around. The comparison is case-sensitive: "/Update" and "/update"
      // are different endings.
      if (request.path.size() >= tail.size() &&
          request.path.compare(request.path.size() - tail.size(), tail.size(), tail) == 0) {
        found.push_back(request);
      }
    }
    return found;
  }
  // Gives the ids in the order of deletion, which the clean-up tests compare.
  Ids DeletedIds() const {
    Ids ids;
    const std::string prefix = "/portal/sharing/content/users/publisher/items/";
    for (const RecordedRequest& request : RequestsEndingIn("/delete")) {
      // Cuts the id out between the prefix and the 7 characters of "/delete":
      // ".../items/map-1/delete" gives "map-1".
      ids.push_back(request.path.substr(prefix.size(), request.path.size() - prefix.size() - 7));
    }
    return ids;
  }
  // Every job's status queries answer `answers` in turn.
  void ScriptJobs(std::vector<JsonValue> map, std::vector<JsonValue> feature) {
    // The names are the job ids the module gives to its first publication, so a test that scripts
    // jobs in a loop resets the site first. The last answer of a list repeats; an empty list
    // leaves the job to finish normally.
    Publishing().SetJobAnswers("job-map-1", std::move(map));
    Publishing().SetJobAnswers("job-fs-1", std::move(feature));
  }
  void SetJobWaitSeconds(DWORD seconds) {
    // The key's path depends on the installation and has to be mapped first; writing to the
    // unmapped path could miss the place where the setting is read.
    OLECHAR mapped[kRegistryPathChars];
    MapRegistryPathForInstallation(kInternetSettingsKey, mapped);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, mapped, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"PortalPublishJobWaitSeconds", 0, REG_DWORD,
                             reinterpret_cast<const BYTE*>(&seconds), sizeof(seconds)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The line feed and control characters would reveal a text conversion on the way. There is no
  // zero byte, so the string made from it in the upload check has the full length.
  static constexpr const char* kDefinitionBytes = "SD package\n\x01\x02 roads";
  TempRegistry m_registry;
  TempEnvironmentFolder m_folder{"LTV_PUBLISH_TEST_DIR", "ltv-publish"};
  std::string m_definition;
  ComPtr<IServerObjectConfiguration> m_configuration;
  ComPtr<ICancelTracker> m_tracker;
  Bstr m_mapId;
  Bstr m_featureId;
  std::vector<DWORD> m_waits;
  platform::SleepHook m_before;
};

TEST_F(PublishingTest, UploadsUnpacksPublishesFollowsTheJobsAndHandsOutTheIds) {
  // Two answers mean two polls, each after a wait of 3 s; this explains the two entries of 3000
  // expected in m_waits.
  Publishing().SetUnpackingStatuses({"processing", "completed"});
  ASSERT_EQ(Publish(), S_OK);
  EXPECT_EQ(m_mapId.ToUtf8(), "map-1");
  EXPECT_EQ(m_featureId.ToUtf8(), "fs-1");

  // The file went up in one part, as it is on disk, into the root folder.
  const auto uploads = Publishing().Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].title, "Roads");
  EXPECT_EQ(uploads[0].fileName, "Roads.sd");
  EXPECT_EQ(uploads[0].folderId, "");
  EXPECT_EQ(uploads[0].bytes, std::string(kDefinitionBytes));
  EXPECT_EQ(uploads[0].parts, 1);
  EXPECT_TRUE(uploads[0].committed);

  const auto publish = RequestsEndingIn("/publish");
  ASSERT_EQ(publish.size(), 1u);
  EXPECT_EQ(publish[0].method, "POST");
  EXPECT_EQ(publish[0].path, "/portal/sharing/rest/content/users/publisher/publish");
  // The comparison covers the complete set of fields, so it also shows that "overwrite" is left
  // out when it was not asked for.
  EXPECT_EQ(publish[0].fields, (NameValues{{"f", "json"},
                                           {"itemid", "sd-1"},
                                           {"filetype", "serviceDefinition"},
                                           {"buildInitialCache", "false"}}));
  const auto status = RequestsEndingIn("/items/map-1/status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(status[0].method, "POST");
  EXPECT_EQ(status[0].path, "/portal/sharing/content/users/publisher/items/map-1/status");
  // The job id travels in the query, where "f" does not appear; the recorded fields show the two
  // together.
  EXPECT_EQ(status[0].query, "jobid=job-map-1");
  EXPECT_EQ(status[0].fields, (NameValues{{"jobid", "job-map-1"}, {"f", "json"}}));
  EXPECT_EQ(RequestsEndingIn("/items/fs-1/status").size(), 1u);
  EXPECT_EQ(RequestsEndingIn("/Update").size(), 0u);
  EXPECT_EQ(DeletedIds(), Ids{});
  // After a success the uploaded definition stays beside the two services made from it.
  EXPECT_EQ(Content().ItemIds(), (Ids{"sd-1", "map-1", "fs-1"}));

  EXPECT_EQ(Tracker().messages, (Messages{kUploading, kExtracting, kPublishing, kPostProcessing}));
  // Two unpacking polls 3 s apart; both jobs were done in the first cycle.
  EXPECT_EQ(m_waits, (std::vector<DWORD>{3000, 3000}));
  // Every request carried the user's token.
  for (const RecordedRequest& request : Requests()) {
    EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + kUserToken);
  }
}

TEST_F(PublishingTest, AFolderThePortalKnowsTakesTheUploadAndThePublish) {
  // The portal's title is "Maps" while the first case asks for "maps", so folders are matched
  // without regard to case and addressed by their id. The unknown name in the second case goes to
  // the root folder and does not fail.
  Content().SetFolders(kPortalUser, JsonValue::array({JsonValue{{"title", "Maps"}, {"id", "f7"}}}));
  struct Case {
    const char16_t* folder;
    std::string addItem;
    std::string publish;
  };
  for (const Case& c :
       {Case{u"maps", "/portal/sharing/rest/content/users/publisher/f7/addItem",
             "/portal/sharing/rest/content/users/publisher/f7/publish"},
        Case{u"Elsewhere", "/portal/sharing/rest/content/users/publisher/addItem",
             "/portal/sharing/rest/content/users/publisher/publish"}}) {
    SCOPED_TRACE(c.addItem);
    // The site is not reset between the cases, so the log is cleared to keep the first
    // publication's requests out of the second's counts.
    m_site.Server().ClearLog();
    ASSERT_EQ(Publish(VARIANT_FALSE, VARIANT_FALSE, c.folder), S_OK);
    ASSERT_EQ(RequestsEndingIn("/addItem").size(), 1u);
    EXPECT_EQ(RequestsEndingIn("/addItem")[0].path, c.addItem);
    ASSERT_EQ(RequestsEndingIn("/publish").size(), 1u);
    EXPECT_EQ(RequestsEndingIn("/publish")[0].path, c.publish);
  }
}

TEST_F(PublishingTest, UploadOnlyLeavesTheItemAndPublishesNothing) {
  m_admin->SetCancelTracker(m_tracker.Get());
  BSTR map = reinterpret_cast<BSTR>(this);  // untouched values are seen as they were
  BSTR feature = map;
  // Calls the admin object directly, because Publish would clear the ids first and hide whether
  // the call had touched them.
  EXPECT_EQ(m_admin->PublishServiceDefinition(m_configuration.Get(), VARIANT_TRUE, VARIANT_FALSE, 0,
                                              &map, &feature, nullptr),
            S_OK);
  EXPECT_EQ(map, reinterpret_cast<BSTR>(this));
  EXPECT_EQ(feature, reinterpret_cast<BSTR>(this));
  EXPECT_EQ(RequestsEndingIn("/publish").size(), 0u);
  // Not even the unpacking is polled, which is also why no wait is recorded.
  EXPECT_EQ(RequestsEndingIn("/status").size(), 0u);
  EXPECT_EQ(Content().ItemIds(), Ids{"sd-1"});
  EXPECT_EQ(m_waits, std::vector<DWORD>{});
}

TEST_F(PublishingTest, AFileLargerThanOnePartGoesInRangesReadFromDisk) {
  // One full part and 100 bytes more, the smallest kind of file that needs a second, short part.
  std::string bytes(static_cast<std::size_t>(platform::kPortalUploadPartBytes) + 100, '\0');
  // The pattern repeats every 251 bytes, so a range read from a wrong offset gives another
  // checksum unless it is off by a multiple of 251.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::ofstream(m_definition, std::ios::binary | std::ios::trunc) << bytes;
  ASSERT_EQ(Publish(VARIANT_TRUE), S_OK);
  const auto parts = RequestsEndingIn("/addPart");
  ASSERT_EQ(parts.size(), 2u);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(i);
    // Part numbers count from 1, while the offsets into the file start at 0.
    EXPECT_EQ(parts[i].Field("partNum"), std::to_string(i + 1));
    ASSERT_EQ(parts[i].parts.size(), 3u);
    const RecordedPart& file = parts[i].parts[2];
    const std::size_t offset = i * static_cast<std::size_t>(platform::kPortalUploadPartBytes);
    // For the first part the range is a whole part from offset 0; for the second it is the
    // remaining 100 bytes.
    const std::string expected = bytes.substr(offset, i == 0 ? platform::kPortalUploadPartBytes : 100);
    EXPECT_EQ(file.size, expected.size());
    // A part is compared by size and checksum instead of by its bytes.
    EXPECT_EQ(file.checksum, Fnv1a64(expected));
  }
}

TEST_F(PublishingTest, OverwriteSendsTheFlagAndUpdatesTheFeatureService) {
  ASSERT_EQ(Publish(VARIANT_FALSE, VARIANT_TRUE), S_OK);
  const auto publish = RequestsEndingIn("/publish");
  ASSERT_EQ(publish.size(), 1u);
  EXPECT_EQ(publish[0].Field("overwrite"), "true");
  const auto update = RequestsEndingIn("/Update");
  ASSERT_EQ(update.size(), 1u);
  // The extra update goes to the feature service fs-1; the single match shows that the map service
  // gets none.
  EXPECT_EQ(update[0].path, "/portal/sharing/rest/content/users/publisher/items/fs-1/Update");
  EXPECT_EQ(update[0].fields, (NameValues{{"f", "json"}, {"text", "{}"}, {"overwrite", "true"}}));

  // An overwrite of 1 is no VARIANT_TRUE: neither the flag nor the update.
  m_site.Server().ClearLog();
  // VARIANT_TRUE is -1, so a test for "not zero" would take this 1 for an overwrite.
  ASSERT_EQ(Publish(VARIANT_FALSE, 1), S_OK);
  EXPECT_EQ(RequestsEndingIn("/publish")[0].Field("overwrite"), "");
  EXPECT_EQ(RequestsEndingIn("/Update").size(), 0u);
}

TEST_F(PublishingTest, ARefusalShowsTheMessageWithItsLineFeedsAsBlanks) {
  struct Case {
    JsonValue first;
    std::u16string description;
  };
  // In the first case each line feed of the portal's message becomes one blank. The second has an
  // error without a message, so a fixed text is shown instead of an empty one.
  const Case cases[] = {
      {JsonValue{{"success", false}, {"error", {{"message", "Service name\nalready\nin use"}}}},
       u"Service name already in use"},
      {JsonValue{{"success", false}, {"error", {{"code", 400}}}},
       u"Publish call failed on Lintra Hub / Portal."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.dump());
    Publishing().SetPublishAnswer(JsonValue{{"services", JsonValue::array({c.first})}});
    EXPECT_EQ(Publish(), E_FAIL);
    EXPECT_EQ(TakeThreadError().description, c.description);
  }
  EXPECT_EQ(DeletedIds(), Ids{});
  // Two refused publications without a reset leave two uploaded definitions; a refusal deletes
  // nothing.
  EXPECT_EQ(Content().ItemIds(), (Ids{"sd-1", "sd-2"}));
  EXPECT_EQ(RequestsEndingIn("/status").size(), 2u);  // the unpacking queries only
}

TEST_F(PublishingTest, APublishAnswerWithoutServicesFailsWithItsText) {
  // The three shapes are a missing list, an empty one and an object where an array belongs. All
  // give the same text.
  for (const char* answer : {R"({})", R"({"services":[]})", R"({"services":{}})"}) {
    SCOPED_TRACE(answer);
    Publishing().SetPublishAnswer(JsonValue::parse(answer));
    EXPECT_EQ(Publish(), E_FAIL);
    EXPECT_EQ(TakeThreadError().description, u"The portal's publish answer names no service.");
  }
}

TEST_F(PublishingTest, AFailedJobBecomesItsResultCode) {
  struct Case {
    const char* status;
    const char* message;
    HRESULT result;
  };
  // The status is compared without regard to case, and the code is looked for anywhere in the
  // message. When both codes occur, 001495 wins even though it stands second. "1495" without its
  // leading zeros does not match and gives E_FAIL.
  for (const Case& c : {Case{"failed", "ERROR 001495: no licence", E_LHB_PUBLISH_ERROR_001495},
                        Case{"FAILED", "ERROR 001567 in layer", E_LHB_PUBLISH_ERROR_001567},
                        Case{"failed", "001567 and 001495", E_LHB_PUBLISH_ERROR_001495},
                        Case{"failed", "error 1495", E_FAIL}}) {
    SCOPED_TRACE(c.message);
    // Starts the ids and the request log afresh, so every case finds map-1 and fs-1 again. The
    // waits belong to the fixture and must be cleared separately.
    m_site.Reset();
    m_waits.clear();
    ScriptJobs({JsonValue{{"status", c.status}, {"statusMessage", c.message}}}, {});
    m_tracker = MakeObject<RecordingTracker>();
    EXPECT_EQ(Publish(), c.result);
    // The failed map service's item goes; the feature service's id is handed out.
    EXPECT_EQ(DeletedIds(), Ids{"map-1"});
    EXPECT_EQ(Content().ItemIds(), (Ids{"sd-1", "fs-1"}));
    EXPECT_TRUE(m_mapId.Empty());
    EXPECT_EQ(m_featureId.ToUtf8(), "fs-1");
    EXPECT_EQ(Tracker().messages.back(), kFailed);
    // A "failed" answer is asked again six times, 5 s apart, before it counts; the end path
    // waits 3 s once more.
    EXPECT_EQ(RequestsEndingIn("/items/map-1/status").size(), 6u);
    EXPECT_EQ(m_waits, (std::vector<DWORD>{3000, 5000, 5000, 5000, 5000, 5000, 5000, 3000}));
  }
}

TEST_F(PublishingTest, TheCleanUpRemovesOnlyWhatFailed) {
  struct Case {
    const char* name;
    JsonValue mapAnswer;
    JsonValue featureAnswer;
    Ids deleted;
    std::string mapId;
    std::string featureId;
  };
  const JsonValue failed{{"status", "failed"}, {"statusMessage", "broken"}};
  const JsonValue processing{{"status", "processing"}};
  // The definition sd-1 is deleted only when both services failed; while one is left, it stays. A
  // map job still reporting "processing" beside a completed feature job loses nothing, and both
  // ids are handed out.
  const Case cases[] = {
      {"both failed", failed, failed, {"map-1", "fs-1", "sd-1"}, "", ""},
      {"map processing counts as done", processing, JsonValue{{"status", "completed"}}, {},
       "map-1", "fs-1"},
      {"feature failed", JsonValue{{"status", "completed"}}, failed, {"fs-1"}, "map-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.Reset();
    // Has the same title and type as the published map service, so a clean-up that went by title
    // instead of by id would hit it.
    Content().AddItem(MakePortalItem("mine", kPortalUser, "Roads", "Map Service"));
    ScriptJobs({c.mapAnswer}, {c.featureAnswer});
    // The result is not looked at here; the cases differ in what is deleted and which ids come
    // back.
    Publish();
    EXPECT_EQ(DeletedIds(), c.deleted);
    EXPECT_EQ(m_mapId.ToUtf8(), c.mapId);
    EXPECT_EQ(m_featureId.ToUtf8(), c.featureId);
    // The user's other items are never touched.
    EXPECT_EQ(Content().ItemIds().front(), "mine");
  }
}

TEST_F(PublishingTest, AFeatureServiceWithoutAJobFailsAndGoes) {
  // The text "NULL" as job id counts as no job, and the type is recognised in small letters as
  // well. The map service has a proper job, so it is kept while f9 is removed.
  Publishing().SetPublishAnswer(JsonValue{
      {"services", JsonValue::array({JsonValue{{"type", "Map Service"},
                                               {"serviceItemId", "m9"},
                                               {"jobId", "jm"}},
                                     JsonValue{{"type", "feature service"},
                                               {"serviceItemId", "f9"},
                                               {"jobId", "NULL"}}})}});
  EXPECT_EQ(Publish(), E_FAIL);
  EXPECT_EQ(DeletedIds(), Ids{"f9"});
  EXPECT_EQ(m_mapId.ToUtf8(), "m9");
  EXPECT_TRUE(m_featureId.Empty());
  EXPECT_EQ(Tracker().messages.back(), kFailed);
}

TEST_F(PublishingTest, AServiceWithAnErrorOrWithoutAnItemEndsTheWaitAsAFailure) {
  struct Case {
    JsonValue map;
    Ids deleted;
  };
  // The first map service carries an error and an item, which is removed. The second has a job but
  // no item id, so there is nothing to delete. The sound feature service keeps its id in both
  // cases, although the publication as a whole fails.
  const Case cases[] = {
      {JsonValue{{"type", "Map Service"},
                 {"serviceItemId", "m9"},
                 {"error", {{"message", "tiling failed"}}}},
       {"m9"}},
      {JsonValue{{"type", "Map Service"}, {"jobId", "jm"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map.dump());
    m_site.Reset();
    Publishing().SetPublishAnswer(JsonValue{
        {"services",
         JsonValue::array({c.map, JsonValue{{"type", "Feature Service"},
                                            {"serviceItemId", "f9"},
                                            {"jobId", "jf"}}})}});
    EXPECT_EQ(Publish(), E_FAIL);
    EXPECT_FALSE(TakeThreadError().description.empty());
    EXPECT_EQ(DeletedIds(), c.deleted);
    EXPECT_TRUE(m_mapId.Empty());
    EXPECT_EQ(m_featureId.ToUtf8(), "f9");
  }
}

TEST_F(PublishingTest, JobIdsGoIntoTheQueryEncodedAndThoseThatWouldBreakItAreRefused) {
  struct Case {
    const char* jobId;
    const char* query;  // nullptr: no status request goes out
  };
  // The blank, "+" and "=" are percent-encoded; a bare "+" in a query is commonly read as a blank.
  // Ids with "&", "/" or "#" are refused, so their job cannot be followed and the service counts
  // as failed.
  for (const Case& c : {Case{"j 1+2=3", "jobid=j%201%2B2%3D3"}, Case{"j&f=html", nullptr},
                        Case{"j/../x", nullptr}, Case{"j#x", nullptr}}) {
    SCOPED_TRACE(c.jobId);
    m_site.Reset();
    Publishing().SetPublishAnswer(JsonValue{
        {"services", JsonValue::array({JsonValue{
                         {"type", "Map Service"}, {"serviceItemId", "m9"}, {"jobId", c.jobId}}})}});
    const HRESULT hr = Publish();
    const auto status = RequestsEndingIn("/items/m9/status");
    if (c.query) {
      EXPECT_EQ(hr, S_OK);
      ASSERT_EQ(status.size(), 1u);
      EXPECT_EQ(status[0].query, c.query);
      // Decoded by the server, the field equals the id the portal gave out.
      EXPECT_EQ(status[0].Field("jobid"), c.jobId);
    } else {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(status.size(), 0u);
      // Without a status the service's item is removed, as after a failed job.
      EXPECT_EQ(DeletedIds(), Ids{"m9"});
    }
  }
}

TEST_F(PublishingTest, AnUnansweredStatusIsAskedAgainFiveSecondsApart) {
  // The two null entries stand for queries without a usable answer. They lead to another query and
  // not to a failure: three queries with 5 s between them, after the 3 s of unpacking.
  ScriptJobs({nullptr, nullptr, JsonValue{{"status", "completed"}}}, {});
  ASSERT_EQ(Publish(), S_OK);
  EXPECT_EQ(RequestsEndingIn("/items/map-1/status").size(), 3u);
  EXPECT_EQ(m_waits, (std::vector<DWORD>{3000, 5000, 5000}));
}

TEST_F(PublishingTest, AJobThatNeverEndsIsBoundedBySetting) {
  SetJobWaitSeconds(20);
  // Neither status ends the wait, and each one repeats, so the limit of 20 s is what stops the
  // loop.
  ScriptJobs({JsonValue{{"status", "processing"}}}, {JsonValue{{"status", "executing"}}});
  EXPECT_EQ(Publish(), E_FAIL);
  const std::u16string description = TakeThreadError().description;
  EXPECT_NE(description.find(u"20 seconds"), std::u16string::npos);
  // Unpacking 3 s, then a cycle every 3 s until 20 s of job wait, then the end path's 3 s.
  EXPECT_EQ(m_waits, (std::vector<DWORD>{3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000, 3000}));
  // The queries fall at 0, 3, 6 and so on up to 21 s of job wait. At 18 s the limit is not yet
  // reached, at 21 s it is passed, which makes eight queries with seven waits between them.
  EXPECT_EQ(RequestsEndingIn("/items/fs-1/status").size(), 8u);
  // Running into the limit is reported as cancelling and not as a server-side failure, which fits
  // with the items being kept.
  EXPECT_EQ(Tracker().messages.back(), kCanceling);
  // Nothing failed: every item stays and the ids are handed out.
  EXPECT_EQ(DeletedIds(), Ids{});
  EXPECT_EQ(m_mapId.ToUtf8(), "map-1");
  EXPECT_EQ(m_featureId.ToUtf8(), "fs-1");
}

TEST_F(PublishingTest, CancellingAtEachPointLeavesWhatTheRoadKeeps) {
  struct Case {
    const char* name;
    int stopAt;
    HRESULT result;
    Messages messages;
    Ids items;
    bool published;
  };
  // Continue queries: 1 uploading, 2 extracting, 3 the first unpacking poll, 4 publishing,
  // 5 post-processing, 6 the first job cycle.
  const Case cases[] = {
      {"before the upload (not looked at)", 1, S_OK,
       {kUploading, kExtracting, kPublishing, kPostProcessing}, {"sd-1", "map-1", "fs-1"}, true},
      {"while unpacking", 3, E_FAIL, {kUploading, kExtracting, kCanceling}, {"sd-1"}, false},
      {"while the jobs run", 6, E_FAIL,
       {kUploading, kExtracting, kPublishing, kPostProcessing, kCanceling},
       {"sd-1", "map-1", "fs-1"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_site.Reset();
    Publishing().SetUnpackingStatuses({"processing", "completed"});
    // Jobs that do not finish by themselves keep the job cycle going, so the stop at the sixth
    // query decides the outcome.
    ScriptJobs({JsonValue{{"status", "processing"}}}, {JsonValue{{"status", "executing"}}});
    m_tracker = MakeObject<RecordingTracker>();
    // Set on the new tracker, whose count starts at 0; the old tracker would carry on with the
    // queries of the case before.
    Tracker().stopAt = c.stopAt;
    // The answer to the first query is not acted on, so this case must be able to finish. Empty
    // scripts take back the endless jobs set above.
    if (c.stopAt == 1) ScriptJobs({}, {});
    EXPECT_EQ(Publish(), c.result);
    EXPECT_EQ(Tracker().messages, c.messages);
    EXPECT_EQ(Content().ItemIds(), c.items);
    // Cancelling removes nothing: what was uploaded or published up to that point stays in the
    // portal.
    EXPECT_EQ(DeletedIds(), Ids{});
    EXPECT_EQ(RequestsEndingIn("/publish").size(), c.published ? 1u : 0u);
  }
}

TEST_F(PublishingTest, UnpackingThatFailsOrTellsNothingIsAFailure) {
  // An empty status is treated like "failed" and not as a reason to poll again. The uploaded
  // definition stays, but no publish request follows.
  for (const char* status : {"failed", ""}) {
    SCOPED_TRACE(status);
    m_site.Reset();
    Publishing().SetUnpackingStatuses({status});
    EXPECT_EQ(Publish(), E_FAIL);
    EXPECT_FALSE(TakeThreadError().description.empty());
    EXPECT_EQ(RequestsEndingIn("/publish").size(), 0u);
    EXPECT_EQ(Content().ItemIds(), Ids{"sd-1"});
  }
}

TEST_F(PublishingTest, NothingIsUploadedWithoutADefinitionOrConfiguration) {
  EXPECT_EQ(m_admin->PublishServiceDefinition(nullptr, VARIANT_FALSE, VARIANT_FALSE, 0, nullptr,
                                              nullptr, nullptr),
            E_FAIL);
  // The configuration still names the path; the file behind it is gone. The call has to notice
  // this before the upload starts, as the missing addItem request shows.
  std::filesystem::remove(m_definition);
  EXPECT_EQ(Publish(), E_FAIL);
  EXPECT_FALSE(TakeThreadError().description.empty());
  EXPECT_EQ(RequestsEndingIn("/addItem").size(), 0u);
}

TEST_F(PublishingTest, AddConfigurationPublishesIntoTheRootAndUsesTheTrackerOnce) {
  m_admin->SetCancelTracker(m_tracker.Get());
  EXPECT_EQ(As<IServerObjectAdmin>()->AddConfiguration(m_configuration.Get()), S_OK);
  EXPECT_EQ(RequestsEndingIn("/publish")[0].path,
            "/portal/sharing/rest/content/users/publisher/publish");
  const std::size_t shown = Tracker().messages.size();
  EXPECT_GT(shown, 0u);
  // The second publication succeeds as well but adds no message: the tracker was given up after
  // the first, and whoever wants progress again must set it again.
  EXPECT_EQ(As<IServerObjectAdmin>()->AddConfiguration(m_configuration.Get()), S_OK);
  EXPECT_EQ(Tracker().messages.size(), shown);
}

TEST_F(PublishingTest, TheUploaderRefusesWhatCannotStandInAPathBeforeAnyRequest) {
  ComPtr<IPortalItemUploader> uploader;
  ASSERT_EQ(BqCreateInstance(CLSID_PortalItemUploader, uploader.Put()), S_OK);
  const Bstr path = Bstr::FromUtf8(m_definition);
  // Fills in the arguments that do not matter here and leaves the kind, the folder and the file to
  // vary. The temporary folder string lives until UploadItem has returned.
  auto upload = [&](LONG kind, const char16_t* folder, const Bstr& file) {
    Bstr address;
    Bstr id;
    return uploader->UploadItem(nullptr, nullptr, nullptr, kind, nullptr, nullptr, nullptr,
                                nullptr, file.Get(), folder ? Bstr(folder).Get() : nullptr,
                                nullptr, 0.0, 0.0, 0.0, 0.0, VARIANT_TRUE, address.Put(),
                                id.Put());
  };
  // The uploader needs SetRequestTarget first; without a target even valid arguments give
  // E_UNEXPECTED.
  EXPECT_EQ(upload(kPortalItemKindServiceDefinition, nullptr, path), E_UNEXPECTED);
  // The user name becomes one segment of the request path, so a "/" in it is refused when the
  // target is set.
  EXPECT_EQ(uploader->SetRequestTarget(m_requester.Get(), Bstr(u"https://h/").Get(),
                                       Bstr(u"a/b").Get()),
            E_INVALIDARG);
  ASSERT_EQ(uploader->SetRequestTarget(m_requester.Get(), Bstr::FromUtf8(m_site.Url("/")).Get(),
                                       Bstr(u"publisher").Get()),
            S_OK);
  struct Case {
    LONG kind;
    const char16_t* folder;
    std::string file;
  };
  // The first row varies the kind. The others stay with kind 19 and vary the folder, with a slash
  // or "..", or the file, which is once a directory and once missing.
  for (const Case& c : {Case{7, nullptr, m_definition}, Case{19, u"a/b", m_definition},
                        Case{19, u"..", m_definition}, Case{19, nullptr, m_folder.Path()},
                        Case{19, nullptr, m_definition + ".missing"}}) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(upload(c.kind, c.folder, Bstr::FromUtf8(c.file)), E_INVALIDARG);
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  Bstr status;
  // The item id of a status query goes into the path too, so ".." is refused here in the same way.
  EXPECT_EQ(uploader->GetItemStatus(nullptr, nullptr, Bstr(u"..").Get(), status.Put()),
            E_INVALIDARG);
  // One check at the end covers every refusal above: none of them reached the portal.
  EXPECT_EQ(Requests().size(), 0u);
}

}  // namespace
}  // namespace ltv::test
