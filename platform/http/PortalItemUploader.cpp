// PortalItemUploader: the item upload in parts and the item's status, over the request object
// the caller gives.
#include "platform/http/PortalItemUploader.h"

#include <filesystem>
#include <system_error>

#include "platform/com/ComponentObject.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IPropertySetArray.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/LTVClientUtils.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv::platform {

using http::BstrHolder;
using http::CopyOut;
using http::Ref;
using http::TextOf;

// Uploads a service definition to a portal in three stages: one multipart request opens the item
// and yields its id, numbered requests carry the file in ranges, and a last one commits it.
// SetRequestTarget must come first, since uploads and status queries share the requester, portal
// address and user it stores. Ids and user names are checked before they become URL path segments,
// and user names are encoded as well. The first failed step ends an upload, and the item's id and
// address are handed out only after the commit succeeds.
static constexpr const char16_t* kSource = u"PortalItemUploader";
static constexpr const char16_t* kServiceDefinitionType = u"Service Definition";

static HRESULT Refuse(HRESULT hr, const char16_t* description) {
  return ReportComponentError(hr, IID_IPortalItemUploader, kSource, description);
}

// Whether `id` may stand as one segment of a URL path.
static bool SegmentAllowed(std::u16string_view id) {
  // "/" would begin another segment, "?" a query and "#" a fragment, while "." and ".." as whole
  // segments are resolved against the path. Dots inside a longer text are fine: "a.b" passes.
  return !id.empty() && id != u"." && id != u".." &&
         id.find_first_of(u"/?#") == std::u16string_view::npos;
}

// `member` of `answer` when it is a JSON string (a number's text does not count).
static void ReadText(IJsonObject* answer, const char16_t* member, std::u16string& outText) {
  // Cleared first, so a null answer, a missing member or one of another type all end as empty
  // text. UploadItem then refuses the empty id, while GetItemStatus passes the empty status on.
  outText.clear();
  if (!answer) return;
  BstrHolder name(member);
  http::VariantHolder value;
  VARIANT_BOOL found = VARIANT_FALSE;
  if (SUCCEEDED(answer->GetVariant(name.Get(), value.Put(), &found)) && found == VARIANT_TRUE &&
      value.Get().vt == VT_BSTR) {
    outText = TextOf(value.Get().bstrVal);
  }
}

