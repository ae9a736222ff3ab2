// RestServerInfo: binding to a connection's REST endpoint and reading its version.
#include "connection/RestServerInfo.h"

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "connection/AdminRequest.h"
#include "connection/AnswerLimits.h"
#include "connection/ConnectionProperties.h"
#include "connection/LTVServerConnection.h"
#include "connection/RestServiceList.h"
#include "connection/RestServiceListReader.h"
#include "connection/TemporaryFile.h"
#include "frame/Bstr.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ScopedDownloadLimit.h"
#include "frame/Variant.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IItemInfo.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/StreamComponents.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IFileDownloader.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRestEventRequester.h"
#include "platform/http/RedirectPolicy.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

// The out value is set only once the settings are attached, so a caller never gets a requester
// without its properties: on failure it stays NULL and the local pointer releases the object.
HRESULT CreateRequester(IPropertySet* properties, ComPtr<IRestRequester>& outRequester) {
  outRequester = nullptr;
  ComPtr<IRestRequester> requester;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IidOf<IRestRequester>(), requester.PutVoid()));
  ComPtr<IMessageChannel> channel = requester.TryAs<IMessageChannel>();
  RETURN_HR_IF(E_NOINTERFACE, !channel);
  RETURN_IF_FAILED(channel->put_Properties(properties));
  outRequester = std::move(requester);
  return S_OK;
}

HRESULT SendJsonRequest(IRestRequester* requester, const platform::String& url,
                        ComPtr<IJsonObject>& outJson) {
  return SendAdminCall(requester, url, 0, AdminCall{}, outJson);
}

// Everything is gathered in locals first, so a failure up to the URL check leaves the record's
// members as they were. All of those failures become E_FAIL; only the version request passes its
// own result on.
HRESULT RestServerInfo::Bind(ILTVServerConnection4* connection) {
  RETURN_HR_IF(E_FAIL, !connection);
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection);
  RETURN_HR_IF(E_FAIL, !impl);
  ComPtr<IUnknown> requesterObject;
  ComPtr<IPropertySet> properties;
  RETURN_HR_IF(E_FAIL, FAILED(impl->get_Requester(requesterObject.Put())) || !requesterObject);
  RETURN_HR_IF(E_FAIL, FAILED(impl->get_ConnectionProperties(properties.Put())) || !properties);
  ComPtr<IRestRequester> requester = requesterObject.TryAs<IRestRequester>();
  RETURN_HR_IF(E_FAIL, !requester);
  platform::String restUrl;
  RETURN_HR_IF(E_FAIL, !ReadTextProperty(properties.Get(), connection_keys::kRestUrl, restUrl) ||
                           restUrl.empty());
  if (restUrl.back() != u'/') restUrl += u'/';
  // The members are set before the version is asked, because GetCurrentVersion sends through
  // m_requester to m_restUrl. If it fails they stay set while m_bound stays false: GetServices
  // then refuses, whereas the methods that check only the request object can still send.
  m_connection = connection;
  m_requester = std::move(requester);
  m_restUrl = std::move(restUrl);
  // Kept once for the whole record; CheckEntry compares the URL of each listed service against it.
  m_restOrigin = platform::RedirectPolicy::Origin(m_restUrl.ToUtf8());
  double version = 0.0;
  RETURN_IF_FAILED(GetCurrentVersion(&version));
  m_bound = true;
  return S_OK;
}

HRESULT RestServerInfo::GetCurrentVersion(double* outVersion) {
  RETURN_IF_NULL_ARG(outVersion);
  // m_version starts at -1, so only a positive version counts as known. A site that answers 0 is
  // asked again on the next call.
  if (m_version > 0) {
    *outVersion = m_version;
    return S_OK;
  }
  RETURN_HR_IF(E_FAIL, !m_requester);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendJsonRequest(m_requester.Get(), m_restUrl, answer));
  double version = 0.0;
  // A failed request or an answer without the number leaves m_version untouched, so nothing wrong
  // is cached and the next call tries again.
  RETURN_HR_IF(E_FAIL, !detail::FindDouble(answer.Get(), u"currentVersion", version));
  m_version = version;
  *outVersion = version;
  return S_OK;
}

