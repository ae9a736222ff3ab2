// LHBAdminPublishing: publishing a service definition, and adding a configuration by publishing it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "connection/ClientLogSettings.h"
#include "connection/ConnectionProperties.h"
#include "frame/ComponentModule.h"
#include "frame/JsonMembers.h"
#include "frame/Registration.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/StringIds.h"
#include "platform/http/BodySource.h"
#include "platform/http/PortalItemUploader.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

namespace {

// Pause between two status rounds, used for the unpacking and for the publishing jobs, and once
// more before the clean-up.
constexpr DWORD kPollMilliseconds = 3000;
// 3000 polls of 3000 ms make 9,000,000 ms, which is the 9000 seconds of kDefaultJobWaitSeconds.
// Changing one of these values breaks that match.
constexpr LONG kUnpackingPolls = 3000;
constexpr DWORD kStatusRetryMilliseconds = 5000;
// With a 5000 ms pause per attempt, this budget allows 30000 / 5000 = 6 attempts for one status
// question.
constexpr DWORD kStatusRetryBudgetMilliseconds = 30000;
// The publishing jobs' wait ends after this long (the unpacking wait's own bound) unless the
// setting below says otherwise.
constexpr DWORD kDefaultJobWaitSeconds = 9000;
constexpr const char16_t* kJobWaitSecondsValue = u"PortalPublishJobWaitSeconds";
constexpr const char16_t* kMapServiceType = u"Map Service";
constexpr const char16_t* kFeatureServiceType = u"Feature Service";

// One element of the publish answer's "services".
struct ServiceRecord {
  // Stays empty when the element could not be read; such a record matches neither service kind and
  // is passed over.
  platform::String type;
  platform::String itemId;
  // Filled by FollowJob and not by ReadRecords, so it is empty until the first round of the wait.
  platform::String jobId;
  // Marks the record whose portal item CleanUp deletes.
  bool failed = false;
};

// What one publish knows while it runs; nothing outlives the call.
class PublishRun {
 public:
  // Keeps a reference and a raw pointer, so the context and the tracker must outlive the run. Both
  // callers hold the tracker in a local ComPtr for that reason.
  PublishRun(const LHBRestAdminContext& context, ICancelTracker* tracker)
      : m_context(context), m_tracker(tracker) {}

  HRESULT Run(IServerObjectConfiguration* configuration, BSTR* outMapItemId,
              BSTR* outFeatureItemId, bool uploadOnly, bool overwrite, const OLECHAR* folder);

 private:
  bool Report(UINT textId) const;
  // Asks the tracker whether to go on without changing the text shown; false means that the user
  // cancelled.
  bool ReportNothing() const {
    return LHBRestAdminContext::ReportProgressAndContinue(m_tracker, nullptr);
  }
  // Every pause goes through here so that it is counted. The count covers time slept, not time
  // spent in requests, so the real wait can last longer than its bound.
  void Wait(DWORD milliseconds) {
    Sleep(milliseconds);
    m_waitedMilliseconds += milliseconds;
  }
  HRESULT WaitForUnpacking(IPortalItemUploader* uploader);
  HRESULT Publish(bool overwrite, ComPtr<IJsonArray>& outServices);
  void ReadRecords(IJsonArray* services);
  void WaitForJobs(IJsonArray* services);
  void FollowJob(IJsonObject* element, ServiceRecord& record);
  bool RequestStatusWithRetry(const platform::String& url, ComPtr<IJsonObject>& outAnswer);
  void EndRun();
  void MarkFailed(bool isMap, ServiceRecord& record, HRESULT result, platform::String text);
  void CleanUp();
  void HandOut(BSTR* outMapItemId, BSTR* outFeatureItemId) const;
  // A change request below "sharing/[rest/]content/users/<user>/"; its answer is not read.
  HRESULT SendChange(bool underRest, const std::vector<AdminPathSegment>& tail,
                     std::vector<AdminField> fields);

