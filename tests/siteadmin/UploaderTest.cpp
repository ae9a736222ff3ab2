// Uploader against the local test site: where files are cut into parts, the retry budget, the
// size refusal, cancelling, the progress shown and the part size setting.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/siteadmin/IAdminUploader.h"
#include "LTVClient/siteadmin/IServiceUploader.h"
#include "LTVClient/siteadmin/IUploadItem.h"
#include "LTVClient/siteadmin/IUploader.h"
#include "LTVClient/siteadmin/IUploadsClient.h"
#include "UploadsTestSupport.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "support/TempEnvironmentFolder.h"
#include "support/TempRegistry.h"
#include "support/UploadsModule.h"

namespace ltv::test {
namespace {

// Runs the uploader against a local site and judges it by what the site stored, which requests it
// logged, which pauses were asked for and what the cancel tracker recorded. Bound writes the part
// size setting, keeps a connection in the fixture and initializes an uploader with it, in that
// order, because Init is what takes the setting. Upload then writes a pattern file and sends it
// through the admin or the service interface. With a part size of 1000 bytes a few kilobytes are
// enough to reach the multipart path. Tests with several cases clear the request log between
// uploads where they count requests.
constexpr LONG kPart = 1000;  // the part size the tests set through the setting

// Must run before the Init that is to see the value. The ASSERT leaves only this helper when the
// key can't be opened, so the calling test goes on, but the null key is never used.
void SetPartSizeSetting(DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\QUOR\\Plinth\\Internet Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key, u"UploadPartSizeInBytes", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// A null item skips the getter and yields the id of an untouched Bstr, so the lookup that follows
// fails as a test failure and not as a crash.
std::string IdOf(IUploadItem* item) {
  Bstr id;
  if (item) item->get_ItemID(id.Put());
  return id.ToUtf8();
}

// Each test gets its own registry, file folder and site, and a sleep hook that notes the requested
// pauses without waiting, so that the retry tests don't really take a minute per case.
class UploaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    m_previousSleep = platform::SetSleepHook([this](DWORD ms) { m_pauses.push_back(ms); });
  }
  // The hook captures this fixture, so it has to be taken out before the fixture is destroyed; a
  // later sleep would otherwise write to a dead m_pauses.
  void TearDown() override { platform::SetSleepHook(m_previousSleep); }

  // An uploader bound to an admin connection of the site, with the part size setting given.
  ComPtr<IUploader> Bound(std::optional<DWORD> partSize = kPart) {
    // Without a value the registry is left as it is: this gives the default only while no earlier
    // call has stored a setting.
    if (partSize) SetPartSizeSetting(*partSize);
    m_connection = MakeObject<UploadsConnection>(m_site, 1, m_site.Url("/admin"));
    ComPtr<IUploader> uploader = CreateByClsid<IUploader>(CLSID_Uploader);
    EXPECT_EQ(uploader->Init(m_connection.Get()), S_OK);
    return uploader;
  }
  // Uploads `size` pattern bytes as roads.sd, to the site's area or to the Roads service.
  HRESULT Upload(IUploader* uploader, std::size_t size, bool toService, ICancelTracker* tracker,
                 ComPtr<IUploadItem>& outItem) {
    // The local name is the same for each size, which is why the tests can expect "roads.sd" as
    // the item name and "roads.sd.0", "roads.sd.1" and so on for the parts.
    const Bstr path(
        platform::Utf8ToUtf16(WriteFile(m_files.Path(), "roads.sd", PatternBytes(size))));
    if (!toService) {
      // The raw pointer is wrapped to reach the other interface. Both temporaries live until the
      // end of the full expression, so the object stays referenced during the call.
      return ComPtr<IUploader>(uploader).TryAs<IAdminUploader>()->Upload(
          path.Get(), Bstr(u"Roads").Get(), tracker, outItem.Put());
    }
    return ComPtr<IUploader>(uploader).TryAs<IServiceUploader>()->Upload(
        path.Get(), Bstr(u"Roads").Get(), ServiceName(u"Roads", u"GPServer").Get(), tracker,
        outItem.Put());
  }
  // Matches whole endings only: "/upload" finds neither "/uploads/info" nor "/uploadPart", and
  // "/register" does not find "/register/". The length is compared first because the subtraction
  // is unsigned: for a path shorter than the tail it would wrap, and compare would throw.
  std::vector<std::string> PathsEndingIn(const std::string& tail) const {
    std::vector<std::string> paths;
    for (const RecordedRequest& r : m_site.Server().Requests()) {
      if (r.path.size() >= tail.size() &&
          r.path.compare(r.path.size() - tail.size(), tail.size(), tail) == 0) {
        paths.push_back(r.path);
      }
    }
    return paths;
  }
  UploadsModule& Uploads() { return m_site.Module<UploadsModule>(); }