namespace {

class PortalItemUploader final : public ComponentObject<PortalItemUploader, IPortalItemUploader> {
 public:
  // Opens, fills and commits the item before returning. `outItemId` is required; `outItemAddress`
  // may be null when the caller has no use for the address.
  HRESULT UploadItem(BSTR title, BSTR, BSTR, LONG itemKind, BSTR, BSTR, BSTR, BSTR, BSTR path,
                     BSTR folderId, BSTR, double, double, double, double, VARIANT_BOOL async,
                     BSTR* outItemAddress, BSTR* outItemId) override try {
    if (!outItemId) return E_POINTER;
    *outItemId = nullptr;
    if (outItemAddress) *outItemAddress = nullptr;
    if (!m_requester) return NoTarget();
    if (itemKind != kPortalItemKindServiceDefinition) {
      return Refuse(E_INVALIDARG, u"The portal item uploader knows no item of this kind.");
    }
    const std::filesystem::path file(Utf16ToUtf8(TextOf(path)));
    std::error_code error;
    // With the error code argument the test returns false instead of throwing, so a path that
    // cannot be examined gets the same refusal as a missing file.
    if (TextOf(path).empty() || !std::filesystem::is_regular_file(file, error)) {
      return Refuse(E_INVALIDARG, u"The file to upload as a portal item does not exist.");
    }
    // Read once and used as the limit of the part loop, so a file that grows meanwhile is sent
    // only up to this size.
    const ULONGLONG size = std::filesystem::file_size(file, error);
    if (error) return Refuse(E_FAIL, u"The size of the file to upload cannot be read.");
    const std::u16string folder = TextOf(folderId);
    // An empty folder is valid and means the user's root, so only a named one is checked.
    if (!folder.empty() && !SegmentAllowed(folder)) {
      return Refuse(E_INVALIDARG, u"The portal folder id may not stand in a URL path.");
    }
    const std::u16string fileName = Utf8ToUtf16(file.filename().string());
    std::u16string itemTitle = TextOf(title);
    // For "roads.sd" the default title is "roads"; the file name sent beside it keeps its
    // extension.
    if (itemTitle.empty()) itemTitle = Utf8ToUtf16(file.stem().string());

    // Open the item; the portal unpacks it once it is committed.
    Ref<IPropertySetArray> opening;
    // `hr` carries the first failure through the chain: once a step fails, the later ones are
    // skipped and the single test at the end returns it.
    HRESULT hr = NewParts(opening);
    if (SUCCEEDED(hr)) hr = AddValue(opening.Get(), u"type", kServiceDefinitionType);
    if (SUCCEEDED(hr)) hr = AddValue(opening.Get(), u"title", itemTitle);
    if (SUCCEEDED(hr)) hr = AddValue(opening.Get(), u"filename", fileName);
    if (SUCCEEDED(hr)) hr = AddValue(opening.Get(), u"multipart", u"true");
    // Only VARIANT_TRUE, which is -1, sends "true"; a caller passing 1 gets "false".
    if (SUCCEEDED(hr)) hr = AddValue(opening.Get(), u"async", async == VARIANT_TRUE ? u"true" : u"false");
    if (FAILED(hr)) return hr;
    // With folder "f1" the address ends in "/f1/addItem", without one just in "/addItem".
    std::u16string addItem = UserUrl() + u"/";
    if (!folder.empty()) addItem += folder + u"/";
    addItem += u"addItem";
    Ref<IJsonObject> answer;
    hr = SendParts(addItem, opening.Get(), answer);
    if (FAILED(hr)) return hr;
    std::u16string id;
    ReadText(answer.Get(), u"id", id);
    // The id comes from the portal and becomes part of the addresses below, so it must pass the
    // same test as a caller's id. A missing id is empty and fails here too.
    if (!SegmentAllowed(id)) {
      return Refuse(E_FAIL, u"The portal's answer to the new item gives no id that can be used.");
    }
    const std::u16string itemUrl = UserUrl() + u"/items/" + id;

    // The file goes in ranges, each read from disk as it is sent.
    LONG partNumber = 0;
    // A file of 20 MiB goes as parts of 8, 8 and 4 MiB at offsets 0, 8 and 16 MiB. One of exactly
    // 16 MiB takes two parts, with no empty third, and an empty file sends none.
    for (ULONGLONG offset = 0; offset < size; offset += kPortalUploadPartBytes) {
      const ULONGLONG left = size - offset;
      // Compared in 64 bits before narrowing: the remainder of a large file may not fit a LONG,
      // but it is cast only when it is below the part size.
      const LONG count = left < static_cast<ULONGLONG>(kPortalUploadPartBytes)
                             ? static_cast<LONG>(left)
                             : kPortalUploadPartBytes;
      Ref<IPropertySetArray> part;
      hr = NewParts(part);
      // Raised before use, so parts are numbered from 1.
      ++partNumber;
      if (SUCCEEDED(hr)) hr = AddValue(part.Get(), u"partNum", Utf8ToUtf16(std::to_string(partNumber)));
      // The same file name goes with each part; only the part number and the range differ.
      BstrHolder name(u"file"), chunk(fileName), local(TextOf(path)),
          type(u"application/octet-stream");
      if (SUCCEEDED(hr)) {
        hr = LTVClientUtils::AddFileRangePart(part.Get(), name.Get(), chunk.Get(), local.Get(),
                                              offset, count, type.Get());
      }
      if (FAILED(hr)) return hr;
      // The content of this answer is not read; the HRESULT alone decides whether the next part
      // follows.
      Ref<IJsonObject> partAnswer;
      hr = SendParts(itemUrl + u"/addPart", part.Get(), partAnswer);
      if (FAILED(hr)) return hr;
    }

    // The commit carries no file data, so it goes as plain fields through Send instead of as
    // multipart.
    Ref<IRequestParameterList> commit;
    hr = NewFields(commit);
    if (SUCCEEDED(hr)) hr = AddField(commit.Get(), u"type", kServiceDefinitionType);
    if (SUCCEEDED(hr)) hr = AddField(commit.Get(), u"async", async == VARIANT_TRUE ? u"true" : u"false");
    if (FAILED(hr)) return hr;
    Ref<IJsonObject> committed;
    BstrHolder commitUrl(itemUrl + u"/commit");
    hr = m_requester->Send(commitUrl.Get(), 0, commit.Get(), committed.Put());
    if (FAILED(hr)) return hr;
    if (outItemAddress) {
      hr = CopyOut(itemUrl, outItemAddress);
      if (FAILED(hr)) return hr;
    }
    return CopyOut(id, outItemId);
  } catch (...) {
    return http::HresultFromException();
  }

