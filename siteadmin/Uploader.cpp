// Uploader: binding, the part size, and the upload driver with its progress and retries.
#include "siteadmin/Uploader.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <system_error>

#include "LTVClient/ResultCodes.h"
#include "LTVClient/frame/IProgressStepper.h"
#include "LTVClient/siteadmin/IAdminUploadsClient.h"
#include "LTVClient/siteadmin/IServiceUploadsClient.h"
#include "LTVClient/siteadmin/IUploadItem.h"
#include "connection/ClientLogSettings.h"
#include "frame/Bstr.h"
#include "frame/ComponentModule.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "platform/com/ComApi.h"
#include "platform/core/FileSystemPath.h"
#include "platform/core/String.h"
#include "platform/data/IIntegerList.h"
#include "platform/kernel/Kernel.h"
#include "platform/registry/Registry.h"

namespace ltv {

// Uploads one local file through an uploads client, either to the site's own area or to that of
// one service. Both public Upload forms end in UploadDriver, which checks its input, measures the
// file and picks the way: one request for a file no longer than the part size, otherwise a
// registration, the parts in order and a commit of their numbers. Init must come first, since it
// creates the client that the time-out and the uploads go through and reads the part size from the
// registry.
static constexpr const char16_t* kPartSizeValue = u"UploadPartSizeInBytes";
static constexpr const char16_t* kPartSizeTooSmall =
    u"The part size must be at least 4194304 bytes.";
static constexpr const char16_t* kNotInitialized =
    u"The uploader is not initialized with a connection.";
static constexpr const char16_t* kNoFile = u"No file to upload is named.";
static constexpr const char16_t* kNotAFile = u"The file to upload does not exist or is not a file.";
static constexpr const char16_t* kCancelled = u"The upload was cancelled.";

// ---- The caller's tracker (NULL: nothing is shown and nothing cancels) -----------------------

static platform::String ResourceText(UINT id) {
  platform::String text;
  text.LoadStringW(ComponentModule::ResourceModule(), id);
  return text;
}

static void SetProgressMessage(ICancelTracker* tracker, const platform::String& text) {
  if (!tracker) return;
  ComPtr<IProgressSink> sink;
  // The result is not tested: without a sink the pointer stays null and the message is dropped, so
  // a missing display does not fail the upload.
  tracker->get_ProgressSink(sink.Put());
  if (sink) sink->put_Message(Bstr(text).Get());
}

static void StepProgressor(ICancelTracker* tracker) {
  if (!tracker) return;
  ComPtr<IProgressSink> sink;
  tracker->get_ProgressSink(sink.Put());
  if (!sink) return;
  if (ComPtr<IProgressStepper> stepper = sink.TryAs<IProgressStepper>()) stepper->Step();
}

static HRESULT CheckCancel(ICancelTracker* tracker) {
  if (!tracker) return S_OK;
  // Starts as true, and the result of Continue is ignored, so a tracker that fails without writing
  // an answer does not stop the upload.
  VARIANT_BOOL goOn = VARIANT_TRUE;
  tracker->Continue(&goOn);
  return goOn == VARIANT_FALSE ? E_ABORT : S_OK;
}

HRESULT Uploader::Refuse(HRESULT hr, const char16_t* text) {
  return ReportErrorFromText(hr, text, 0, IID_IUploader);
}

// ---- IUploader -----------------------------------------------------------------------------

HRESULT Uploader::put_PartSize(LONG bytes) {
  // A smaller size is refused and the old one stays. The floor applies to this setter; Init takes
  // a registry value of 1 or more as it stands.
  if (bytes < kSmallestPartSize) return Refuse(E_INVALIDARG, kPartSizeTooSmall);
  m_partSize = bytes;
  return S_OK;
}

HRESULT Uploader::get_PartSize(LONG* outBytes) {
  RETURN_IF_NULL_ARG(outBytes);
  *outBytes = m_partSize;
  return S_OK;
}

HRESULT Uploader::put_Timeout(LONG seconds) {
  if (!m_client) return Refuse(E_UNEXPECTED, kNotInitialized);
  m_client->put_Timeout(seconds);
  return S_OK;
}

HRESULT Uploader::get_Timeout(LONG* outSeconds) {
  RETURN_IF_NULL_ARG(outSeconds);
  if (!m_client) return Refuse(E_UNEXPECTED, kNotInitialized);
  m_client->get_Timeout(outSeconds);
  return S_OK;
}

HRESULT Uploader::get_UploadsClient(IUploadsClient** outClient) {
  RETURN_IF_NULL_ARG(outClient);
  return m_client.CopyTo(outClient);
}

HRESULT Uploader::Init(IUnknown* connection) {
  if (!connection) return Refuse(E_INVALIDARG, u"The uploader needs a connection.");
  ComPtr<IUploadsClient> client;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_UploadsClient, client.Put()));
  m_client = client;
  RETURN_IF_FAILED(client->Init(connection));
  // Read on each Init, so a size set earlier with put_PartSize is replaced; a caller who wants
  // another size sets it after Init.
  const DWORD bytes = platform::GetRegInt(kInternetSettingsKey, kPartSizeValue,
                                          static_cast<DWORD>(kDefaultPartSize), HKEY_CURRENT_USER);
  // 0 would register the file, send no part and commit an empty list as a success; a part's
  // length is a 32-bit count, so a larger setting is cut to the largest one.
  if (bytes == 0) {
    m_partSize = kDefaultPartSize;
  } else if (bytes > static_cast<DWORD>(std::numeric_limits<LONG>::max())) {
    // A LONG holds at most 2147483647, so a setting of 3000000000 is cut to that instead of
    // turning negative in the cast below.
    m_partSize = std::numeric_limits<LONG>::max();
  } else {
    m_partSize = static_cast<LONG>(bytes);
  }
  return S_OK;
}

