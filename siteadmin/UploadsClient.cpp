// UploadsClient: binding, the admin and service variants of each operation and their shared steps.
#include "siteadmin/UploadsClient.h"

#include <utility>

#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "connection/ClientLogSettings.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/HeapArray.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/FileSystemPath.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/LTVClientUtils.h"
#include "platform/registry/Registry.h"
#include "siteadmin/UploadItem.h"

namespace ltv {

// Sends the requests of a server's uploads areas and turns their JSON answers into items and part
// lists. A public method checks its arguments, settles the base URL and path segments, and passes
// them as a Target to a shared Send step, which builds and sends a form or multipart request.
// Methods without a service use the base URL that Init takes from an admin connection; those with
// a service ask the connection for the service's URL on each call. Init must succeed first, as it
// stores the connection, requester, mode and time-out that they share.
static constexpr const char16_t* kUploadTimeoutValue = u"UploadTimeoutInSecs";
static constexpr const char16_t* kOctetStream = u"application/octet-stream";

static constexpr const char16_t* kNoConnection =
    u"UploadsClient needs a connection of the library that has a request object.";
static constexpr const char16_t* kNotInitialized =
    u"UploadsClient not initialized with a connection.";
static constexpr const char16_t* kNoItemId = u"The upload item has no id.";
static constexpr const char16_t* kNoFile = u"No file to upload is named.";
static constexpr const char16_t* kNotAFile = u"The file to upload does not exist or is not a file.";
static constexpr const char16_t* kNoService = u"No service is named.";
static constexpr const char16_t* kNoItemInAnswer = u"The server's answer holds no upload item.";
static constexpr const char16_t* kNoPartsInAnswer =
    u"The server's answer holds no list of part numbers.";
static constexpr const char16_t* kNoItemsInAnswer = u"The server's answer holds no list of items.";

// A NULL BSTR is by convention the same as an empty string, so both count as empty.
static bool IsEmptyText(BSTR text) { return !text || SysStringLen(text) == 0; }

// An id the site sent goes into a URL path: it may name one segment only, and never a query
// or fragment.
static bool IsSafeItemId(std::u16string_view id) {
  return !id.empty() && id != u"." && id != u".." &&
         id.find_first_of(u"/?#") == std::u16string_view::npos;
}

HRESULT UploadsClient::Init(IUnknown* connection) try {
  RETURN_IF_NULL_ARG(connection);
  m_connection = ComPtr<IUnknown>(connection);
  // The old binding is dropped before the checks: with the requester null and admin mode off, an
  // Init refused by them does not go on using the earlier connection's requester.
  m_requester = nullptr;
  m_adminMode = false;
  m_baseUrl.clear();
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection);
  if (!impl) return Refuse(E_INVALIDARG, kNoConnection);
  ComPtr<IUnknown> requestObject;
  // The request object must offer both the message channel and the REST requester; the channel is
  // tested for here but not kept.
  if (FAILED(impl->get_Requester(requestObject.Put())) || !requestObject ||
      !TryAs<IMessageChannel>(requestObject.Get())) {
    return Refuse(E_INVALIDARG, kNoConnection);
  }
  ComPtr<IRestRequester> requester = TryAs<IRestRequester>(requestObject.Get());
  if (!requester) return Refuse(E_INVALIDARG, kNoConnection);
  // Stored after both interface checks, so a null requester means that no binding got this far;
  // SendForm, SendUpload and SendUploadPart test for that.
  m_requester = std::move(requester);
  ComPtr<IPropertySet> properties;
  // The result is not tested: without properties no mode is read, admin mode stays off and the
  // client is bound for services alone.
  impl->get_ConnectionProperties(properties.Put());
  Variant mode;
  if (properties && ReadProperty(properties.Get(), connection_keys::kConnectionMode, mode) &&
      mode.vt == VT_I4) {
    // A mode other than 1 or 2, a missing one or one of another type leaves admin mode off, and
    // the methods for the site's own area then refuse.
    m_adminMode = mode.lVal == 1 || mode.lVal == 2;
  }
  if (m_adminMode) {
    platform::String adminUrl;
    // The properties are not null here, because admin mode is set only when a mode was read from
    // them.
    if (!ReadTextProperty(properties.Get(), connection_keys::kAdminUrl, adminUrl) ||
        adminUrl.empty()) {
      return Refuse(E_INVALIDARG, u"The admin connection holds no admin URL.");
    }
    // The admin URL as the connection holds it: a trailing "/" is kept.
    m_baseUrl = adminUrl + u"/uploads";
  }
  // A registry DWORD above 2147483647 turns negative in this cast, 4294967295 into -1 for
  // instance, and the test below then picks the default.
  const LONG seconds = static_cast<LONG>(platform::GetRegInt(
      kInternetSettingsKey, kUploadTimeoutValue, kDefaultTimeoutSeconds, HKEY_CURRENT_USER));
  // A time-out of 0 or below would end every request at once (or never): the default instead.
  m_timeout = seconds > 0 ? seconds : kDefaultTimeoutSeconds;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::put_Timeout(LONG seconds) {
  // Stored as given and used from the next request on; a later successful Init replaces it with
  // the registry's value or the default.
  m_timeout = seconds;
  return S_OK;
}

HRESULT UploadsClient::get_Timeout(LONG* outSeconds) {
  RETURN_IF_NULL_ARG(outSeconds);
  *outSeconds = m_timeout;
  return S_OK;
}

// ---- Shared steps --------------------------------------------------------------------------

HRESULT UploadsClient::Refuse(HRESULT hr, const char16_t* text) {
  return ReportErrorFromText(hr, text, 0, IID_IUploadsClient);
}

HRESULT UploadsClient::RefuseWithoutAdminMode(const char16_t* text, REFIID iid) {
  // The code is fixed at E_FAIL, while text and iid come from the caller, so the error tells which
  // operation was refused.
  return ReportErrorFromText(E_FAIL, text, 0, iid);
}

// Asks the connection anew on each call, so no service URL is cached here. It needs the connection
// from Init but not admin mode, and outUrl is empty when it fails.
HRESULT UploadsClient::ServiceUrl(ILTVServerObjectName* service, platform::String& outUrl) {
  outUrl.clear();
  ComPtr<ILTVServerConnection4> connection =
      m_connection ? m_connection.TryAs<ILTVServerConnection4>() : nullptr;
  if (!connection) {
    return ReportErrorFromText(E_FAIL, kNotInitialized, 0, IID_IServiceUploadsClient);
  }
  Bstr url;
  RETURN_IF_FAILED(connection->GetServerObjectUrl(1, service, url.Put()));
  outUrl = url.ToString();
  return S_OK;
}

// Gives an id fit to be one path segment. A null item, an empty id and an id that would break the
// path are refused, and outId is then empty. The iid goes only into the error for an id that
// cannot be sent; the other refusals report under IID_IUploadsClient.
HRESULT UploadsClient::ItemIdOf(IUploadItem* item, REFIID iid, platform::String& outId) {
  outId.clear();
  if (!item) return Refuse(E_INVALIDARG, kNoItemId);
  Bstr id;
  RETURN_IF_FAILED(item->get_ItemID(id.Put()));
  if (id.Empty()) return Refuse(E_INVALIDARG, kNoItemId);
  if (!IsSafeItemId(id.View())) {
    return ReportErrorFromText(
        E_INVALIDARG,
        u"The upload item's id cannot be sent: it holds \"/\", \"?\" or \"#\", or is \".\" or "
        u"\"..\".",
        0, iid);
  }
  outId = id.ToString();
  return S_OK;
}

// The way for requests that carry no file content: register, part list, commit, delete, item list,
// single item and maximum size. It checks the requester itself, so those callers need not.
HRESULT UploadsClient::SendForm(const Target& target, AdminAccess access,
                                std::vector<AdminField> fields, AdminAnswer answer,
                                ComPtr<IJsonObject>& outAnswer) try {
  outAnswer = nullptr;
  if (!m_requester) return Refuse(E_FAIL, kNotInitialized);
  AdminCall call;
  call.path = target.path;
  call.access = access;
  call.fields = std::move(fields);
  call.answer = answer;
  call.trailingSlash = target.trailingSlash;
  return SendAdminCall(m_requester.Get(), target.base, m_timeout, call, outAnswer);
} catch (...) {
  return HresultFromCaughtException();
}

// The way for requests with a file or a piece of one. The requester is used without a test, so a
// caller must check m_requester first, as SendUpload and SendUploadPart do.
HRESULT UploadsClient::SendMultipart(const Target& target, IPropertySetArray* parts,
                                     ComPtr<IJsonObject>& outAnswer) try {
  outAnswer = nullptr;
  AdminCall call;
  call.path = target.path;
  call.trailingSlash = target.trailingSlash;
  platform::String url;
  RETURN_HR_IF(E_INVALIDARG, !AdminCallUrl(target.base, call, url));
  // A named local, so it lives until the request below has returned; a temporary would be
  // destroyed before the send.
  ScopedRequestTimeout timeout(m_requester.Get(), m_timeout);
  return m_requester->SendMultipart(Bstr(url).Get(), parts, outAnswer.Put());
} catch (...) {
  return HresultFromCaughtException();
}

static HRESULT NewParts(ComPtr<IPropertySetArray>& outParts) {
  return BqCreateInstance(CLSID_PropertySetArray, outParts.Put());
}

static HRESULT AddValue(IPropertySetArray* parts, const char16_t* name, const Bstr& value) {
  return platform::LTVClientUtils::AddValuePart(parts, InlineBstr(name).Get(), value.Get());
}

// The "f" = "json" part and, when there is one, the description.
static HRESULT AddJsonAndDescription(IPropertySetArray* parts, BSTR description) {
  RETURN_IF_FAILED(AddValue(parts, u"f", Bstr(u"json")));
  if (!IsEmptyText(description)) {
    RETURN_IF_FAILED(AddValue(parts, u"description",
                              Bstr(std::u16string_view(description, SysStringLen(description)))));
  }
  return S_OK;
}

// Reads the item from an answer that wraps it in a member named "item", as the upload and register
// answers do. outItem is written without a test, so it must have been checked before the request
// is sent.
HRESULT UploadsClient::ItemOfAnswer(IJsonObject* answer, IUploadItem** outItem) {
  if (!answer) return Refuse(E_FAIL, kNoItemInAnswer);
  ComPtr<IJsonObject> itemJson = detail::FindObject(answer, u"item");
  if (!itemJson) return Refuse(E_FAIL, kNoItemInAnswer);
  ComPtr<IUploadItem2> item;
  RETURN_IF_FAILED(UploadItemFromJson(itemJson.Get(), item));
  *outItem = item.Detach();
  return S_OK;
}

// Sends a whole file in one request, marked as an octet stream whatever the file holds. The
// callers have already checked the file name and outItem.
HRESULT UploadsClient::SendUpload(const Target& target, const FieldNames& names, BSTR file,
                                  BSTR description, IUploadItem** outItem) try {
  if (!platform::FileSystemPath(file).IsFile()) return Refuse(E_INVALIDARG, kNotAFile);
  if (!m_requester) return Refuse(E_UNEXPECTED, kNotInitialized);
  ComPtr<IPropertySetArray> parts;
  RETURN_IF_FAILED(NewParts(parts));
  RETURN_IF_FAILED(AddJsonAndDescription(parts.Get(), description));
  RETURN_IF_FAILED(platform::LTVClientUtils::AddFilePart(
      parts.Get(), InlineBstr(names.fileField).Get(), file, InlineBstr(kOctetStream).Get()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendMultipart(target, parts.Get(), answer));
  return ItemOfAnswer(answer.Get(), outItem);
} catch (...) {
  return HresultFromCaughtException();
}

// Announces an item by name, without content; the id read from the answer is what UploadPart and
// Commit later put in their paths. An empty description is left out of the form.
HRESULT UploadsClient::SendRegister(const Target& target, BSTR itemName, BSTR description,
                                    IUploadItem** outItem) try {
  if (IsEmptyText(itemName)) return Refuse(E_INVALIDARG, u"No item name is given.");
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  std::vector<AdminField> fields{{u"itemName", Bstr(itemName).ToString()}};
  if (!IsEmptyText(description)) fields.push_back({u"description", Bstr(description).ToString()});
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      SendForm(target, AdminAccess::Change, std::move(fields), AdminAnswer::Json, answer));
  return ItemOfAnswer(answer.Get(), outItem);
} catch (...) {
  return HresultFromCaughtException();
}

// Sends count bytes of the file, from offset on, as one numbered part. Numbers start at 0. The
// range is not compared with the file's length here, so the caller must work it out, and the
// content of the answer is not read.
HRESULT UploadsClient::SendUploadPart(const Target& target, const FieldNames& names, BSTR file,
                                      LONG partNumber, ULONGLONG offset, LONG count) try {
  if (IsEmptyText(file) || partNumber < 0 || count < 1) {
    return Refuse(E_INVALIDARG,
                  u"A part needs a file, a part number of 0 or more and a count of 1 or more.");
  }
  if (!m_requester) return Refuse(E_FAIL, kNotInitialized);
  // Only the file's own name goes to the site, never its local folder.
  const platform::String chunkName =
      platform::String::Format(u"%s.%d", platform::FileSystemPath(file).GetFile(), partNumber);
  ComPtr<IPropertySetArray> parts;
  RETURN_IF_FAILED(NewParts(parts));
  RETURN_IF_FAILED(AddValue(parts.Get(), u"f", Bstr(u"json")));
  RETURN_IF_FAILED(AddValue(parts.Get(), names.partNumberField,
                            Bstr(platform::String::Format(u"%d", partNumber))));
  // Adds just the range, not the whole file. Part 2 of a file data.zip goes under the name
  // data.zip.2.
  RETURN_IF_FAILED(platform::LTVClientUtils::AddFileRangePart(
      parts.Get(), InlineBstr(names.rangeField).Get(), Bstr(chunkName).Get(), file, offset, count,
      InlineBstr(kOctetStream).Get()));
  ComPtr<IJsonObject> answer;
  return SendMultipart(target, parts.Get(), answer);
} catch (...) {
  return HresultFromCaughtException();
}

// The list is handed over only when complete: one element that is not a number fails the call and
// leaves outParts null. A missing "parts" member fails too, while an empty array gives an empty
// list.
HRESULT UploadsClient::SendGetParts(const Target& target, IIntegerList** outParts) try {
  RETURN_IF_NULL_ARG(outParts);
  *outParts = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendForm(target, AdminAccess::Read, {}, AdminAnswer::Json, answer));
  ComPtr<IJsonArray> numbers = detail::FindArray(answer.Get(), u"parts");
  if (!numbers) return Refuse(E_FAIL, kNoPartsInAnswer);
  ComPtr<IIntegerList> list;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_IntegerList, list.Put()));
  const LONG count = detail::ElementCount(numbers.Get());
  for (LONG i = 0; i < count; ++i) {
    LONG number = 0;
    if (!detail::ElementLong(numbers.Get(), i, number)) return Refuse(E_FAIL, kNoPartsInAnswer);
    RETURN_IF_FAILED(list->Add(number));
  }
  *outParts = list.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Closes an item by naming its parts in the order of the list, without sorting or a test for gaps