namespace {

bool IsEmpty(BSTR text) { return !text || SysStringLen(text) == 0; }

std::u16string_view ViewOf(BSTR text) {
  // The length comes from the BSTR itself and not from a terminator, so a NUL inside the text
  // stays visible to the checks that read the view. NULL gives an empty view.
  return std::u16string_view(text ? text : u"", text ? SysStringLen(text) : 0);
}

// The array member `name`; E_FAIL when it is absent or not an array.
HRESULT ReadArray(IJsonObject* object, const char16_t* name, ComPtr<IJsonArray>& outArray,
                  LONG& outCount) {
  // Only an absent or mistyped array is a failure here; an array without elements succeeds with a
  // count of 0.
  outArray = detail::FindArray(object, name);
  RETURN_HR_IF(E_FAIL, !outArray);
  outCount = 0;
  RETURN_HR_IF(E_FAIL, FAILED(outArray->get_Count(&outCount)));
  return S_OK;
}

}  // namespace

// Works on a path the server chose, so only ASCII letters and digits get into the local file name.
// "thumbnail/thumbnail.png" gives ".png", and "a.b/c" gives ".b" because the slash ends the
// extension.
platform::String ShortFileExtension(std::u16string_view path) {
  const std::size_t dot = path.rfind(u'.');
  if (dot == std::u16string_view::npos) return {};
  platform::String extension(u".");
  for (const char16_t c : path.substr(dot + 1)) {
    const bool alnum =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    if (!alnum) break;
    extension += c;
    // The size includes the dot, so the loop ends at nine characters: a dot and eight more.
    // "x.abcdefghij" gives ".abcdefgh".
    if (extension.size() > 8) break;
  }
  // A lone dot, as from "name." or "name.-x", counts as no extension.
  return extension.size() > 1 ? extension : platform::String();
}

// Sends a request on each call and keeps nothing of the answer. It needs the request object but
// not a completed Bind.
HRESULT RestServerInfo::GetFolders(BSTR, IEnumBSTR** outFolders) try {
  RETURN_HR_IF(E_FAIL, !outFolders);
  *outFolders = nullptr;
  RETURN_HR_IF(E_FAIL, !m_requester);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendJsonRequest(m_requester.Get(), m_restUrl, answer));
  ComPtr<IJsonArray> folders;
  LONG count = 0;
  RETURN_IF_FAILED(ReadArray(answer.Get(), u"folders", folders, count));
  std::vector<Bstr> names;
  for (LONG i = 0; i < count; ++i) {
    Bstr folder;
    VARIANT_BOOL found = VARIANT_FALSE;
    // An element that is not a string is skipped, unlike in GetServices, where one bad element
    // fails the whole list.
    if (FAILED(folders->GetString(i, folder.Put(), &found)) || found != VARIANT_TRUE) continue;
    if (folder.Empty() || platform::WideCompareNoCase(folder.Get(), u"/") == 0) continue;
    names.push_back(std::move(folder));
  }
  return detail::MakeTextEnumerator(names, outFolders);
} catch (...) {
  // No C++ exception may cross the COM-style boundary; one thrown while the names are collected,
  // such as a failed allocation, becomes a result code.
  return HresultFromCaughtException();
}

