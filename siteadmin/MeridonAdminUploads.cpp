// MeridonAdminUploads: writing a service's item information and metadata (uploads).
#include <system_error>

#include "connection/TemporaryFile.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "platform/com/ComApi.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IStream.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/LTVClientUtils.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

namespace {

// Sends two kinds of upload for a service: its item information, with a thumbnail when one can be
// written, and its metadata document. Both methods check their arguments, build the request URL,
// put data in a temporary file and hand a multipart body to the bound requester. Item information
// without a thumbnail goes out as a form through the context instead. Checks, file work and part
// building come before the send, so a refusal made here means that nothing was sent.
constexpr const char16_t* kMetadataNeeded = u"A metadata document is needed.";
constexpr const char16_t* kMetadataNotWritten =
    u"The metadata document could not be written to a temporary file.";

constexpr const char16_t* kItemInfoNeeded = u"An item information object is needed.";
constexpr const char16_t* kNoDescription = u"The item information gave no description to send.";
constexpr const char16_t* kNoThumbnailFile =
    u"No temporary file could be made for the item's thumbnail.";
constexpr const char16_t* kRequestNotBuilt = u"The request to the site could not be built.";
constexpr const char16_t* kOctetStream = u"application/octet-stream";

// A null BSTR stands for an empty string by COM convention, so both forms are refused alike. Only
// the length counts: a text of one blank has length 1 and passes.
bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

}  // namespace

HRESULT MeridonServerObjectAdmin::UpdateServiceItemInfo(BSTR name, BSTR type, BSTR,
                                                        IItemInfo* itemInfo) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  const ComPtr<IItemInfoIO> io = itemInfo ? TryAs<IItemInfoIO>(itemInfo) : nullptr;
  if (!io) return RefuseWith(E_FAIL, kItemInfoNeeded);
  ComPtr<IJsonObject> description;
  if (FAILED(io->GetJsonObject(description.Put())) || !description) {
    return RefuseWith(E_FAIL, kNoDescription);
  }
  // For the name "Roads/Main" and the type "MapServer" the path is services, Roads,
  // Main.MapServer, iteminfo, edit. Change matters to the form alone, since the multipart send is
  // given the URL and not the call.
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo", u"edit"}),
                       .access = AdminAccess::Change};
  platform::String url;
  // Runs before the two ways of sending part, so a name or type that cannot form a path is refused
  // even when the form is used, which is given the call and not this URL.
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  IRestRequester* requester = m_context.Requester();
  if (!requester) return RefuseUnbound();
  TemporaryFile thumbnail;
  if (const HRESULT hr = thumbnail.Create(u".png"); FAILED(hr)) {
    return RefuseWith(hr, kNoThumbnailFile);
  }
  ScopedRequestTimeout timeout(requester, m_context.Timeout());
  // A thumbnail that could not be written leaves the description to go alone, as a form (the
  // file made for it is there from the start, so an empty one holds no thumbnail).
  if (FAILED(io->SaveThumbnail(Bstr(thumbnail.Path()).Get())) ||
      thumbnail.RegularFileSize().value_or(0) == 0) {
    ComPtr<IRequestParameterList> fields;
    if (FAILED(JsonFieldList({}, fields)) ||
        FAILED(fields->AddJsonObject(Bstr(u"serviceItemInfo").Get(), description.Get()))) {
      return RefuseWith(E_FAIL, kRequestNotBuilt);
    }
    return m_context.SendPlain(call, fields.Get());
  }
  Bstr text;
  ComPtr<IPropertySetArray> parts;
  // The order of this chain matters: || stops at the first failure, so parts is tested for null
  // before the first part is added to it, and a body that lacks a part is never sent.
  if (FAILED(description->ToText(0, text.Put())) ||
      FAILED(BqCreateInstance(CLSID_PropertySetArray, parts.Put())) || !parts ||
      FAILED(platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"f").Get(),
                                                    Bstr(u"json").Get())) ||
      FAILED(platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"serviceItemInfo").Get(),
                                                    text.Get())) ||
      FAILED(platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"thumbnail").Get(),
                                                   Bstr(thumbnail.Path()).Get(),
                                                   Bstr(kOctetStream).Get()))) {
    return RefuseWith(E_FAIL, kRequestNotBuilt);
  }
  // Receives the reply but is not read; the result of the send alone decides what the caller sees.
  ComPtr<IJsonObject> answer;
  return requester->SendMultipart(Bstr(url).Get(), parts.Get(), answer.Put());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR,
                                                            IPropertySet* metadata) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!metadata) return RefuseWith(E_FAIL, kMetadataNeeded);
  const AdminCall call{.path = ServicePath(name, type, {u"iteminfo", u"upload"})};
  platform::String url;
  if (!AdminCallUrl(m_context.AdminUrl(), call, url)) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  // The metadata object has to write itself out through IPersistStreamInit; one that cannot is
  // refused with the same text as a null one.
  const ComPtr<IPersistStreamInit> document = TryAs<IPersistStreamInit>(metadata);
  if (!document) return RefuseWith(E_FAIL, kMetadataNeeded);
  ComPtr<IStream> stream;
  if (FAILED(BqCreateInstance(CLSID_MemoryStream, stream.Put())) || !stream) {
    return RefuseWith(E_FAIL, kMetadataNotWritten);
  }
  if (const HRESULT hr = document->Save(stream.Get(), TRUE); FAILED(hr)) {
    return RefuseWith(hr, kMetadataNotWritten);
  }
  // Declared at method level so that the folder and the file in it last until the send below has
  // returned.
  TemporaryFolder folder;
  platform::String path;
  if (const HRESULT hr = WriteStreamToPrivateFolder(stream.Get(), u"metadata.xml", folder, path);
      FAILED(hr)) {
    return RefuseWith(hr, kMetadataNotWritten);
  }
  // Asked for after the document was written, so metadata that fails to save is reported as such
  // even when no connection is bound.
  IRestRequester* requester = m_context.Requester();
  if (!requester) return RefuseUnbound();
  ComPtr<IPropertySetArray> parts;
  if (FAILED(BqCreateInstance(CLSID_PropertySetArray, parts.Put())) || !parts ||
      FAILED(platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"f").Get(),
                                                    Bstr(u"json").Get())) ||
      FAILED(platform::LTVClientUtils::AddValuePart(parts.Get(), Bstr(u"folder").Get(),
                                                    Bstr(u"metadata").Get())) ||
      FAILED(platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"file").Get(),
                                                   Bstr(path).Get(), Bstr(kOctetStream).Get()))) {
    return RefuseWith(E_FAIL, kRequestNotBuilt);
  }
  ScopedRequestTimeout timeout(requester, m_context.Timeout());
  ComPtr<IJsonObject> answer;
  return requester->SendMultipart(Bstr(url).Get(), parts.Get(), answer.Put());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