  const LHBRestAdminContext& m_context;
  ICancelTracker* m_tracker;
  Bstr m_user;
  Bstr m_portalUrl;
  // Empty stands for the user's root folder.
  Bstr m_folderId;
  Bstr m_uploadedItemId;
  // Holds one record per element of the "services" array, at the same index; WaitForJobs relies on
  // that match.
  std::vector<ServiceRecord> m_records;
  // The done flags start as true so that a kind the portal does not name needs no wait.
  // ReadRecords clears the flag of each kind it finds.
  bool m_mapDone = true;
  bool m_featureDone = true;
  // A failed kind is also marked done, so a failure cannot keep the wait loop going.
  bool m_mapFailed = false;
  bool m_featureFailed = false;
  bool m_stopped = false;
  bool m_timedOut = false;
  // Set by EndRun; Run cleans up only when it is true.
  bool m_ended = false;
  // Holds the code of the latest marked failure. A cancel or a timeout leaves it at S_OK until
  // EndRun turns it into E_FAIL.
  HRESULT m_result = S_OK;
  // The text the failure is reported with, installed once the clean-up has sent its requests.
  platform::String m_failureText;
  ULONGLONG m_waitedMilliseconds = 0;
};

}  // namespace

static bool IsType(std::u16string_view type, const char16_t* wanted) {
  return EqualNoCase(type, wanted);
}

// The publishing jobs' bound in seconds: the DWORD value PortalPublishJobWaitSeconds under the
// client's internet settings key when it is above 0, else the default.
static DWORD JobWaitSeconds() {
  OLECHAR mapped[kRegistryPathChars];
  MapRegistryPathForInstallation(kInternetSettingsKey, mapped);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, mapped, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return kDefaultJobWaitSeconds;
  }
  DWORD type = REG_NONE;
  DWORD value = 0;
  // Goes in as the buffer size and comes back as the size of the stored value, which the check
  // below compares with four bytes.
  DWORD size = sizeof(value);
  const LONG result = RegQueryValueExW(key, kJobWaitSecondsValue, nullptr, &type,
                                       reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // Another type, a different size or 0 counts as no setting. Without the test for 0, the wait
  // would time out after its first round.
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value) || value == 0) {
    return kDefaultJobWaitSeconds;
  }
  return value;
}

// The description of a refused publish: the first element's error message with its line feeds
// made blanks, or the general text.
static platform::String RefusalText(IJsonObject* first) {
  Bstr message;
  // An error object without a message text falls through to the general sentence.
  if (ComPtr<IJsonObject> error = detail::FindObject(first, u"error");
      error && detail::FindNonEmptyString(error.Get(), u"message", message)) {
    platform::String text = message.ToString();
    for (char16_t& c : text) {
      if (c == u'\n') c = u' ';
    }
    return text;
  }
  return u"Publish call failed on Lintra Hub / Portal.";
}

// The result code of a failed job, from its status answer's "statusMessage".
static HRESULT MapJobStatusMessage(IJsonObject* answer) {
  Bstr message;
  // No answer or no message gives the general failure code.
  if (!answer || !detail::FindString(answer, u"statusMessage", message)) return E_FAIL;
  const std::u16string_view text = message.View();
  // The code is looked for anywhere in the message. If a message held both numbers, this one would
  // win because it is tested first.
  if (text.find(u"001495") != std::u16string_view::npos) return E_LHB_PUBLISH_ERROR_001495;
  if (text.find(u"001567") != std::u16string_view::npos) return E_LHB_PUBLISH_ERROR_001567;
  return E_FAIL;
}

// A job id goes into the status URL's query; one that could end the value or the query there
// is refused.
static bool JobIdAllowed(std::u16string_view jobId) {
  // Refuses "/", "&" and "#" anywhere in the id; other special characters are left to the
  // percent-encoding in FollowJob.
  return jobId.find_first_of(u"/&#") == std::u16string_view::npos;
}

// Shows a text from the module's resources. The callers ignore the returned flag; a cancel is
// noticed at the next ReportNothing.
bool PublishRun::Report(UINT textId) const {
  platform::String text;
  text.LoadStringW(ComponentModule::ResourceModule(), textId);
  return LHBRestAdminContext::ReportProgressAndContinue(m_tracker, text.c_str());
}

