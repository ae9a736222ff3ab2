// LHBAdminItemInfo: a hosted service's item information, metadata and item files.
#include "connection/RestServerInfo.h"
#include "connection/TemporaryFile.h"
#include "frame/Result.h"
#include "frame/ScopedDownloadLimit.h"
#include "frame/ScopedRequestTimeout.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/LTVClientUtils.h"
#include "portal/HostedServiceAccess.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

namespace {
// The largest metadata document read back from the portal.
constexpr std::uintmax_t kMaxMetadataBytes = 16 * 1024 * 1024;
// Content type given to both file parts this code uploads, the thumbnail and the metadata
// document.
constexpr const char16_t* kOctetStream = u"application/octet-stream";
}  // namespace

// A null BSTR stands for the empty string, so null is tested first and the text is read only when
// there is a pointer.
static bool IsEmpty(BSTR text) { return !text || !*text; }

// The portal URL and the item id of the service; the portal URL must be one the user's token
// may go to (E_ACCESSDENIED with a text otherwise).
static HRESULT ItemAndPortal(const LHBRestAdminContext& context, BSTR name, BSTR type,
                             Bstr& outItemId, Bstr& outPortalUrl) {
  // The item lookup runs before the portal address is checked, so the out values can already be
  // filled when the address is refused. Callers have to go by the result and not by whether the
  // strings hold something.
  RETURN_IF_FAILED(FindServiceItemId(context, name, type, outItemId));
  RETURN_IF_FAILED(GetPortalUrl(outPortalUrl.Put()));
  // Each method here gets its portal URL through this function, so this one test covers all the
  // requests they build from it.
  if (!context.PortalAddressAllowed(outPortalUrl.ToString())) {
    InstallDescriptionOnly(
        u"The signed-in portal's address is not the connection's own https address; no request "
        u"was sent to it.");
    return E_ACCESSDENIED;
  }
  return S_OK;
}

// "<portal>sharing/<area>/items/<id>/" with the id encoded.
static HRESULT ItemUrl(const platform::String& portalUrl, const char16_t* area, const Bstr& itemId,
                       platform::String& outUrl) {
  // Works on a copy and drops one closing slash, so "…/portal/" and "…/portal" lead to the same
  // address. An empty URL is left alone, because back() needs at least one character.
  platform::String base = portalUrl;
  if (!base.empty() && base.back() == u'/') base.pop_back();
  // The area can hold a slash of its own, as "rest/content" does, so it goes in as an
  // AdminPathSegment built with true while the id is an ordinary segment. The trailing slash
  // matters to the callers, which append "info/..." directly.
  if (!AdminCallUrl(base,
                    {.path = {u"sharing", AdminPathSegment(platform::String(area), true), u"items",
                              itemId.ToString()},
                     .trailingSlash = true},
                    outUrl)) {
    return E_INVALIDARG;
  }
  return S_OK;
}

// Sends `parts` as the multipart update of the user's item.
static HRESULT SendItemUpdate(const LHBRestAdminContext& context, BSTR name, BSTR type,
                              IPropertySetArray* parts) {
  // The upload address lies below the signed-in user, so without a user name the update ends here,
  // before the item is looked up.
  Bstr user;
  RETURN_IF_FAILED(GetPortalUserName(user.Put()));
  Bstr itemId;
  Bstr portalUrl;
  RETURN_IF_FAILED(ItemAndPortal(context, name, type, itemId, portalUrl));
  platform::String base = portalUrl.ToString();
  if (!base.empty() && base.back() == u'/') base.pop_back();
  platform::String url;
  // Gives "<portal>/sharing/content/users/<user>/items/<id>/update", without the "rest" segment
  // that the item information request uses.
  RETURN_HR_IF(E_INVALIDARG,
               !AdminCallUrl(base,
                             {.path = {u"sharing", u"content", u"users", user.ToString(), u"items",
                                       itemId.ToString(), u"update"}},
                             url));
  // UpdateServiceItemMetadata leaves this check to this function. It has to come before the next
  // line, which already uses the requester.
  RETURN_IF_FAILED(context.RequireRequester());
  // Stays in force until the function returns, so it covers the whole multipart send.
  ScopedRequestTimeout timeout(context.Requester(), context.Timeout());
  ComPtr<IJsonObject> answer;
  // The portal's JSON answer is received but its members are not read; success means what
  // SendMultipart reports.
  return context.Requester()->SendMultipart(Bstr(url).Get(), parts, answer.Put());
}

// Adds one named text value to the multipart body. An empty value is passed on like any other, and
// the callers here do not look at the result.
static HRESULT AddText(IPropertySetArray* parts, const char16_t* name, const Bstr& value) {
  return platform::LTVClientUtils::AddValuePart(parts, Bstr(name).Get(), Bstr(value.View()).Get());
}

