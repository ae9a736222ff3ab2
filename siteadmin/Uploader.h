// Uploader: puts one local file on a site, whole or in numbered parts, through an uploads client.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/siteadmin/IAdminUploader.h"
#include "LTVClient/siteadmin/IServiceUploader.h"
#include "LTVClient/siteadmin/IUploader.h"
#include "LTVClient/siteadmin/IUploadsClient.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// Drives an uploads client for whole uploads: the single request, or the registration, the parts
// (each streamed by the request component from the file by offset and length) with their retry
// budget, and the commit, with progress and cancelling on the caller's tracker.
class Uploader final : public ComObject<Uploader, IUploader, IAdminUploader, IServiceUploader> {
 public:
  static constexpr const CLSID& kClsid = CLSID_Uploader;
  static constexpr LONG kDefaultPartSize = 52428800;
  static constexpr LONG kSmallestPartSize = 4194304;
  static constexpr int kRetries = 3;
  static constexpr DWORD kRetryPauseMilliseconds = 20000;

  explicit Uploader(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IUploader
  HRESULT put_PartSize(LONG bytes) override;
  HRESULT get_PartSize(LONG* outBytes) override;
  HRESULT put_Timeout(LONG seconds) override;
  HRESULT get_Timeout(LONG* outSeconds) override;
  HRESULT get_UploadsClient(IUploadsClient** outClient) override;
  HRESULT Init(IUnknown* connection) override;

  // IAdminUploader
  HRESULT Upload(BSTR file, BSTR description, ICancelTracker* tracker,
                 IUploadItem** outItem) override;
  // IServiceUploader
  HRESULT Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                 ICancelTracker* tracker, IUploadItem** outItem) override;

 private:
  ~Uploader() override = default;

  // `hr` with an error object holding `text`.
  HRESULT Refuse(HRESULT hr, const char16_t* text);

  HRESULT UploadDriver(bool serviceMode, BSTR file, BSTR description, ILTVServerObjectName* service,
                       ICancelTracker* tracker, IUploadItem** outItem);

  ComPtr<IUploadsClient> m_client;
  LONG m_partSize = kDefaultPartSize;
};

}  // namespace ltv