// Runs the whole publish in a fixed order: check, upload, wait for unpacking, publish, follow the
// jobs, clean up, hand out ids. Each step needs what the one before it stored in the members.
// Failures up to the publish request return at once; later ones are collected in m_result so that
// the clean-up still runs.
HRESULT PublishRun::Run(IServerObjectConfiguration* configuration, BSTR* outMapItemId,
                        BSTR* outFeatureItemId, bool uploadOnly, bool overwrite,
                        const OLECHAR* folder) {
  ComPtr<ILHBServerObjectConfiguration> hosted =
      TryAs<ILHBServerObjectConfiguration>(configuration);
  if (!hosted) {
    InstallDescriptionOnly(u"The configuration to publish is no hosted service's.");
    return E_FAIL;
  }
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_IF_FAILED(GetPortalUserName(m_user.Put()));
  Bstr path;
  hosted->get_ServiceDefinitionPath(path.Put());
  std::error_code error;
  // The overload with an error_code returns false for a path that cannot be examined, where the
  // other one would throw.
  if (path.Empty() || !std::filesystem::exists(std::filesystem::path(path.ToUtf8()), error)) {
    InstallDescriptionOnly(u"The service definition to publish does not exist.");
    return E_FAIL;
  }
  RETURN_IF_FAILED(GetPortalUrl(m_portalUrl.Put()));
  // The uploader's requests carry the user's token as the others do: they go only where the
  // portal requests may go.
  if (!m_context.PortalAddressAllowed(m_portalUrl.ToString())) {
    InstallDescriptionOnly(
        u"The signed-in portal's address is not the connection's own https address; no request "
        u"was sent to it.");
    return E_ACCESSDENIED;
  }
  if (folder && *folder) {
    // A folder that is not found (or a failed lookup) leaves the root folder.
    FindFolderId(m_context, folder, m_user.ToString(), m_portalUrl.ToString(), m_folderId);
    // Publish puts the folder id into the request path, so an id that is not allowed is dropped,
    // which also leads to the root folder.
    if (!m_folderId.Empty() && !PortalIdAllowed(m_folderId.View())) m_folderId = Bstr();
  }
  ComPtr<IPortalItemUploader> uploader;
  // The uploader shares the context's requester and gets the portal and user once, so the later
  // calls on it need not repeat them.
  if (FAILED(BqCreateInstance(CLSID_PortalItemUploader, uploader.Put())) || !uploader ||
      FAILED(uploader->SetRequestTarget(m_context.Requester(), m_portalUrl.Get(), m_user.Get()))) {
    InstallDescriptionOnly(u"The portal item uploader cannot be created.");
    return E_FAIL;
  }
  Report(kStringPublishUploading);
  Bstr itemAddress;
  // The returned item id is what the unpacking wait, the publish request and the clean-up work
  // with.
  RETURN_IF_FAILED(uploader->UploadItem(nullptr, nullptr, nullptr,
                                        kPortalItemKindServiceDefinition, nullptr,
                                        nullptr, nullptr, nullptr, path.Get(), m_folderId.Get(),
                                        nullptr, 0.0, 0.0, 0.0, 0.0, VARIANT_TRUE,
                                        itemAddress.Put(), m_uploadedItemId.Put()));
  // The definition stays on the portal, and neither service id is written, because no service
  // exists yet.
  if (uploadOnly) return S_OK;
  // A failure or cancel during unpacking returns from here without reaching CleanUp, so the
  // uploaded item remains.
  RETURN_IF_FAILED(WaitForUnpacking(uploader.Get()));

  // Covers everything from the publish request to the deletes, since it lasts until the end of the
  // method.
  ScopedRequestTimeout timeout(m_context.Requester(), LHBRestAdminContext::kTimeoutSeconds);
  Report(kStringPublishPublishing);
  ComPtr<IJsonArray> services;
  RETURN_IF_FAILED(Publish(overwrite, services));
  ReadRecords(services.Get());
  Report(kStringPublishPostProcessing);
  WaitForJobs(services.Get());
  // A cancel, a timeout or one failed kind ends the run as a whole, even when the other kind
  // succeeded.
  if (m_stopped || m_timedOut || m_mapFailed || m_featureFailed) EndRun();
  // The flag is also true when the answer named no feature service; the loop then finds no
  // matching record and sends nothing. Otherwise the first feature service alone gets the request.
  if (overwrite && m_featureDone) {
    for (const ServiceRecord& record : m_records) {
      if (!IsType(record.type, kFeatureServiceType)) continue;
      // Its outcome is not looked at: the publish has already decided the result.
      SendChange(true, {u"items", record.itemId, u"Update"},
                 {{u"text", u"{}"}, {u"overwrite", u"true"}});
      break;
    }
  }
  // Runs after the overwrite request and before the ids are handed out; the records are kept, so
  // HandOut can still read them.
  if (m_ended) CleanUp();
  HandOut(outMapItemId, outFeatureItemId);
  if (FAILED(m_result) && !m_failureText.empty()) InstallDescriptionOnly(m_failureText);
  return m_result;
}