// or duplicates.
HRESULT UploadsClient::SendCommit(const Target& target, IIntegerList* parts) try {
  RETURN_IF_NULL_ARG(parts);
  LONG count = 0;
  RETURN_IF_FAILED(parts->Count(&count));
  platform::String numbers;
  for (LONG i = 0; i < count; ++i) {
    LONG number = 0;
    RETURN_IF_FAILED(parts->Element(i, &number));
    // The comma goes before each number but the first: 0, 1 and 2 give "0,1,2", and an empty list
    // gives an empty text.
    if (i) numbers += u',';
    numbers += platform::String::Format(u"%d", number);
  }
  ComPtr<IJsonObject> answer;
  return SendForm(target, AdminAccess::Change, {{u"parts", std::move(numbers)}}, AdminAnswer::None,
                  answer);
} catch (...) {
  return HresultFromCaughtException();
}

// No fields are sent; the path alone names the item and the operation, and the answer object is
// dropped.
HRESULT UploadsClient::SendDelete(const Target& target) {
  ComPtr<IJsonObject> answer;
  return SendForm(target, AdminAccess::Change, {}, AdminAnswer::None, answer);
}

// ---- The site's own uploads area -----------------------------------------------------------

const UploadsClient::FieldNames UploadsClient::kAdminNames{u"itemFile", u"partNumber", u"partFile"};
const UploadsClient::FieldNames UploadsClient::kServiceNames{u"file", u"partId", u"file"};