// Finds the service's portal item, reads its JSON description into a new item information object
// and then tries to add the thumbnail. The third argument is not used.
HRESULT LHBServerObjectAdmin::GetServiceItemInfo(BSTR name, BSTR type, BSTR,
                                                 IItemInfo** outInfo) try {
  // The cast tolerates a missing requester so that the argument checks below answer first.
  // RequireRequester then reports the missing requester, and the downloader test after it is left
  // with a requester that cannot download files.
  const ComPtr<IFileDownloader> downloader =
      m_context.Requester() ? TryAs<IFileDownloader>(m_context.Requester()) : nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outInfo) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !downloader);
  *outInfo = nullptr;
  // The caller's pointer is null from here on, so each later failure returns with a defined null
  // result.
  Bstr itemId;
  Bstr portalUrl;
  RETURN_IF_FAILED(ItemAndPortal(m_context, name, type, itemId, portalUrl));
  ComPtr<IJsonObject> answer;
  // Asks for "sharing/rest/content/items/<id>/" below the portal; the JSON it returns serves both
  // the item information and the thumbnail step.
  RETURN_IF_FAILED(
      m_context.Send(portalUrl.ToString(),
                     {.path = {u"sharing", u"rest", u"content", u"items", itemId.ToString()},
                      .trailingSlash = true},
                     answer));
  RETURN_HR_IF(E_FAIL, !answer);
  ComPtr<IItemInfoIO> info;
  // When the object cannot be created or cannot load the JSON, the method returns S_OK with a null
  // result. A caller therefore has to test the pointer as well as the result code.
  if (FAILED(BqCreateInstance(CLSID_ItemInfo, nullptr, kConnectionCreateContext,
                              IidOf<IItemInfoIO>(), info.PutVoid())) ||
      !info || FAILED(info->LoadFromJson(answer.Get()))) {
    return S_OK;
  }
  platform::String itemUrl;
  // Builds the same item address again as plain text, "…/sharing/rest/content/items/<id>/",
  // because the thumbnail is read from below it.
  RETURN_IF_FAILED(ItemUrl(portalUrl.ToString(), u"rest/content", itemId, itemUrl));
  // A thumbnail that cannot be read leaves the item information without one.
  ScopedRequestTimeout timeout(m_context.Requester(), m_context.Timeout());
  ReadItemInfoThumbnail(m_context.Requester(), itemUrl + u"info/", answer.Get(), info.Get());
  // QueryInterface gives the caller a reference of its own, so the object outlives the local
  // pointer released on return.
  return info->QueryInterface(IidOf<IItemInfo>(), reinterpret_cast<void**>(outInfo));
} catch (...) {
  // Turns a C++ exception, such as a failed allocation, into an HRESULT, since none may cross a
  // COM method boundary.
  return HresultFromCaughtException();
}

// Collects the item's texts and, where there is one, its thumbnail into multipart parts, then lets
// SendItemUpdate find the item and post them. The third argument is not used.
HRESULT LHBServerObjectAdmin::UpdateServiceItemInfo(BSTR name, BSTR type, BSTR,
                                                    IItemInfo* info) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!info) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IPropertySetArray> parts;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_PropertySetArray, nullptr, kConnectionCreateContext,
                                       IidOf<IPropertySetArray>(), parts.PutVoid())));
  Bstr title, description, snippet, access, licence, tags;
  info->get_Title(title.Put());
  info->get_Description(description.Put());
  info->get_Snippet(snippet.Put());
  info->get_AccessInformation(access.Put());
  info->get_LicenseInfo(licence.Put());
  info->get_Tags(tags.Put());
  // Asks for a JSON answer, which SendItemUpdate receives as an IJsonObject.
  AddText(parts.Get(), u"f", Bstr(u"json"));
  AddText(parts.Get(), u"title", title);
  AddText(parts.Get(), u"description", description);
  AddText(parts.Get(), u"snippet", snippet);
  AddText(parts.Get(), u"accessinformation", access);
  AddText(parts.Get(), u"licenseinfo", licence);
  // Declared outside the block that fills it because the file part names the thumbnail by path;
  // the object has to live until SendItemUpdate has returned.
  TemporaryFile thumbnail;
  VARIANT_BOOL hasThumbnail = VARIANT_FALSE;
  info->get_HasThumbnail(&hasThumbnail);
  const ComPtr<IItemInfoIO> io = TryAs<IItemInfoIO>(info);
  // The tests run left to right, so a temporary file is made only for an object that reports a
  // thumbnail and can save one. If a step fails, the part is left out and the texts are still
  // sent.
  if (hasThumbnail == VARIANT_TRUE && io && SUCCEEDED(thumbnail.Create(u".png")) &&
      SUCCEEDED(io->SaveThumbnail(Bstr(thumbnail.Path()).Get()))) {
    platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"thumbnail").Get(),
                                          Bstr(thumbnail.Path()).Get(), Bstr(kOctetStream).Get());
  }
  AddText(parts.Get(), u"tags", tags);
  return SendItemUpdate(m_context, name, type, parts.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Downloads the item's metadata.xml into a temporary file and loads it into a new metadata object.
// A document that cannot be fetched is not an error: the caller gets an empty one.
HRESULT LHBServerObjectAdmin::GetServiceItemMetadata(BSTR name, BSTR type, BSTR,
                                                     IPropertySet** outMetadata) try {
  const ComPtr<IFileDownloader> downloader =
      m_context.Requester() ? TryAs<IFileDownloader>(m_context.Requester()) : nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outMetadata) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !downloader);
  *outMetadata = nullptr;
  Bstr itemId;
  Bstr portalUrl;
  RETURN_IF_FAILED(ItemAndPortal(m_context, name, type, itemId, portalUrl));
  platform::String itemUrl;
  RETURN_IF_FAILED(ItemUrl(portalUrl.ToString(), u"content", itemId, itemUrl));
  // Lives to the end of the method, because the document is loaded from its path after the
  // download.
  TemporaryFile file;
  RETURN_IF_FAILED(file.Create(u".xml"));
  ComPtr<IPersistStreamInit> metadata;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_ItemMetadata, nullptr, kConnectionCreateContext,
                                       IidOf<IPersistStreamInit>(), metadata.PutVoid())));
  // The result is handed out before the download. InitNew or the load below then fills that same
  // object through its other interface, so a failed load returns an error with the pointer already
  // set.
  RETURN_IF_FAILED(
      metadata->QueryInterface(IidOf<IPropertySet>(), reinterpret_cast<void**>(outMetadata)));
  HRESULT downloaded = E_FAIL;
  {
    // The inner block ends the timeout and the download limit as soon as the transfer is over,
    // before the file is read locally.
    ScopedRequestTimeout timeout(m_context.Requester(), m_context.Timeout());
    ScopedDownloadLimit limit(m_context.Requester(), kSmallDocumentDownloadLimit);
    downloaded = downloader->Download(Bstr(itemUrl + u"info/metadata/metadata.xml").Get(),
                                      Bstr(file.Path()).Get());
  }
  // No document (or one past what a metadata document can hold): an empty one.
  if (FAILED(downloaded) || !file.ExistsWithin(kMaxMetadataBytes)) return metadata->InitNew();
  // Unlike a failed download, a document that arrived but cannot be loaded is reported to the
  // caller.
  return LoadDocumentFromFile(metadata.Get(), file.Path());
} catch (...) {
  return HresultFromCaughtException();
}