HRESULT PublishRun::WaitForUnpacking(IPortalItemUploader* uploader) {
  Report(kStringPublishExtracting);
  const char16_t* failure = u"The portal did not finish unpacking the uploaded service "
                            u"definition in time; it stays on the portal.";
  // Sleeps before it asks, so the first status is read after 3 seconds, and even an item that is
  // ready at once costs that pause.
  for (LONG poll = 0; poll < kUnpackingPolls; ++poll) {
    Wait(kPollMilliseconds);
    Bstr status;
    // A failed status request ends the wait immediately; there is no retry here as there is for
    // the publishing jobs.
    RETURN_IF_FAILED(uploader->GetItemStatus(nullptr, nullptr, m_uploadedItemId.Get(),
                                             status.Put()));
    if (status.Empty()) {
      // An item whose state the portal does not tell cannot be published.
      failure = u"The portal gave no unpacking status for the uploaded service definition; it "
                u"stays on the portal.";
      break;
    }
    if (IsType(status.View(), u"completed")) return S_OK;
    if (IsType(status.View(), u"failed")) {
      failure = u"The portal could not unpack the uploaded service definition; it stays on the "
                u"portal.";
      break;
    }
    // Asked after the status, so an item that has just completed is published even if the user
    // cancelled during the same round.
    if (!ReportNothing()) {
      Report(kStringPublishCanceling);
      failure = u"The publish was cancelled while the portal unpacked the service definition.";
      break;
    }
  }
  // Every break and the end of the loop meet here. The text starts as the timeout message and is
  // replaced by whichever case left the loop early.
  InstallDescriptionOnly(failure);
  return E_FAIL;
}

HRESULT PublishRun::Publish(bool overwrite, ComPtr<IJsonArray>& outServices) {
  AdminCall call{.path = {u"sharing", u"rest", u"content", u"users", m_user.ToString()},
                 .access = AdminAccess::Change,
                 .fields = {{u"itemid", m_uploadedItemId.ToString()},
                            {u"filetype", u"serviceDefinition"},
                            {u"buildInitialCache", u"false"}}};
  // The folder goes between the user and "publish": "users/<user>/publish" for the root,
  // "users/<user>/<folder>/publish" otherwise. That is why "publish" is appended last.
  if (!m_folderId.Empty()) call.path.emplace_back(m_folderId.ToString());
  call.path.emplace_back(u"publish");
  if (overwrite) call.fields.push_back({u"overwrite", u"true"});
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(m_portalUrl.ToString(), call, answer));
  outServices = detail::FindArray(answer.Get(), u"services");
  // An empty or missing array has no first element, so both end in the error below.
  ComPtr<IJsonObject> first = outServices ? detail::ElementObject(outServices.Get(), 0) : nullptr;
  if (!first) {
    InstallDescriptionOnly(u"The portal's publish answer names no service.");
    return E_FAIL;
  }
  // Starts as true so that an element without a "success" member is not taken for a refusal.
  // Errors in later elements are left to ReadRecords.
  VARIANT_BOOL success = VARIANT_TRUE;
  if (detail::FindBoolean(first.Get(), u"success", success) && success != VARIANT_TRUE) {
    InstallDescriptionOnly(RefusalText(first.Get()));
    return E_FAIL;
  }
  return S_OK;
}

void PublishRun::ReadRecords(IJsonArray* services) {
  const LONG count = detail::ElementCount(services);
  // Sized for all elements before any is read, so a skipped one leaves a blank record and the
  // indexes still match the array. A negative count gives an empty list.
  m_records.assign(static_cast<std::size_t>(count > 0 ? count : 0), ServiceRecord{});
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(services, i);
    if (!element) continue;
    ServiceRecord& record = m_records[static_cast<std::size_t>(i)];
    Bstr text;
    if (detail::FindString(element.Get(), u"type", text)) record.type = text.ToString();
    if (detail::FindString(element.Get(), u"serviceItemId", text)) record.itemId = text.ToString();
    const bool isMap = IsType(record.type, kMapServiceType);
    // Other service types keep their record but touch no flag, so nobody waits for them.
    if (!isMap && !IsType(record.type, kFeatureServiceType)) continue;
    (isMap ? m_mapDone : m_featureDone) = false;
    // A service the portal reports an error for, or gives no item, has no job to wait for.
    Bstr message;
    ComPtr<IJsonObject> error = detail::FindObject(element.Get(), u"error");
    if (error && detail::FindNonEmptyString(error.Get(), u"message", message)) {
      MarkFailed(isMap, record, E_FAIL, message.ToString());
    } else if (record.itemId.empty()) {
      MarkFailed(isMap, record, E_FAIL,
                 u"The portal's publish answer names a service without an item id.");
    }
  }
}