  // Sends one request and returns what it says; waiting and asking again are left to the caller.
  HRESULT GetItemStatus(BSTR owner, BSTR jobType, BSTR itemId, BSTR* outStatus) override try {
    if (!outStatus) return E_POINTER;
    *outStatus = nullptr;
    if (!m_requester) return NoTarget();
    const std::u16string id = TextOf(itemId);
    std::u16string user = TextOf(owner);
    // Filled in before the check below, so the default user is tested like a given one.
    if (user.empty()) user = m_user;
    if (!SegmentAllowed(id) || !SegmentAllowed(user)) {
      return Refuse(E_INVALIDARG, u"The portal item id or owner may not stand in a URL path.");
    }
    Ref<IRequestParameterList> fields;
    HRESULT hr = NewFields(fields);
    if (SUCCEEDED(hr) && !TextOf(jobType).empty()) hr = AddField(fields.Get(), u"jobType", TextOf(jobType));
    if (FAILED(hr)) return hr;
    std::u16string encodedUser;
    // Encoding is still needed after the check, which lets through characters such as a space.
    ServiceUtilities::EncodePathSegments(user, encodedUser);
    BstrHolder url(m_portal + u"/sharing/rest/content/users/" + encodedUser + u"/items/" + id +
                   u"/status");
    Ref<IJsonObject> answer;
    hr = m_requester->Send(url.Get(), 1, fields.Get(), answer.Put());
    if (FAILED(hr)) return hr;
    std::u16string status;
    ReadText(answer.Get(), u"status", status);
    return CopyOut(status, outStatus);
  } catch (...) {
    return http::HresultFromException();
  }

  HRESULT SetRequestTarget(IRestRequester* requester, BSTR portalUrl, BSTR user) override try {
    std::u16string portal = TextOf(portalUrl);
    while (!portal.empty() && portal.back() == u'/') portal.pop_back();
    const std::u16string name = TextOf(user);
    // An address made only of slashes is empty by now and is refused. Nothing is stored before
    // this test, so a refused call keeps the earlier target.
    if (!requester || portal.empty() || !SegmentAllowed(name)) {
      return Refuse(E_INVALIDARG,
                    u"The portal item uploader needs a request object, the portal's address and "
                    u"a user name that may stand in a URL path.");
    }
    m_requester = Ref<IRestRequester>(requester);
    m_portal = std::move(portal);
    m_user = name;
    return S_OK;
  } catch (...) {
    return http::HresultFromException();
  }

 private:
  static HRESULT NoTarget() {
    return Refuse(E_UNEXPECTED,
                  u"The portal item uploader was given no request object and portal address.");
  }
  std::u16string UserUrl() const {
    std::u16string encodedUser;
    ServiceUtilities::EncodePathSegments(m_user, encodedUser);
    return m_portal + u"/sharing/rest/content/users/" + encodedUser;
  }
  // Starts each list with "f" set to "json", because the answers are read as JSON objects.
  static HRESULT NewParts(Ref<IPropertySetArray>& outParts) {
    HRESULT hr = BqCreateInstance(CLSID_PropertySetArray, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IPropertySetArray, outParts.PutVoid());
    if (FAILED(hr)) return hr;
    return AddValue(outParts.Get(), u"f", u"json");
  }
  static HRESULT AddValue(IPropertySetArray* parts, std::u16string_view name,
                          std::u16string_view value) {
    BstrHolder n(name), v(value);
    return LTVClientUtils::AddValuePart(parts, n.Get(), v.Get());
  }
  // The counterpart of NewParts for requests sent as plain fields, with the same "f" entry first.
  static HRESULT NewFields(Ref<IRequestParameterList>& outFields) {
    HRESULT hr = BqCreateInstance(CLSID_RequestParameterList, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IRequestParameterList, outFields.PutVoid());
    if (FAILED(hr)) return hr;
    return AddField(outFields.Get(), u"f", u"json");
  }
  static HRESULT AddField(IRequestParameterList* fields, std::u16string_view name,
                          std::u16string_view value) {
    BstrHolder n(name), v(value);
    return fields->AddString(n.Get(), v.Get());
  }
  HRESULT SendParts(const std::u16string& url, IPropertySetArray* parts,
                    Ref<IJsonObject>& outAnswer) const {
    BstrHolder address(url);
    return m_requester->SendMultipart(address.Get(), parts, outAnswer.Put());
  }

  // Null until SetRequestTarget accepts a target. UploadItem and GetItemStatus test only this
  // field before using the other two.
  Ref<IRestRequester> m_requester;
  std::u16string m_portal;
  std::u16string m_user;
};

}  // namespace

IClassFactory* PortalItemUploaderFactory() { return ComponentFactory<PortalItemUploader>::Get(); }

}  // namespace ltv::platform