// Serialises the metadata object to a private file and uploads it as the "metadata" part. The
// requester is not checked until SendItemUpdate, so the local steps come first.
HRESULT LHBServerObjectAdmin::UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR,
                                                        IPropertySet* metadata) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!metadata) return RefuseWith(E_FAIL, refusal_texts::kProperties);
  ComPtr<IStream> stream;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_MemoryStream, nullptr, kConnectionCreateContext,
                                       IidOf<IStream>(), stream.PutVoid())));
  // The object must also offer IPersistStreamInit, as the one made by GetServiceItemMetadata does;
  // otherwise there is no way to write it out.
  const ComPtr<IPersistStreamInit> persist = TryAs<IPersistStreamInit>(metadata);
  RETURN_HR_IF(E_FAIL, !stream || !persist);
  // TRUE asks the object to clear its dirty flag, so it counts as saved once it is in the stream.
  RETURN_IF_FAILED(persist->Save(stream.Get(), TRUE));
  // A folder is used here so that the uploaded file can be called "metadata.xml"; TemporaryFile is
  // given just an extension. The folder must outlive the send, since the part refers to the file
  // by path.
  TemporaryFolder folder;
  platform::String path;
  RETURN_HR_IF(E_FAIL,
               FAILED(WriteStreamToPrivateFolder(stream.Get(), u"metadata.xml", folder, path)));
  ComPtr<IPropertySetArray> parts;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_PropertySetArray, nullptr, kConnectionCreateContext,
                                       IidOf<IPropertySetArray>(), parts.PutVoid())));
  AddText(parts.Get(), u"f", Bstr(u"json"));
  platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"metadata").Get(), Bstr(path).Get(),
                                        Bstr(kOctetStream).Get());
  return SendItemUpdate(m_context, name, type, parts.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// Downloads the item's tilingservice.xml straight to the path the caller names, without loading or
// checking its content.
HRESULT LHBServerObjectAdmin::GetTilingServiceXml(BSTR name, BSTR type, BSTR targetPath) try {
  const ComPtr<IFileDownloader> downloader =
      m_context.Requester() ? TryAs<IFileDownloader>(m_context.Requester()) : nullptr;
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (IsEmpty(targetPath)) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  RETURN_IF_FAILED(m_context.RequireRequester());
  RETURN_HR_IF(E_FAIL, !downloader);
  Bstr itemId;
  Bstr portalUrl;
  RETURN_IF_FAILED(ItemAndPortal(m_context, name, type, itemId, portalUrl));
  platform::String itemUrl;
  RETURN_IF_FAILED(ItemUrl(portalUrl.ToString(), u"content", itemId, itemUrl));
  // The downloader writes beside the target and renames it into place only once the whole
  // answer is in, so a failure leaves no half file.
  ScopedRequestTimeout timeout(m_context.Requester(), m_context.Timeout());
  // Both guards stay in force during the download, because the return expression is evaluated
  // before they are destroyed.
  ScopedDownloadLimit limit(m_context.Requester(), kSmallDocumentDownloadLimit);
  return downloader->Download(Bstr(itemUrl + u"info/tilingservice.xml").Get(), targetPath);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