// The answer is parsed while it arrives: the reader hands each service to CheckEntry, which
// settles its URL, and Finish then yields the compact records that the returned list reads from.
// The out-pointer is filled last, so a failure at any step leaves it NULL.
HRESULT RestServerInfo::GetServices(BSTR folder,
                                    IEnumServerObjectConfigurationInfo** outServices) try {
  RETURN_HR_IF(E_FAIL, !m_bound);
  RETURN_IF_NULL_ARG(outServices);
  *outServices = nullptr;
  platform::String url = m_restUrl;
  // An empty or NULL folder leaves the REST base URL as it is, which lists the root.
  if (!IsEmpty(folder)) {
    std::u16string encoded;
    // The folder is encoded segment by segment before it joins the URL, so a caller's text cannot
    // climb out of the REST base with ".." segments.
    RETURN_HR_IF(E_INVALIDARG,
                 !platform::ServiceUtilities::EncodePathSegments(ViewOf(folder), encoded));
    url += encoded;
  }
  RETURN_HR_IF(E_FAIL, !m_requester);
  const ComPtr<IRestEventRequester> sender = m_requester.TryAs<IRestEventRequester>();
  RETURN_HR_IF(E_NOINTERFACE, !sender);
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  // The services are read from the answer as it is parsed: no tree of a long listing is made.
  const ComPtr<ILTVServerConnectionImpl2> connection =
      TryAs<ILTVServerConnectionImpl2>(m_connection);
  RETURN_HR_IF(E_FAIL, !connection);
  ListedUrlFrame frame;
  // The callback refers to `connection` and `frame`, locals declared before the reader so that
  // they outlive it. The frame is shared by all services of this listing and carries the URL parts
  // from one call to the next.
  RestServiceListReader reader([this, &connection, &frame](RestServiceListReader::Listed& listed) {
    return CheckEntry(connection.Get(), frame, listed.name, listed.type, listed.capabilities,
                      listed.url, listed.keptUrl);
  });
  const HRESULT sent = sender->SendToEvents(Bstr(url).Get(), static_cast<LONG>(AdminAccess::Read),
                                            parameters.Get(), &reader);
  // The failure is returned before the test for other success codes below, so the request's own
  // code is not flattened to E_FAIL.
  RETURN_IF_FAILED(sent);
  // An answer without a JSON object is one without services.
  RETURN_HR_IF(E_FAIL, sent != S_OK);
  RestServiceList::Records records;
  RETURN_IF_FAILED(reader.Finish(records));
  // The list keeps the texts alone; it makes each entry when it is handed out.
  ComPtr<IEnumServerObjectConfigurationInfo> list =
      MakeObject<RestServiceList>(std::move(records));
  RETURN_IF_NULL_ALLOC(list);
  *outServices = list.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Decides in order: are the texts present, short enough and fit for an entry, and which URL goes
// with them. A URL from the answer wins if it is on the connection's site; otherwise the URL is
// built from the cached frame, or by GetServiceUrl where no frame applies.
HRESULT RestServerInfo::CheckEntry(ILTVServerConnectionImpl2* connection, ListedUrlFrame& frame,
                                   const Bstr& name, const Bstr& type, const Bstr& capabilities,
                                   const Bstr& url, std::string& outUrl) const {
  // Later steps rely on this: an empty frame.type can only mean that no frame was made yet, and
  // name.View().front() needs at least one character.
  RETURN_HR_IF(E_FAIL, name.Empty() || type.Empty());
  for (const Bstr* text : {&name, &type, &capabilities, &url}) {
    if (text->Length() > kMaxAnswerTextLength) {
      return ReportAnswerError(
          E_FAIL, platform::String::Format(
                      u"The site's service list holds a text of %d characters for the service "
                      u"\"%s\"; the longest a listing takes is %d.",
                      static_cast<LONG>(text->Length()), ShownEntryName(name.View()),
                      static_cast<LONG>(kMaxAnswerTextLength)));
    }
  }
  // A name or type a list entry cannot hold is refused, never listed without it.
  HRESULT hr = detail::CheckNameText(name.Get());
  // The type is checked only when the name passed, so `hr` holds the first refusal.
  if (SUCCEEDED(hr)) hr = detail::CheckNameText(type.Get());
  if (FAILED(hr)) return RefusedEntry(hr, name.View());
  // A URL the answer names elsewhere than the connection's own site is not taken over.
  if (!url.Empty()) {
    // Written before the origin is compared. When the origins differ, each path below that
    // succeeds overwrites it.
    outUrl = platform::Utf16ToUtf8(url.View());
    if (!m_restOrigin.empty() && platform::RedirectPolicy::Origin(outUrl) == m_restOrigin) {
      return S_OK;
    }
  }
  // The connection's own URL of the service. A name or type with a "." or ".." segment or a NUL
  // would lead it off the services. The type's part is made once for the services of one type.
  auto* own = dynamic_cast<LTVServerConnection*>(m_connection);
  // Rebuilds the frame only when the type changes. Services typed A, A, B build it twice; A, B, A
  // builds it three times, as only the last type is kept.
  if (own && (frame.type.Empty() || frame.type.View() != type.View())) {
    platform::String before, after;
    frame.made = own->ListedServiceUrlFrame(type.Get(), before, after);
    // Returning before frame.type is set keeps a failed type from passing as the cached one.
    if (FAILED(frame.made)) return RefusedEntry(frame.made, name.View());
    frame.type = type;
    frame.before = platform::Utf16ToUtf8(before);
    frame.after = platform::Utf16ToUtf8(after);
  }
  // S_FALSE is a success code and so gets past the check above, but it means the frame's parts do
  // not apply; such a service goes on to GetServiceUrl.
  if (own && frame.made == S_OK) {
    // As the connection's own composition: a name that starts with a NUL is none.
    std::u16string encoded;
    // The name was checked to be non-empty, so front() is valid. Encoding refuses the "." and ".."
    // segments that would move the URL to another resource.
    if (name.View().front() == u'\0' ||
        !platform::ServiceUtilities::EncodePathSegments(name.View(), encoded)) {
      return RefusedEntry(E_INVALIDARG, name.View());
    }
    // An encoded name is ASCII.
    outUrl.assign(frame.before);
    // Reserving the full length up front lets the appends below run without growing the string
    // again for each service.
    outUrl.reserve(outUrl.size() + encoded.size() + frame.after.size());
    for (const char16_t c : encoded) outUrl += static_cast<char>(c);
    outUrl += frame.after;
    return S_OK;
  }
  // Reached when the connection is not the library's own class or builds no frame. The connection
  // then composes the whole URL, once for each such service.
  Bstr composed;
  const HRESULT made =
      connection->GetServiceUrl(1, name.Get(), type.Get(), nullptr, composed.Put());
  if (FAILED(made)) return RefusedEntry(made, name.View());
  outUrl = platform::Utf16ToUtf8(composed.View());
  return S_OK;
}

HRESULT RestServerInfo::RefusedEntry(HRESULT hr, std::u16string_view name) {
  return ReportRefusedEntry(
      hr, u"The site's service list holds a service that cannot be listed: \"%s\".", name);
}

// Builds the address used for both the item information and the metadata; only `leaf` differs. The
// name may hold a folder, as in "Transport/Roads", but a slash in the type is refused because it
// would add a path level.
HRESULT RestServerInfo::ServiceInfoUrl(BSTR name, BSTR type, const char16_t* leaf,
                                       platform::String& outUrl) const {
  std::u16string encodedName;
  std::u16string encodedType;
  RETURN_HR_IF(E_INVALIDARG,
               !platform::ServiceUtilities::EncodePathSegments(ViewOf(name), encodedName) ||
                   ViewOf(type).find(u'/') != std::u16string_view::npos ||
                   !platform::ServiceUtilities::EncodePathSegments(ViewOf(type), encodedType));
  // The services root is the REST URL itself when it ends in "services" (the URL a user gives,
  // ".../rest/services/"), else the REST URL followed by "services/" (".../rest/").
  platform::String root = m_restUrl;
  std::u16string_view trimmed = root;
  while (!trimmed.empty() && trimmed.back() == u'/') trimmed.remove_suffix(1);
  const std::size_t slash = trimmed.rfind(u'/');
  // A copy, not a view: the comparison needs a terminated string. When there is no slash, the
  // whole text is taken as the last segment.
  const std::u16string last(trimmed.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
  if (platform::WideCompareNoCase(last.c_str(), u"services") != 0) root += u"services/";
  outUrl = platform::String::Format(u"%s%s/%s/info/%s", root, encodedName, encodedType, leaf);
  return S_OK;
}

// Failures to reach the server are returned, but an answer that cannot be turned into an item
// information gives S_OK with NULL. Callers must therefore test the pointer as well as the result.
HRESULT RestServerInfo::GetItemInfo(BSTR name, BSTR type, BSTR, IItemInfo** outInfo) try {
  RETURN_HR_IF(E_FAIL, IsEmpty(name) || IsEmpty(type) || !outInfo);
  *outInfo = nullptr;
  platform::String url;
  RETURN_IF_FAILED(ServiceInfoUrl(name, type, u"iteminfo", url));
  RETURN_HR_IF(E_FAIL, !m_requester);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendJsonRequest(m_requester.Get(), url, answer));
  ComPtr<IItemInfoIO> info;
  if (FAILED(BqCreateInstance(CLSID_ItemInfo, nullptr, kConnectionCreateContext,
                              IidOf<IItemInfoIO>(), info.PutVoid())) ||
      FAILED(info->LoadFromJson(answer.Get()))) {
    return S_OK;
  }
  // Without its thumbnail the item information still serves.
  ReadItemInfoThumbnail(m_requester.Get(), url + u"/", answer.Get(), info.Get());
  // The query adds the caller's reference. Under COM rules a failed query sets the pointer to
  // NULL, so this case looks to the caller like an answer that could not be taken.
  info->QueryInterface(IidOf<IItemInfo>(), reinterpret_cast<void**>(outInfo));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT RestServerInfo::GetMetadata(BSTR name, BSTR type, BSTR, IPropertySet** outMetadata) try {
  const ComPtr<IFileDownloader> downloader =
      m_requester ? m_requester.TryAs<IFileDownloader>() : nullptr;
  // A missing request object leaves `downloader` NULL, so this one check covers it together with a
  // requester that cannot download.
  RETURN_HR_IF(E_FAIL, IsEmpty(name) || IsEmpty(type) || !outMetadata || !downloader);
  *outMetadata = nullptr;
  ComPtr<IPersistStreamInit> metadata;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_ItemMetadata, nullptr, kConnectionCreateContext,
                                       IidOf<IPersistStreamInit>(), metadata.PutVoid())));
  // Asked before any request is sent, so an object that could not be handed out costs no download.
  // It is a second reference to the same object that is loaded below.
  ComPtr<IPropertySet> handed = metadata.TryAs<IPropertySet>();
  RETURN_HR_IF(E_NOINTERFACE, !handed);
  platform::String url;
  RETURN_IF_FAILED(ServiceInfoUrl(name, type, u"metadata", url));
  // Declared outside the download's block because the file must still exist when the document is
  // loaded from it.
  TemporaryFile file;
  RETURN_IF_FAILED(file.Create(u".xml"));
  // The file exists from its creation on: the download's own result tells whether it is filled.
  {
    // The limit applies to the request object itself, which is shared with the connection's other
    // calls, so the block ends it right after the download.
    ScopedDownloadLimit limit(m_requester.Get(), kSmallDocumentDownloadLimit);
    RETURN_IF_FAILED(downloader->Download(Bstr(url).Get(), Bstr(file.Path()).Get()));
  }
  RETURN_IF_FAILED(LoadDocumentFromFile(metadata.Get(), file.Path()));
  *outMetadata = handed.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The file is read into memory first and the document only sees the stream. Creating the stream