  TempRegistry m_registry;
  TempEnvironmentFolder m_files{"LTV_UPLOADER_TEST_FILES", "uploader"};
  LocalTestSite m_site;
  // Declared after m_site, so it is released before the site it was made with.
  ComPtr<ILTVServerConnection4> m_connection;
  // The requested pauses in milliseconds, in the order they were asked for.
  std::vector<DWORD> m_pauses;
  platform::SleepHook m_previousSleep;
};

TEST_F(UploaderTest, FilesLongerThanThePartSizeGoUpInPartsThatReassembleTheFile) {
  struct Case {
    std::size_t size;
    std::vector<std::uint64_t> parts;  // empty: one request
  };
  // A file is cut only when it is longer than the part size: 1000 bytes go up in one request, 1001
  // as 1000 and 1. 2500 bytes leave a last part of 500, and 3000 make exactly three parts with no
  // empty fourth. An empty file still takes one request.
  const Case cases[] = {
      {kPart - 1, {}},
      {kPart, {}},
      {kPart + 1, {kPart, 1}},
      {kPart * 5 / 2, {kPart, kPart, kPart / 2}},
      {kPart * 3, {kPart, kPart, kPart}},
      {0, {}},
  };
  ComPtr<IUploader> uploader = Bound();
  for (const bool toService : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.size) + (toService ? " to the service" : " to the site"));
      m_site.ClearLog();
      ComPtr<IUploadItem> item;
      ASSERT_EQ(Upload(uploader.Get(), c.size, toService, nullptr, item), S_OK);
      // Items of earlier cases stay on the site here, so the record is looked up by the id that
      // this upload returned.
      const auto stored = Uploads().Item(IdOf(item.Get()));
      ASSERT_TRUE(stored);
      EXPECT_EQ(stored->service, toService ? "Roads/GPServer" : "");
      EXPECT_TRUE(stored->committed);
      EXPECT_EQ(stored->content, PatternBytes(c.size));
      EXPECT_EQ(stored->description, "Roads");
      if (c.parts.empty()) {
        EXPECT_EQ(PathsEndingIn("/upload").size(), 1u);
        EXPECT_EQ(stored->name, "roads.sd");
        // Both spellings of the register path are checked, since an ending with a slash is not
        // matched by the one without.
        EXPECT_TRUE(PathsEndingIn("/register").empty() && PathsEndingIn("/register/").empty());
        continue;
      }
      EXPECT_TRUE(PathsEndingIn("/upload").empty());
      EXPECT_EQ(stored->name, "roads.sd");
      std::vector<int> numbers;
      for (std::size_t k = 0; k < c.parts.size(); ++k) {
        numbers.push_back(static_cast<int>(k));
        const auto part = stored->parts.find(static_cast<int>(k));
        ASSERT_NE(part, stored->parts.end());
        EXPECT_EQ(part->second.filename, "roads.sd." + std::to_string(k));
        EXPECT_EQ(part->second.size, c.parts[k]);
      }
      // The loop above proves that each expected part is there; the count proves that there is no
      // other.
      EXPECT_EQ(stored->parts.size(), c.parts.size());
      // The commit has to name the parts from 0 upwards in ascending order, for example 0, 1, 2
      // for 2500 bytes.
      EXPECT_EQ(stored->committedParts, numbers);
      EXPECT_EQ(PathsEndingIn("/commit").size(), 1u);
    }
  }
  // No upload failed in any of the cases, so nothing may have asked for a pause.
  EXPECT_TRUE(m_pauses.empty());
}

