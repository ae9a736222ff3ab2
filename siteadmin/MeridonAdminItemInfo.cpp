// MeridonAdminItemInfo: reading a service's item information and metadata.
#include "connection/RestServerInfo.h"
#include "connection/TemporaryFile.h"
#include "frame/Result.h"
#include "frame/ScopedDownloadLimit.h"
#include "frame/ScopedRequestTimeout.h"
#include "platform/com/ComApi.h"
#include "platform/data/IItemInfo.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IFileDownloader.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

namespace {

// A metadata document larger than this is refused rather than read.
constexpr std::uintmax_t kMaxMetadataBytes = 16u * 1024 * 1024;
constexpr const char16_t* kMetadataTooLarge =
    u"The service's metadata document is larger than the client reads.";

bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

}  // namespace

// Fetches the "iteminfo" JSON, loads it into an item information object and adds the thumbnail.
// The unnamed third argument has no effect.
HRESULT MeridonServerObjectAdmin::GetServiceItemInfo(BSTR name, BSTR type, BSTR,
                                                     IItemInfo** outInfo) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outInfo) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outInfo = nullptr;
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo"}), .trailingSlash = true};
  platform::String url;
  // The request itself does not use this URL; the thumbnail step needs it. Building it first also
  // refuses an unusable name or type before anything is sent.
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(call, nullptr, answer));
  ComPtr<IItemInfoIO> info;
  if (FAILED(BqCreateInstance(CLSID_ItemInfo, nullptr, kConnectionCreateContext,
                              IidOf<IItemInfoIO>(), info.PutVoid())) ||
      !info || FAILED(info->LoadFromJson(answer.Get()))) {
    // The answer arrived but could not be turned into an object: the result is S_OK with a null
    // *outInfo, so callers must test the pointer too.
    return S_OK;
  }
  // Without its thumbnail the item information still serves.
  ReadItemInfoThumbnail(m_context.Requester(), url, answer.Get(), info.Get());
  info->QueryInterface(IidOf<IItemInfo>(), reinterpret_cast<void**>(outInfo));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Downloads metadata.xml into a temporary file and loads it into a metadata object, which the
// caller receives as a property set.
HRESULT MeridonServerObjectAdmin::GetServiceItemMetadata(BSTR name, BSTR type, BSTR,
                                                         IPropertySet** outMetadata) try {
  IRestRequester* requester = m_context.Requester();
  // The requester may be null here; RequireRequester reports that only after the arguments are
  // checked. A requester that cannot download files ends in the plain E_FAIL below.
  const ComPtr<IFileDownloader> downloader =
      requester ? TryAs<IFileDownloader>(requester) : nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outMetadata) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !downloader);
  *outMetadata = nullptr;
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo", u"metadata", u"metadata.xml"})};
  platform::String url;
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  ComPtr<IPersistStreamInit> metadata;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_ItemMetadata, nullptr, kConnectionCreateContext,
                                       IidOf<IPersistStreamInit>(), metadata.PutVoid())) ||
                   !metadata);
  // A second interface of the same object: one loads the document, the other is returned. Asking
  // for it now avoids a download whose result could not be handed over.
  ComPtr<IPropertySet> handed = metadata.TryAs<IPropertySet>();
  RETURN_HR_IF(E_NOINTERFACE, !handed);
  TemporaryFile file;
  RETURN_IF_FAILED(file.Create(u".xml"));
  HRESULT hr = S_OK;
  {
    // The block confines the timeout and the download limit to this one transfer; both guards end
    // before the file is examined.
    ScopedRequestTimeout timeout(requester, m_context.Timeout());
    ScopedDownloadLimit limit(requester, kSmallDocumentDownloadLimit);
    hr = downloader->Download(Bstr(url).Get(), Bstr(file.Path()).Get());
  }
  // A service without metadata answers an empty document; another failed download is a failure.
  if (hr == platform::E_HTTP_NOT_FOUND || (SUCCEEDED(hr) && file.ExistsWithin(0))) {
    // InitNew takes the place of loading and gives the object its empty starting state.
    RETURN_IF_FAILED(metadata->InitNew());
    *outMetadata = handed.Detach();
    return S_OK;
  }
  RETURN_IF_FAILED(hr);
  // The bound is 16 * 1024 * 1024 = 16777216 bytes, checked on the file before its content is
  // loaded.
  if (!file.ExistsWithin(kMaxMetadataBytes)) return RefuseWith(E_FAIL, kMetadataTooLarge);
  // *outMetadata is set only after loading succeeds, so a document that fails to load leaves it
  // null.
  RETURN_IF_FAILED(LoadDocumentFromFile(metadata.Get(), file.Path()));
  *outMetadata = handed.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