// Records a failure for the service and for its whole kind. A later failure replaces the code and
// text of an earlier one, so the last one is reported.
void PublishRun::MarkFailed(bool isMap, ServiceRecord& record, HRESULT result,
                            platform::String text) {
  (isMap ? m_mapFailed : m_featureFailed) = true;
  (isMap ? m_mapDone : m_featureDone) = true;
  // Lets CleanUp find the item that belongs to this failure.
  record.failed = true;
  m_result = result;
  m_failureText = std::move(text);
}

void PublishRun::WaitForJobs(IJsonArray* services) {
  // Widened before the multiplication: the setting may be any DWORD, and above 4,294,967 seconds
  // the product no longer fits in 32 bits.
  const ULONGLONG boundMilliseconds = static_cast<ULONGLONG>(JobWaitSeconds()) * 1000;
  // The counter already holds the unpacking wait, so the bound is measured from this value and not
  // from zero.
  const ULONGLONG start = m_waitedMilliseconds;
  while (!(m_mapDone && m_featureDone)) {
    for (std::size_t i = 0; i < m_records.size(); ++i) {
      ComPtr<IJsonObject> element = detail::ElementObject(services, static_cast<LONG>(i));
      Bstr message;
      ComPtr<IJsonObject> error = detail::FindObject(element.Get(), u"error");
      // ReadRecords has already marked services with an error message as failed, so no job is
      // asked about for them.
      if (!element || (error && detail::FindNonEmptyString(error.Get(), u"message", message))) {
        continue;
      }
      FollowJob(element.Get(), m_records[i]);
    }
    // Checked once per round, after all services were asked; a cancel takes effect when the
    // running requests and their retries are over.
    if (!ReportNothing()) m_stopped = true;
    if (m_stopped || m_mapFailed || m_featureFailed) return;
    if (m_mapDone && m_featureDone) return;
    // Tested before the pause. With the default of 9000 seconds and no retries, that makes 3000
    // pauses of 3 seconds; the pauses inside status retries count as well and reduce the number of
    // rounds.
    if (m_waitedMilliseconds - start >= boundMilliseconds) {
      m_timedOut = true;
      m_failureText = platform::String::Format(
          u"The portal's publishing jobs did not end within %u seconds; the services stay on "
          u"the portal.",
          static_cast<unsigned>(boundMilliseconds / 1000));
      return;
    }
    Wait(kPollMilliseconds);
  }
}