TEST_F(UploaderTest, ThreeRetriesServeTheWholeUploadEachAfterAPause) {
  struct Case {
    const char* name;
    std::map<int, int> failures;  // part number -> times it fails
    bool succeeds;
  };
  // The budget of three belongs to the upload, not to a part. Two failures of part 0 and one of
  // part 3 use it up, and the upload still succeeds; one more failure, of part 4, is the fourth
  // and ends it, though that part had not failed before.
  const Case cases[] = {
      {"one part failing three times", {{1, 3}}, true},
      {"one part failing four times", {{1, 4}}, false},
      {"two failures of part 0 and one of part 3", {{0, 2}, {3, 1}}, true},
      {"then one more, of part 4", {{0, 2}, {3, 1}, {4, 1}}, false},
  };
  ComPtr<IUploader> uploader = Bound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the items of the case before, so that the single item expected below is this
    // upload's own.
    Uploads().Reset();
    m_site.ClearLog();
    m_pauses.clear();
    for (const auto& [part, times] : c.failures) Uploads().FailPart(part, times);
    ComPtr<IUploadItem> item;
    const HRESULT hr = Upload(uploader.Get(), kPart * 5, false, nullptr, item);
    // Three pauses of 20 seconds through the replaceable clock, and never a fourth.
    EXPECT_EQ(m_pauses, (std::vector<DWORD>{20000, 20000, 20000}));
    const std::vector<UploadRecord> items = Uploads().Items();
    // A retry sends the part again to the item already registered; a second registration would
    // show up here as a second item.
    ASSERT_EQ(items.size(), 1u);
    if (c.succeeds) {
      EXPECT_EQ(hr, S_OK);
      // A part retried is listed once.
      EXPECT_EQ(items[0].committedParts, (std::vector<int>{0, 1, 2, 3, 4}));
      EXPECT_EQ(items[0].content, PatternBytes(kPart * 5));
    } else {
      EXPECT_TRUE(FAILED(hr));
      // A failed upload hands out no item, although one was registered on the site.
      EXPECT_FALSE(item);
      EXPECT_TRUE(PathsEndingIn("/commit").empty());
      // The registered item stays on the site, uncommitted.
      EXPECT_FALSE(items[0].committed);
    }
  }
}

TEST_F(UploaderTest, AServiceRefusesAFileLargerThanItsMaximum) {
  ComPtr<IUploader> uploader = Bound(std::nullopt);  // the default part size: one request
  struct Case {
    std::optional<long long> megabytes;
    std::size_t size;
    HRESULT result;
  };
  // The limit is in units of 1048576 bytes and is inclusive: with a limit of 1, a file of exactly
  // 1048576 bytes passes and one byte more is refused.
  const Case cases[] = {
      {1, (1u << 20) + 1, E_LTV_UPLOAD_TOO_LARGE},
      {1, 1u << 20, S_OK},
      {0, (1u << 20) + 1, S_OK},             // 0: no limit
      {std::nullopt, (1u << 20) + 1, S_OK},  // the service states none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    m_site.ClearLog();
    Uploads().SetMaxUploadFileSize(c.megabytes);
    // Empties the thread's error slot, so that the text read below can only come from this upload.
    SetErrorInfo(0, nullptr);
    ComPtr<IUploadItem> item;
    EXPECT_EQ(Upload(uploader.Get(), c.size, true, nullptr, item), c.result);
    // The service is asked for its limit once per upload, also when it turns out to have none.
    EXPECT_EQ(PathsEndingIn("/uploads/info").size(), 1u);
    if (c.result == S_OK) continue;
    EXPECT_FALSE(item);
    // The refusal comes before any of the file is sent.
    EXPECT_TRUE(PathsEndingIn("/upload").empty());
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description,
              u"The file to upload is larger than the maximum upload size defined by the "
              u"service.");
    // The quotation marks are part of the source text itself.
    EXPECT_EQ(error.source, u"\"quorOrbClient.Uploader\"");
  }
}