// Whole-file upload to the site's own area. The mode is checked before the arguments, so without
// admin mode even a call with no file reports the mode.
HRESULT UploadsClient::Upload(BSTR file, BSTR description, IUploadItem** outItem) {
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to upload file for "
        u"admin purposes.",
        IID_IUploadsClient);
  }
  if (IsEmptyText(file)) return Refuse(E_INVALIDARG, kNoFile);
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  // The base URL already ends in "/uploads", so the path starts at the operation; the service
  // forms add "uploads" themselves.
  return SendUpload({m_baseUrl, {u"upload"}}, kAdminNames, file, description, outItem);
}

HRESULT UploadsClient::Register(BSTR itemName, BSTR description, IUploadItem** outItem) {
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to register upload for "
        u"admin purposes.",
        IID_IAdminUploadsClient);
  }
  // The true asks for a trailing slash on this path; the service form of Register asks for none.
  return SendRegister({m_baseUrl, {u"register"}, true}, itemName, description, outItem);
}

HRESULT UploadsClient::UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset,
                                  LONG count) try {
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to upload part to admin "
        u"upload.",
        IID_IAdminUploadsClient);
  }
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IAdminUploadsClient, id));
  return SendUploadPart({m_baseUrl, {id, u"uploadPart"}}, kAdminNames, file, partNumber, offset,
                        count);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::GetParts(IUploadItem* item, IIntegerList** outParts) try {
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to retrieve part numers "
        u"for admin upload.",
        IID_IAdminUploadsClient);
  }
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IAdminUploadsClient, id));
  return SendGetParts({m_baseUrl, {id, u"parts"}}, outParts);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::Commit(IUploadItem* item, IIntegerList* parts) try {
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to commit admin upload.",
        IID_IAdminUploadsClient);
  }
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IAdminUploadsClient, id));
  return SendCommit({m_baseUrl, {id, u"commit"}}, parts);
} catch (...) {
  return HresultFromCaughtException();
}