// Asks once about one service's job and updates the flags of its kind. Returning without touching
// a flag means that the next round asks again.
void PublishRun::FollowJob(IJsonObject* element, ServiceRecord& record) {
  Bstr text;
  const platform::String type =
      detail::FindString(element, u"type", text) ? text.ToString() : platform::String();
  const bool isMap = IsType(type, kMapServiceType);
  const bool isFeature = IsType(type, kFeatureServiceType);
  // Once a kind is done, its remaining services are not asked about, since the flags are kept per
  // kind and not per service.
  if ((isMap && m_mapDone) || (isFeature && m_featureDone)) return;
  record.itemId = detail::FindString(element, u"serviceItemId", text) ? text.ToString()
                                                                       : platform::String();
  if (record.itemId.empty()) return;
  record.jobId = detail::FindString(element, u"jobId", text) ? text.ToString() : platform::String();
  // The id may be missing or be the text "null". For a map service that means there is no job to
  // wait for, so it is done; for a feature service it counts as a failure.
  if (record.jobId.empty() || EqualNoCase(record.jobId, u"null")) {
    if (isMap) m_mapDone = true;
    if (isFeature) {
      m_featureFailed = m_featureDone = true;
      record.failed = true;
      // Keeps a code set by an earlier failure, although the text below is replaced.
      if (SUCCEEDED(m_result)) m_result = E_FAIL;
      m_failureText = u"The portal started no job for the feature service.";
    }
    return;
  }
  // MarkFailed treats whatever is not a map service as a feature service, so other types have to
  // leave before the calls below.
  if (!isMap && !isFeature) return;
  if (!JobIdAllowed(record.jobId)) {
    MarkFailed(isMap, record, E_FAIL,
               u"The portal's publish answer gives a job id that cannot be asked about.");
    return;
  }
  platform::String base = m_portalUrl.ToString();
  if (!base.empty() && base.back() == u'/') base.pop_back();
  platform::String url;
  // An item id that cannot form a URL fails the service, because asking again would give the same
  // result.
  if (!AdminCallUrl(base,
                    {.path = {u"sharing", u"content", u"users", m_user.ToString(), u"items",
                              record.itemId, u"status"}},
                    url)) {
    MarkFailed(isMap, record, E_FAIL,
               u"The portal's publish answer gives a service item id that cannot be asked about.");
    return;
  }
  // The query is added by hand after the path is built. The id is encoded as UTF-8 bytes, so "a b"
  // is sent as "a%20b".
  url += u"?jobid=";
  url += platform::Utf8ToUtf16(platform::PercentEncode(platform::Utf16ToUtf8(record.jobId)));
  ComPtr<IJsonObject> answer;
  // No answer after all attempts decides nothing: the flags stay as they are and the overall bound
  // limits how often this repeats.
  if (!RequestStatusWithRetry(url, answer)) return;
  Bstr status;
  detail::FindString(answer.Get(), u"status", status);
  const bool failed = EqualNoCase(status.View(), u"failed");
  if (failed) {
    Bstr message;
    detail::FindString(answer.Get(), u"statusMessage", message);
    // The result code comes from the known numbers in the message, while the text is the portal's
    // own wherever it gave one.
    MarkFailed(isMap, record, MapJobStatusMessage(answer.Get()),
               message.Empty() ? platform::String(u"A publishing job failed on the portal.")
                               : message.ToString());
    return;
  }
  // A map service counts as done as soon as its job is processing, whereas a feature service has
  // to reach "completed". Other states leave the kind open for the next round.
  if (isMap && (EqualNoCase(status.View(), u"processing") ||
                EqualNoCase(status.View(), u"completed"))) {
    m_mapDone = true;
  }
  if (isFeature && EqualNoCase(status.View(), u"completed")) m_featureDone = true;
}

// Returns true when the last attempt brought an answer, even one that says "failed"; the caller
// reads the status itself. A job is thus believed to have failed only after it said so on the last
// of six attempts.
bool PublishRun::RequestStatusWithRetry(const platform::String& url,
                                        ComPtr<IJsonObject>& outAnswer) {
  outAnswer = nullptr;
  ComPtr<IRequestParameterList> parameters;
  if (FAILED(JsonFieldList({}, parameters))) return false;
  const Bstr target(url);
  // The budget shrinks by 5000 per attempt: 30000, 25000, down to 5000, which makes six attempts.
  for (LONG budget = kStatusRetryBudgetMilliseconds; budget > 0;
       budget -= static_cast<LONG>(kStatusRetryMilliseconds)) {
    ComPtr<IJsonObject> answer;
    // Its result is not looked at: no answer, or a "failed" one, is asked again.
    m_context.Requester()->Send(target.Get(), static_cast<LONG>(AdminAccess::Change),
                                parameters.Get(), answer.Put());
    // Overwritten on each attempt, also with null, so an earlier "failed" answer does not survive
    // a last attempt without one.
    outAnswer = answer;
    Bstr status;
    // An answer without a status, or with one other than "failed", ends the retries.
    if (answer && !(detail::FindString(answer.Get(), u"status", status) &&
                    EqualNoCase(status.View(), u"failed"))) {
      break;
    }
    // Also runs after the last attempt, so six unsuccessful attempts add 30 seconds to the counted
    // wait.
    Wait(kStatusRetryMilliseconds);
  }
  return outAnswer != nullptr;
}

void PublishRun::EndRun() {
  Report(m_mapFailed || m_featureFailed ? kStringPublishFailed : kStringPublishCanceling);
  m_ended = true;
  // Gives a cancel or a timeout an error code but keeps the more exact one that a failed job has
  // set.
  if (SUCCEEDED(m_result)) m_result = E_FAIL;
  // A job failure found in the same round outranks the cancel, so its text is kept.
  if (m_stopped && !m_mapFailed && !m_featureFailed) {
    m_failureText = u"The publish was cancelled while the portal ran its publishing jobs.";
  }
  // Gives the portal one more interval before CleanUp sends its delete requests.
  Wait(kPollMilliseconds);
}