// ---- The upload ----------------------------------------------------------------------------

HRESULT Uploader::Upload(BSTR file, BSTR description, ICancelTracker* tracker,
                         IUploadItem** outItem) {
  return UploadDriver(false, file, description, nullptr, tracker, outItem);
}

HRESULT Uploader::Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                         ICancelTracker* tracker, IUploadItem** outItem) {
  return UploadDriver(true, file, description, service, tracker, outItem);
}

// The length of the file at `path`; false when it cannot be opened.
static bool FileLength(BSTR path, ULONGLONG& outLength) {
  const std::filesystem::path local(
      platform::Utf16ToUtf8(std::u16string_view(path, SysStringLen(path))));
  // Opening the stream shows that the file can be read; the length then comes from the file
  // system, through the overload that reports an error instead of throwing.
  std::ifstream stream(local, std::ios::binary);
  if (!stream) return false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(local, error);
  if (error) return false;
  outLength = size;
  return true;
}

HRESULT Uploader::UploadDriver(bool serviceMode, BSTR file, BSTR description,
                               ILTVServerObjectName* service, ICancelTracker* tracker,
                               IUploadItem** outItem) try {
  if (!file || SysStringLen(file) == 0) return Refuse(E_INVALIDARG, kNoFile);
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  if (!m_client) return Refuse(E_UNEXPECTED, kNotInitialized);
  if (!platform::FileSystemPath(file).IsFile()) return Refuse(E_INVALIDARG, kNotAFile);

  ComPtr<IAdminUploadsClient> admin;
  ComPtr<IServiceUploadsClient> serviceClient;
  ULONGLONG maximum = std::numeric_limits<ULONGLONG>::max();
  if (serviceMode) {
    if (!service) return Refuse(E_INVALIDARG, u"No service to upload to is named.");
    serviceClient = m_client.TryAs<IServiceUploadsClient>();
    RETURN_HR_IF(E_UNEXPECTED, !serviceClient);
    // A failed question leaves the maximum at no limit, and the upload goes on.
    LONGLONG stated = -1;
    if (SUCCEEDED(serviceClient->GetMaxUploadFileSize(service, &stated))) {
      // When the service states no maximum the client succeeds with -1, which as an unsigned
      // number is the largest ULONGLONG, so no length exceeds it.
      maximum = static_cast<ULONGLONG>(stated);
    }
  } else {
    admin = m_client.TryAs<IAdminUploadsClient>();
    RETURN_HR_IF(E_UNEXPECTED, !admin);
  }

  ULONGLONG length = 0;
  if (!FileLength(file, length)) return Refuse(E_FAIL, u"The file to upload cannot be opened.");
  // A maximum of 0 counts as no limit. With a maximum of 10485760, a file of just that length
  // passes and one of 10485761 bytes is refused.
  if (serviceMode && maximum != 0 && length > maximum) {
    return ReportErrorFromResource(E_LTV_UPLOAD_TOO_LARGE, kStringUploadTooLarge, 0,
                                   IID_IServiceUploader);
  }
  // The part size in force at the start holds for the whole upload.
  const LONG partSize = m_partSize;
  const ULONGLONG part = static_cast<ULONGLONG>(static_cast<LONGLONG>(partSize));
  // A file exactly as long as the part size goes in one request; one byte more and it goes in
  // parts. The second test is for lengths with the top bit set, which would be negative in the
  // signed comparison.
  const bool inParts = static_cast<LONGLONG>(length) > static_cast<LONGLONG>(partSize) ||
                       length > static_cast<ULONGLONG>(std::numeric_limits<LONGLONG>::max());

  SetProgressMessage(tracker, ResourceText(kStringUploadStarting));
  ComPtr<IUploadItem> item;
  if (!inParts) {
    RETURN_IF_FAILED(serviceMode ? serviceClient->Upload(file, description, service, item.Put())
                                 : admin->Upload(file, description, item.Put()));
  } else {
    const Bstr name(platform::FileSystemPath(file).GetFile());
    RETURN_IF_FAILED(serviceMode
                         ? serviceClient->Register(name.Get(), description, service, item.Put())
                         : admin->Register(name.Get(), description, item.Put()));
    // Cancelling is asked about here and after each part, not during a retry pause or the commit.
    if (FAILED(CheckCancel(tracker))) return Refuse(E_ABORT, kCancelled);
    ComPtr<IIntegerList> numbers;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_IntegerList, numbers.Put()));
    LONG partNumber = 0;
    ULONGLONG offset = 0;
    int retriesSpent = 0;
    while (offset <= length) {
      // With a length of 120000000 and parts of 52428800, the counts are 52428800, 52428800 and
      // 15142400. The cast cannot overflow, since the rest is shorter than one part.
      const LONG count = offset + part <= length ? partSize : static_cast<LONG>(length - offset);
      // Once offset has reached the length the rest is 0. This ends the loop after a short last
      // part and after a length that is an exact multiple alike.
      if (count == 0) break;
      // Added before the send, yet the committed list holds sent parts only, because a part that
      // fails for good returns before the commit.
      RETURN_IF_FAILED(numbers->Add(partNumber));
      // The lambda takes its variables by reference, and they change only after a success, so a
      // retry repeats the same number, offset and count.
      auto send = [&] {
        return serviceMode
                   ? serviceClient->UploadPart(item.Get(), file, partNumber, offset, count, service)
                   : admin->UploadPart(item.Get(), file, partNumber, offset, count);
      };
      HRESULT sent = send();
      // The retry budget is the whole upload's, not each part's.
      while (FAILED(sent) && retriesSpent < kRetries) {
        // With 3 retries in all, if part 0 needs 2 of them the later parts share 1, and a failure
        // after that ends the upload.
        ++retriesSpent;
        ::Sleep(kRetryPauseMilliseconds);
        sent = send();
      }
      RETURN_IF_FAILED(sent);
      ++partNumber;
      offset += static_cast<ULONGLONG>(count);
      SetProgressMessage(tracker, platform::String::Format(ResourceText(kStringUploadSent).c_str(),
                                                           offset, length));
      // One step for each part and one after the commit, so 3 parts make 4 steps, while a file
      // sent whole makes 1.
      StepProgressor(tracker);
      if (FAILED(CheckCancel(tracker))) return Refuse(E_ABORT, kCancelled);
    }
    SetProgressMessage(tracker, ResourceText(kStringUploadCommitting));
    RETURN_IF_FAILED(serviceMode ? serviceClient->Commit(item.Get(), service, numbers.Get())
                                 : admin->Commit(item.Get(), numbers.Get()));
  }
  StepProgressor(tracker);
  SetProgressMessage(tracker, ResourceText(kStringUploadFinished));
  *outItem = item.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