TEST_F(UploaderTest, CancellingAfterRegistrationOrAnyPartStopsBeforeTheCommit) {
  ComPtr<IUploader> uploader = Bound();
  // The checks come after the registration and after each of the three parts.
  for (int stopAt = 1; stopAt <= 4; ++stopAt) {
    SCOPED_TRACE(stopAt);
    Uploads().Reset();
    m_site.ClearLog();
    // The argument is the number of the check that answers "cancel". With 1 that is the check
    // after the registration, so no part is sent; with 4 it is the one after the third part, when
    // the whole file is up and only the commit is left.
    ComPtr<ICancelTracker> held = MakeObject<RecordingTracker>(stopAt);
    ComPtr<IUploadItem> item;
    EXPECT_EQ(Upload(uploader.Get(), kPart * 5 / 2, false, held.Get(), item), E_ABORT);
    EXPECT_EQ(TakeThreadError().description, u"The upload was cancelled.");
    EXPECT_FALSE(item);
    EXPECT_TRUE(PathsEndingIn("/commit").empty());
    // The check that stops the upload follows part number stopAt - 1, counted from one, so a stop
    // at 3 leaves two part requests.
    EXPECT_EQ(PathsEndingIn("/uploadPart").size(), static_cast<std::size_t>(stopAt - 1));
    const std::vector<UploadRecord> items = Uploads().Items();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FALSE(items[0].committed);
  }
}

TEST_F(UploaderTest, ASingleRequestUploadIsNotLookedAtForCancelling) {
  ComPtr<IUploader> uploader = Bound();
  // This tracker would cancel at its first check, so the success below, with a count of 0, shows
  // that it was never asked.
  ComPtr<ICancelTracker> tracker = MakeObject<RecordingTracker>(1);
  ComPtr<IUploadItem> item;
  EXPECT_EQ(Upload(uploader.Get(), kPart, false, tracker.Get(), item), S_OK);
  EXPECT_EQ(static_cast<RecordingTracker*>(tracker.Get())->checks, 0);
  ASSERT_TRUE(item);
  EXPECT_TRUE(Uploads().Item(IdOf(item.Get()))->committed);
}