HRESULT PublishRun::SendChange(bool underRest, const std::vector<AdminPathSegment>& tail,
                               std::vector<AdminField> fields) {
  AdminCall call{.path = {u"sharing", u"content", u"users", m_user.ToString()},
                 .access = AdminAccess::Change,
                 .fields = std::move(fields),
                 .answer = AdminAnswer::None};
  // Inserted after "sharing", which gives "sharing/rest/content/users/<user>/...". The overwrite
  // request uses this form, the deletes do not.
  if (underRest) call.path.insert(call.path.begin() + 1, u"rest");
  call.path.insert(call.path.end(), tail.begin(), tail.end());
  ComPtr<IJsonObject> none;
  return m_context.Send(m_portalUrl.ToString(), call, none);
}

void PublishRun::CleanUp() {
  // Only what this publish made goes: the items the publish answer named for the failed
  // services, and the uploaded definition when both kinds failed.
  std::vector<platform::String> deleted;
  // Passes over empty ids and ids already handled, so two records naming the same item cause a
  // single delete. The outcome is not looked at, and one failed delete does not stop the next.
  auto remove = [&](const platform::String& id) {
    if (id.empty() || std::find(deleted.begin(), deleted.end(), id) != deleted.end()) return;
    deleted.push_back(id);
    SendChange(false, {u"items", id, u"delete"}, {});
  };
  for (const ServiceRecord& record : m_records) {
    if (record.failed) remove(record.itemId);
  }
  // If one kind failed, the uploaded definition stays. After a plain cancel or timeout no kind is
  // marked failed, so nothing is deleted at all.
  if (m_mapFailed && m_featureFailed) remove(m_uploadedItemId.ToString());
}

void PublishRun::HandOut(BSTR* outMapItemId, BSTR* outFeatureItemId) const {
  // When several services of a kind are named, the last one's id is handed out.
  const ServiceRecord* map = nullptr;
  const ServiceRecord* feature = nullptr;
  for (const ServiceRecord& record : m_records) {
    // The ids of a failed kind are held back, since CleanUp has asked for the failed item to be
    // deleted. After a cancel or timeout the ids are still handed out, because those services stay
    // on the portal.
    if (!m_mapFailed && IsType(record.type, kMapServiceType)) {
      map = &record;
    } else if (!m_featureFailed && IsType(record.type, kFeatureServiceType)) {
      feature = &record;
    }
  }
  // Detach gives the string to the caller, who has to free it. When there is no id to give, the
  // caller's variable is not written.
  if (map && outMapItemId) *outMapItemId = Bstr(map->itemId).Detach();
  if (feature && outFeatureItemId) *outFeatureItemId = Bstr(feature->itemId).Detach();
}

// Wraps one PublishRun, which holds all the state of the publish. The unnamed LONG argument is not
// used.
HRESULT LHBServerObjectAdmin::PublishServiceDefinition(IServerObjectConfiguration* configuration,
                                                       VARIANT_BOOL uploadOnly,
                                                       VARIANT_BOOL overwrite, LONG,
                                                       BSTR* outMapItemId, BSTR* outFeatureItemId,
                                                       BSTR folder) try {
  // The kept tracker serves this one publish, whatever its outcome.
  ComPtr<ICancelTracker> tracker = std::move(m_cancelTracker);
  PublishRun run(m_context, tracker.Get());
  // Just VARIANT_TRUE, which is -1, switches a flag on; a caller that passes 1 gets the behaviour
  // for false.
  return run.Run(configuration, outMapItemId, outFeatureItemId, uploadOnly == VARIANT_TRUE,
                 overwrite == VARIANT_TRUE, folder);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::AddConfiguration(IServerObjectConfiguration* configuration) try {
  // Moving the tracker out empties the member, so a later publish does not report to a tracker
  // that was set for this one.
  ComPtr<ICancelTracker> tracker = std::move(m_cancelTracker);
  PublishRun run(m_context, tracker.Get());
  // A full publish into the root folder without overwriting. The new services' ids are not passed
  // back, as this method has nowhere to put them.
  return run.Run(configuration, nullptr, nullptr, false, false, nullptr);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