// Listing, reading and deleting need the admin base URL too; without it they would send to a
// URL made of the path alone.
HRESULT UploadsClient::GetItems(IEnumUploadItem** outItems) try {
  RETURN_IF_NULL_ARG(outItems);
  *outItems = nullptr;
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to list admin uploads.",
        IID_IAdminUploadsClient);
  }
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendForm({m_baseUrl, {}}, AdminAccess::Read, {}, AdminAnswer::Json, answer));
  ComPtr<IJsonArray> elements = detail::FindArray(answer.Get(), u"items");
  if (!elements) return Refuse(E_FAIL, kNoItemsInAnswer);
  std::vector<ComPtr<IUploadItem2>> items;
  const LONG count = detail::ElementCount(elements.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(elements.Get(), i);
    // An element that is not an object fails the whole call, whereas one whose item cannot be
    // created is just left out of the result.
    if (!element) return Refuse(E_FAIL, kNoItemsInAnswer);
    ComPtr<IUploadItem2> item;
    if (FAILED(UploadItemFromJson(element.Get(), item))) continue;
    items.push_back(std::move(item));
  }
  // Plain pointers without references of their own; the vector above holds the references and must
  // stay alive until the enumerator is made.
  HeapArray<IUploadItem*> pointers;
  for (const ComPtr<IUploadItem2>& item : items) {
    RETURN_HR_IF(E_OUTOFMEMORY, !pointers.InsertAt(item.Get(), pointers.Count()));
  }
  *outItems = MakeObject<EnumUploadItem>(nullptr, pointers, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::GetItem(BSTR itemId, IUploadItem** outItem) try {
  RETURN_IF_NULL_ARG(outItem);
  *outItem = nullptr;
  if (IsEmptyText(itemId)) return Refuse(E_INVALIDARG, kNoItemId);
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to read admin upload.",
        IID_IAdminUploadsClient);
  }
  const platform::String id = Bstr(itemId).ToString();
  // The id comes as text rather than in an item, so ItemIdOf cannot be used and its check is
  // repeated here.
  if (!IsSafeItemId(id)) {
    return ReportErrorFromText(
        E_INVALIDARG,
        u"The upload item's id cannot be sent: it holds \"/\", \"?\" or \"#\", or is \".\" or "
        u"\"..\".",
        0, IID_IAdminUploadsClient);
  }
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      SendForm({m_baseUrl, {id}, true}, AdminAccess::Read, {}, AdminAnswer::Json, answer));
  // The answer itself is the item here.
  ComPtr<IUploadItem2> item;
  RETURN_IF_FAILED(UploadItemFromJson(answer.Get(), item));
  *outItem = item.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::Delete(IUploadItem* item) try {
  platform::String id;
  // Unlike the other admin methods that take an item, this one checks the id before the mode, so a
  // bad id is what gets reported when both are wrong.
  RETURN_IF_FAILED(ItemIdOf(item, IID_IAdminUploadsClient, id));
  if (!m_adminMode) {
    return RefuseWithoutAdminMode(
        u"UploadsClient not initialized with an admin connection. Unable to delete admin upload.",
        IID_IAdminUploadsClient);
  }
  return SendDelete({m_baseUrl, {id, u"delete"}});
} catch (...) {
  return HresultFromCaughtException();
}

