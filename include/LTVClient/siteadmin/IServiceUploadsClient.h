// IServiceUploadsClient: the uploads of one service, under the service's REST URL.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IIntegerList;
struct ILTVServerObjectName;
struct IUploadItem;

inline constexpr IID IID_IServiceUploadsClient = {
    0xDDCBDAAC, 0xB932, 0x4279, {0xA2, 0xC1, 0x5A, 0x15, 0x16, 0x32, 0xB7, 0x93}};
// As IAdminUploadsClient, below the REST URL the connection gives for `service` (asked anew on
// every call; its failure comes back unchanged). E_INVALIDARG for a NULL service name.
struct IServiceUploadsClient : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                         IUploadItem** outItem) = 0;
  virtual HRESULT Register(BSTR itemName, BSTR description, ILTVServerObjectName* service,
                           IUploadItem** outItem) = 0;
  virtual HRESULT UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset,
                             LONG count, ILTVServerObjectName* service) = 0;
  virtual HRESULT GetParts(IUploadItem* item, ILTVServerObjectName* service,
                           IIntegerList** outParts) = 0;
  virtual HRESULT Commit(IUploadItem* item, ILTVServerObjectName* service, IIntegerList* parts) = 0;
  virtual HRESULT Delete(IUploadItem* item, ILTVServerObjectName* service) = 0;
  // The service's largest upload in bytes (its "maxUploadFileSize" in megabytes times 2^20).
  // S_FALSE with all bits set when the server did not say; 0 means no limit.
  virtual HRESULT GetMaxUploadFileSize(ILTVServerObjectName* service, LONGLONG* outBytes) = 0;
};
template <>
constexpr const IID& IidOf<IServiceUploadsClient>() {
  return IID_IServiceUploadsClient;
}