TEST_F(UploaderTest, ProgressTextsAndStepsComeInOrder) {
  ComPtr<IUploader> uploader = Bound();
  const std::u16string start = u"Uploading file: starting...";
  const std::u16string commit = u"Uploading file: committing to server.";
  const std::u16string finish = u"Uploading file: finished.";
  struct Case {
    const char* name;
    std::size_t size;
    bool sink, stepper;
    std::vector<std::u16string> events;
  };
  // Steps follow what has been sent: one for a single request, and in parts one after each part
  // and one after the commit, four in all for 2500 bytes. Checks run after the registration and
  // after each part, even when the tracker has neither a sink nor a stepper: 1001 bytes make two
  // parts and so three checks.
  const Case cases[] = {
      {"one request", kPart, true, true, {start, u"step", finish}},
      {"in parts",
       kPart * 5 / 2,
       true,
       true,
       {start, u"check", u"Uploading file: sent 1000 of 2500 bytes.", u"step", u"check",
        u"Uploading file: sent 2000 of 2500 bytes.", u"step", u"check",
        u"Uploading file: sent 2500 of 2500 bytes.", u"step", u"check", commit, u"step", finish}},
      {"a sink without a stepper",
       kPart + 1,
       true,
       false,
       {start, u"check", u"Uploading file: sent 1000 of 1001 bytes.", u"check",
        u"Uploading file: sent 1001 of 1001 bytes.", u"check", commit, finish}},
      {"no sink", kPart + 1, false, false, {u"check", u"check", u"check"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With 0 as the first argument the tracker never cancels, so each case runs through to its
    // finish.
    ComPtr<ICancelTracker> tracker = MakeObject<RecordingTracker>(0, c.sink, c.stepper);
    ComPtr<IUploadItem> item;
    ASSERT_EQ(Upload(uploader.Get(), c.size, false, tracker.Get(), item), S_OK);
    EXPECT_EQ(static_cast<RecordingTracker*>(tracker.Get())->events, c.events);
  }
}

TEST_F(UploaderTest, PartSizeComesFromTheSettingWithinSaneBounds) {
  struct Case {
    std::optional<DWORD> stored;
    LONG expected;
  };
  // The default is 50 times 1048576. Settings above the largest LONG are cut to 2147483647; read
  // as signed numbers they would be negative. The row without a setting has to come first, because
  // Bound leaves a stored value in place when it is given none.
  const Case cases[] = {
      {std::nullopt, 52428800},
      {1000, 1000},   // the setting is taken below the smallest size put_PartSize accepts
      {0, 52428800},  // 0 would commit no part at all
      {0x80000000u, 2147483647},
      {0xFFFFFFFFu, 2147483647},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ComPtr<IUploader> uploader = Bound(c.stored);
    LONG bytes = 0;
    EXPECT_EQ(uploader->get_PartSize(&bytes), S_OK);
    EXPECT_EQ(bytes, c.expected);
  }
  ComPtr<IUploader> uploader = CreateByClsid<IUploader>(CLSID_Uploader);
  // 4194304, which is 4 times 1048576, is the smallest size the property takes, and one byte less
  // is refused.
  EXPECT_EQ(uploader->put_PartSize(4194303), E_INVALIDARG);
  EXPECT_EQ(uploader->put_PartSize(4194304), S_OK);
  LONG bytes = 0;
  uploader->get_PartSize(&bytes);
  EXPECT_EQ(bytes, 4194304);
  // Init replaces the size put before it with the stored setting, even though 1000 is below what
  // put_PartSize would take.
  SetPartSizeSetting(kPart);
  ASSERT_EQ(uploader->Init(MakeObject<UploadsConnection>(m_site, 1, m_site.Url("/admin")).Get()),
            S_OK);
  uploader->get_PartSize(&bytes);
  EXPECT_EQ(bytes, kPart);
}

TEST_F(UploaderTest, RefusesBeforeInitAndBadArgumentsWithoutARequest) {
  ComPtr<IUploader> fresh = CreateByClsid<IUploader>(CLSID_Uploader);
  ComPtr<IUploadsClient> client;
  // Before Init, asking for the client succeeds with a null result, whereas the timeout, which
  // can't be read or written yet, answers E_UNEXPECTED.
  EXPECT_EQ(fresh->get_UploadsClient(client.Put()), S_OK);
  EXPECT_FALSE(client);
  EXPECT_EQ(fresh->put_Timeout(10), E_UNEXPECTED);
  LONG seconds = 0;
  EXPECT_EQ(fresh->get_Timeout(&seconds), E_UNEXPECTED);
  EXPECT_EQ(fresh->Init(nullptr), E_INVALIDARG);
  ComPtr<IUploadItem> item;
  // The file exists and is readable, so the missing Init is the only reason for this refusal.
  EXPECT_EQ(Upload(fresh.Get(), 10, false, nullptr, item), E_UNEXPECTED);

  ComPtr<IUploader> uploader = Bound();
  ComPtr<IAdminUploader> admin = uploader.TryAs<IAdminUploader>();
  ComPtr<IServiceUploader> service = uploader.TryAs<IServiceUploader>();
  // A real file, so that the calls below that pass it are refused for their null result pointer or
  // null service name, not for the path.
  const Bstr path(platform::Utf8ToUtf16(WriteFile(m_files.Path(), "roads.sd", "x")));
  EXPECT_EQ(admin->Upload(nullptr, nullptr, nullptr, item.Put()), E_INVALIDARG);
  EXPECT_EQ(admin->Upload(Bstr(u"").Get(), nullptr, nullptr, item.Put()), E_INVALIDARG);
  EXPECT_EQ(admin->Upload(Bstr(u"/no/such/roads.sd").Get(), nullptr, nullptr, item.Put()),
            E_INVALIDARG);
  EXPECT_EQ(TakeThreadError().description, u"The file to upload does not exist or is not a file.");
  EXPECT_EQ(admin->Upload(Bstr(platform::Utf8ToUtf16(m_files.Path())).Get(), nullptr, nullptr,
                          item.Put()),
            E_INVALIDARG);  // a folder
  EXPECT_EQ(admin->Upload(path.Get(), nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(service->Upload(path.Get(), nullptr, nullptr, nullptr, item.Put()), E_INVALIDARG);
  // Covers Init as well: neither binding the uploader nor any refused call sent a request.
  EXPECT_TRUE(m_site.Server().Requests().empty());

  EXPECT_EQ(uploader->put_Timeout(77), S_OK);
  EXPECT_EQ(uploader->get_Timeout(&seconds), S_OK);
  EXPECT_EQ(seconds, 77);
  EXPECT_EQ(uploader->get_UploadsClient(client.Put()), S_OK);
  EXPECT_TRUE(client);
}

}  // namespace
}  // namespace ltv::test