// ---- The uploads of one service ------------------------------------------------------------

HRESULT UploadsClient::Upload(BSTR file, BSTR description, ILTVServerObjectName* service,
                              IUploadItem** outItem) try {
  if (!service || IsEmptyText(file) || !outItem) {
    return Refuse(E_INVALIDARG, u"The upload needs a service, a file and an out item.");
  }
  *outItem = nullptr;
  platform::String url;
  // Admin mode is not tested in the service forms: the URL comes from the connection, not from
  // m_baseUrl, which is empty without that mode.
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendUpload({url, {u"uploads", u"upload"}}, kServiceNames, file, description, outItem);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::Register(BSTR itemName, BSTR description, ILTVServerObjectName* service,
                                IUploadItem** outItem) try {
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendRegister({url, {u"uploads", u"register"}}, itemName, description, outItem);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::UploadPart(IUploadItem* item, BSTR file, LONG partNumber, ULONGLONG offset,
                                  LONG count, ILTVServerObjectName* service) try {
  platform::String id;
  // The service methods that take an item check it first and the service second, so the item's
  // error is reported when both are missing.
  RETURN_IF_FAILED(ItemIdOf(item, IID_IServiceUploadsClient, id));
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendUploadPart({url, {u"uploads", id, u"uploadPart"}}, kServiceNames, file, partNumber,
                        offset, count);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::GetParts(IUploadItem* item, ILTVServerObjectName* service,
                                IIntegerList** outParts) try {
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IServiceUploadsClient, id));
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendGetParts({url, {u"uploads", id, u"parts"}}, outParts);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::Commit(IUploadItem* item, ILTVServerObjectName* service,
                              IIntegerList* parts) try {
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IServiceUploadsClient, id));
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendCommit({url, {u"uploads", id, u"commit"}}, parts);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT UploadsClient::Delete(IUploadItem* item, ILTVServerObjectName* service) try {
  platform::String id;
  RETURN_IF_FAILED(ItemIdOf(item, IID_IServiceUploadsClient, id));
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  return SendDelete({url, {u"uploads", id, u"delete"}});
} catch (...) {
  return HresultFromCaughtException();
}

// Gives the service's limit in bytes. A value of -1 with S_FALSE means that the service states
// none; S_FALSE passes SUCCEEDED, so a caller must look at the value or the exact code. After a
// failed request the value is -1 as well.
HRESULT UploadsClient::GetMaxUploadFileSize(ILTVServerObjectName* service, LONGLONG* outBytes) try {
  RETURN_IF_NULL_ARG(outBytes);
  *outBytes = -1;
  if (!service) return Refuse(E_INVALIDARG, kNoService);
  platform::String url;
  RETURN_IF_FAILED(ServiceUrl(service, url));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      SendForm({url, {u"uploads", u"info"}}, AdminAccess::Change, {}, AdminAnswer::Json, answer));
  // The answer counts in units of 1048576 bytes, so 10 gives 10485760. Widening to 64 bits before
  // the multiplication matters from 2048 on, where a 32-bit product would overflow.
  LONG megabytes = -1;
  if (!detail::FindLong(answer.Get(), u"maxUploadFileSize", megabytes)) {
    // The service states no maximum: clear what the lookup left and say so.
    ComPtr<IErrorInfo> stale;
    // GetErrorInfo hands over the thread's error object and empties its slot, so the success
    // returned next carries no old error.
    GetErrorInfo(0, stale.Put());
    return S_FALSE;
  }
  *outBytes = static_cast<LONGLONG>(megabytes) * (LONGLONG{1} << 20);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