// and reading the file both report E_FAIL; the document's own load result is passed on unchanged.
HRESULT LoadDocumentFromFile(IPersistStreamInit* document, const platform::String& path) {
  RETURN_HR_IF(E_POINTER, !document);
  ComPtr<IMemoryStream> memory;
  RETURN_HR_IF(E_FAIL,
               FAILED(BqCreateInstance(CLSID_MemoryStream, nullptr, kConnectionCreateContext,
                                       IidOf<IMemoryStream>(), memory.PutVoid())) ||
                   !memory || FAILED(memory->LoadFromFile(Bstr(path).Get())));
  const ComPtr<IStream> stream = memory.TryAs<IStream>();
  RETURN_HR_IF(E_FAIL, !stream);
  return document->Load(stream.Get());
}

// Results are reported in full here, although GetItemInfo ignores them and hands out the
// information without a picture.
HRESULT ReadItemInfoThumbnail(IRestRequester* requester, const platform::String& itemInfoUrl,
                              IJsonObject* answer, IItemInfoIO* info) try {
  const ComPtr<IFileDownloader> downloader =
      requester ? TryAs<IFileDownloader>(requester) : nullptr;
  RETURN_HR_IF(E_FAIL, !answer || !info || !downloader);
  Bstr thumbnail;
  // A missing and an empty "thumbnail" are treated alike: no file is created and nothing is
  // downloaded.
  if (!detail::FindString(answer, u"thumbnail", thumbnail) || thumbnail.Empty()) return S_OK;
  // The server names the path: it stays below the item-information URL, segment by segment.
  std::u16string path;
  RETURN_HR_IF(E_INVALIDARG,
               !platform::ServiceUtilities::EncodePathSegments(thumbnail.View(), path));
  TemporaryFile file;
  // The temporary file takes over only the extension of the server's path, never its directories
  // or name.
  RETURN_IF_FAILED(file.Create(ShortFileExtension(thumbnail.View()).c_str()));
  {
    ScopedDownloadLimit limit(requester, kSmallDocumentDownloadLimit);
    RETURN_IF_FAILED(downloader->Download(Bstr(itemInfoUrl + path).Get(), Bstr(file.Path()).Get()));
  }
  // The load runs before `file` goes out of scope, so the picture is still on disk while it is
  // read.
  return info->LoadThumbnail(Bstr(file.Path()).Get());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
