// UploadsClient: the uploads protocol of a site's own uploads area and of one service's uploads.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/siteadmin/IAdminUploadsClient.h"
#include "LTVClient/siteadmin/IServiceUploadsClient.h"
#include "LTVClient/siteadmin/IUploadItem2.h"
#include "LTVClient/siteadmin/IUploadsClient.h"
#include "connection/AdminRequest.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IIntegerList.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// Speaks the uploads protocol over a connection's request object: one request per operation,
// files and file ranges handed to the request component by path, so no file byte passes here.
class UploadsClient final
    : public ComObject<UploadsClient, IUploadsClient, IAdminUploadsClient, IServiceUploadsClient> {
 public:
  static constexpr const CLSID& kClsid = CLSID_UploadsClient;
  static constexpr LONG kDefaultTimeoutSeconds = 1800;
  explicit UploadsClient(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IUploadsClient
  HRESULT Init(IUnknown* connection) override;
  HRESULT put_Timeout(LONG seconds) override;
  HRESULT get_Timeout(LONG* outSeconds) override;

  // IAdminUploadsClient
  HRESULT Upload(BSTR file, BSTR description, IUploadItem** outItem) override;
  HRESULT Register(BSTR itemName, BSTR description, IUploadItem** outItem) override;
  HRESULT UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset,
                     LONG count) override;
  HRESULT GetParts(IUploadItem* item, IIntegerList** outParts) override;
  HRESULT Commit(IUploadItem* item, IIntegerList* parts) override;
  HRESULT GetItems(IEnumUploadItem** outItems) override;
  HRESULT GetItem(BSTR itemId, IUploadItem** outItem) override;
  HRESULT Delete(IUploadItem* item) override;

  // IServiceUploadsClient
  HRESULT Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                 IUploadItem** outItem) override;
  HRESULT Register(BSTR itemName, BSTR description, ILTVServerObjectName* service,
                   IUploadItem** outItem) override;
  HRESULT UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset, LONG count,
                     ILTVServerObjectName* service) override;
  HRESULT GetParts(IUploadItem* item, ILTVServerObjectName* service,
                   IIntegerList** outParts) override;
  HRESULT Commit(IUploadItem* item, ILTVServerObjectName* service, IIntegerList* parts) override;
  HRESULT Delete(IUploadItem* item, ILTVServerObjectName* service) override;
  HRESULT GetMaxUploadFileSize(ILTVServerObjectName* service, LONGLONG* outBytes) override;

 private:
  ~UploadsClient() override = default;

  // Where a request goes: the admin base URL or a service's REST URL, and the path below it.
  struct Target {
    platform::String base;
    std::vector<AdminPathSegment> path;
    bool trailingSlash = false;
  };
  // The names of the form fields that differ between the two variants.
  struct FieldNames {
    const char16_t* fileField;  // the whole-file part
    const char16_t* partNumberField;
    const char16_t* rangeField;  // the file-range part
  };
  static const FieldNames kAdminNames;
  static const FieldNames kServiceNames;

  // `hr` with an error object holding `text`.
  HRESULT Refuse(HRESULT hr, const char16_t* text);
  HRESULT RefuseWithoutAdminMode(const char16_t* text, REFIID iid);
  // The service's REST URL, asked of the connection anew.
  HRESULT ServiceUrl(ILTVServerObjectName* service, platform::String& outUrl);
  // The item's id, refused (E_INVALIDARG with a text) when empty or unsafe in a URL path.
  HRESULT ItemIdOf(IUploadItem* item, REFIID iid, platform::String& outId);

  // The item of an upload or registration answer: its "item" object.
  HRESULT ItemOfAnswer(IJsonObject* answer, IUploadItem** outItem);

  HRESULT SendForm(const Target& target, AdminAccess access, std::vector<AdminField> fields,
                   AdminAnswer answer, ComPtr<IJsonObject>& outAnswer);
  HRESULT SendMultipart(const Target& target, IPropertySetArray* parts,
                        ComPtr<IJsonObject>& outAnswer);

  HRESULT SendUpload(const Target& target, const FieldNames& names, BSTR file, BSTR description,
                     IUploadItem** outItem);
  HRESULT SendRegister(const Target& target, BSTR itemName, BSTR description,
                       IUploadItem** outItem);
  HRESULT SendUploadPart(const Target& target, const FieldNames& names, BSTR file, LONG partNumber,
                         ULONGLONG offset, LONG count);
  HRESULT SendGetParts(const Target& target, IIntegerList** outParts);
  HRESULT SendCommit(const Target& target, IIntegerList* parts);
  HRESULT SendDelete(const Target& target);

  bool m_adminMode = false;
  platform::String m_baseUrl;
  ComPtr<IUnknown> m_connection;
  ComPtr<IRestRequester> m_requester;
  LONG m_timeout = kDefaultTimeoutSeconds;
};

}  // namespace ltv
