// MeridonAdminDataItems: data items and the data store: find, read, register, edit, validate.
#include "LTVClient/Clsids.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/HeapArray.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/http/ServiceUtilities.h"
#include "siteadmin/DataItemJson.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

namespace {

// Finds, reads, registers, edits and validates the site's data items, and reads and updates the
// data-store configuration. The finds share one body that chooses the search fields and wraps the
// answer's items in an enumerator, and both validations share another that sends the request and
// reads the report. Items going to the site are first turned into JSON and travel in a field named
// "item". A decrypting read and an edit of an item with a password look at the admin URL's scheme
// before anything is sent and are refused without HTTPS. Results are not kept, so each call asks
// the site again.
constexpr const char16_t* kDecryptNeedsHttps =
    u"The site decrypts a data item's connection details only over an HTTPS admin URL.";
constexpr const char16_t* kPasswordNeedsHttps =
    u"A data item that holds a password is sent only over an HTTPS admin URL.";
constexpr const char16_t* kEditableType =
    u"Only shared folders and enterprise databases can be edited.";
constexpr const char16_t* kNoHttpsUrl = u"No HTTPS address can be made of the site's admin URL.";
constexpr const char16_t* kNoItems = u"The site's answer holds no list of data items.";

bool IsHttps(const platform::String& url) {
  constexpr std::u16string_view kScheme = u"https://";
  if (url.size() < kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    if (platform::WideToLower(url[i]) != kScheme[i]) return false;
  }
  return true;
}

// Whether the option `name` is the boolean true.
bool OptionSet(IPropertySet* options, const char16_t* name) {
  // No option set means that each option is off; GetDataItem relies on this by passing null.
  if (!options) return false;
  Variant value;
  if (FAILED(options->GetProperty(Bstr(name).Get(), value.Put()))) return false;
  // A strict test: a text "true" or a number 1 counts as off, just like an option that is not
  // there.
  return value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
}

// "f" = "json", the call's fields and then `name` = the JSON object.
HRESULT FieldsWithObject(const std::vector<AdminField>& fields, const char16_t* name,
                         IJsonObject* object, ComPtr<IRequestParameterList>& outList) {
  // The list has to exist before the object can be added, so a failure here must return before the
  // next line uses it.
  RETURN_IF_FAILED(JsonFieldList(fields, outList));
  return outList->AddJsonObject(Bstr(name).Get(), object);
}

}  // namespace

// The common body of the finds: by id alone, or by parent or ancestor path and the types.
static HRESULT FindDataItems(MeridonRestAdminContext& context, BSTR path, const char16_t* id,
                             const char16_t* types, bool byAncestor,
                             IEnumMeridonDataSpaceItem** outItems) {
  if (!outItems) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outItems = nullptr;
  AdminCall call{.path = {u"data", u"findItems"}, .trailingSlash = true};
  // An id takes precedence: the path, the types and `byAncestor` are then not looked at.
  if (id && *id) {
    call.fields = {{u"id", id}};
  } else {
    // The same path goes out under one of two names, depending on the kind of search; a null path
    // is sent as "".
    call.fields = {{byAncestor ? u"ancestorPath" : u"parentPath",
                    platform::String(path ? path : u"")}};
    // An empty type text means no filter, so the field is left out altogether.
    if (types && *types) call.fields.push_back({u"types", types});
  }
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.SendForAnswer(call, nullptr, answer));
  ComPtr<IJsonArray> elements = detail::FindArray(answer.Get(), u"items");
  if (!elements) return RefuseWith(E_FAIL, kNoItems);
  const LONG count = detail::ElementCount(elements.Get());
  // No hits give S_OK with a null enumerator, so callers must check the pointer before using it.
  if (count == 0) return S_OK;
  std::vector<ComPtr<IMeridonDataSpaceItem>> items;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(elements.Get(), i);
    if (!element) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    ComPtr<IMeridonDataSpaceItem> item;
    RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonDataSpaceItem, item.Put())) || !item);
    // An element that is an object but cannot be read as an item is dropped and the others are
    // kept, unlike the non-object above, which fails the search. If all are dropped, the caller
    // gets an empty enumerator and not null.
    if (FAILED(DataItemFromJson(element.Get(), item.Get()))) continue;
    items.push_back(std::move(item));
  }
  // The pointers carry no references of their own; `items` keeps the objects alive until the
  // enumerator is made.
  HeapArray<IMeridonDataSpaceItem*> pointers;
  for (const ComPtr<IMeridonDataSpaceItem>& item : items) {
    RETURN_HR_IF(E_OUTOFMEMORY, !pointers.InsertAt(item.Get(), pointers.Count()));
  }
  *outItems = MakeObject<EnumMeridonDataSpaceItem>(nullptr, pointers, true).Detach();
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByParent(BSTR parent,
                                                        IEnumMeridonDataSpaceItem** outItems) try {
  return FindDataItems(m_context, parent, nullptr, nullptr, false, outItems);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByParentAndType(
    BSTR parent, LONG type, IEnumMeridonDataSpaceItem** outItems) try {
  // Type 3 searches for "egdb". A number outside 0 to 5 has the text "", and the search then runs
  // without a type filter.
  return FindDataItems(m_context, parent, nullptr, DataItemTypeText(type), false, outItems);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByAncestor(
    BSTR ancestor, IEnumMeridonDataSpaceItem** outItems) try {
  return FindDataItems(m_context, ancestor, nullptr, nullptr, true, outItems);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::FindDataItemsByAncestorAndType(
    BSTR ancestor, LONG type, IEnumMeridonDataSpaceItem** outItems) try {
  return FindDataItems(m_context, ancestor, nullptr, DataItemTypeText(type), true, outItems);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::FindDataItemById(BSTR id, IMeridonDataSpaceItem** outItem) try {
  if (!outItem) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outItem = nullptr;
  ComPtr<IEnumMeridonDataSpaceItem> items;
  RETURN_IF_FAILED(FindDataItems(m_context, nullptr, id, nullptr, false, items.Put()));
  // The search reports no hits as success with a null list; here that becomes a failure, because
  // the caller asked for one particular item.
  RETURN_HR_IF(E_FAIL, !items);
  items->Reset();
  // Only the first hit is handed out, and the enumerator's own result code is returned with it.
  return items->Next(outItem);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetDataItem(BSTR path, IMeridonDataSpaceItem** outItem) {
  return GetDataItemWithOptions(path, nullptr, outItem);
}

HRESULT MeridonServerObjectAdmin::GetDataItemWithOptions(BSTR path, IPropertySet* options,
                                                         IMeridonDataSpaceItem** outItem) try {
  if (!outItem) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outItem = nullptr;
  const bool useHttps = OptionSet(options, u"useHttps");
  const bool decrypt = OptionSet(options, u"decrypt");
  // A local copy: switching it to HTTPS below affects this one call and leaves the context's URL
  // as it is.
  platform::String baseUrl = m_context.AdminUrl();
  if (useHttps && !IsHttps(baseUrl)) {
    baseUrl = platform::String(platform::ServiceUtilities::GetServerHttpsUrl(baseUrl));
    if (baseUrl.empty()) return RefuseWith(E_UNEXPECTED, kNoHttpsUrl);
  }
  // Decrypted secrets travel only inside TLS.
  if (decrypt && !IsHttps(baseUrl)) return RefuseWith(E_ACCESSDENIED, kDecryptNeedsHttps);
  const AdminCall call{.path = {u"data", u"items", AdminPathSegment(path ? path : u"", true)}};
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  // The field is sent only when decryption was asked for; otherwise the request does not mention
  // it.
  if (decrypt) RETURN_IF_FAILED(parameters->AddBoolean(Bstr(u"decrypt").Get(), VARIANT_TRUE));
  ComPtr<IJsonObject> answer;
  // The request goes out directly and not through the context's own send methods, because the base
  // URL may differ from the context's. The requester and the timeout still come from the context.
  RETURN_IF_FAILED(SendAdminCallWithParameters(m_context.Requester(), baseUrl,
                                               m_context.Timeout(), call, parameters.Get(),
                                               answer));
  RETURN_HR_IF(E_FAIL, !answer);
  ComPtr<IMeridonDataSpaceItem> item;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonDataSpaceItem, item.Put())) || !item);
  // If the answer cannot be read as an item, the output stays null and the result is still S_OK,
  // so callers check the pointer.
  if (SUCCEEDED(DataItemFromJson(answer.Get(), item.Get()))) *outItem = item.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::RegisterDataItem(IMeridonDataSpaceItem* item) try {
  if (!item) return RefuseWith(E_POINTER, refusal_texts::kDataItem);
  // Asked first, so a context without a requester is reported before any work goes into the JSON.
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> json;
  // An item that gives no references enumerator or no info fails here, before a request is made.
  RETURN_IF_FAILED(DataItemToJson(item, json));
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(FieldsWithObject({}, u"item", json.Get(), parameters));
  return m_context.SendPlain(AdminCall{.path = {u"data", u"registerItem"},
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true},
                             parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UnregisterDataItem(BSTR path) try {
  // "force" is fixed to "true", so callers have no way to ask for an unforced removal. A null path
  // is sent as "".
  return m_context.SendPlain(AdminCall{
      .path = {u"data", u"unregisterItem"},
      .access = AdminAccess::Change,
      .fields = {{u"itemPath", platform::String(path ? path : u"")}, {u"force", u"true"}},
      .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::EditDataItem(BSTR name, IMeridonDataSpaceItem* item) try {
  if (!item) return RefuseWith(E_POINTER, refusal_texts::kDataItem);
  if (!name || !*name) return RefuseWith(E_FAIL, refusal_texts::kName);
  RETURN_IF_FAILED(m_context.RequireRequester());
  LONG type = -1;
  RETURN_IF_FAILED(item->get_Type(&type));
  // The numbers are those of DataItemTypeText: 3 is "egdb" and 1 is "folder". Each has its own
  // path segment, and any other type, the initial -1 included, leaves the category null and is
  // refused below.
  const char16_t* category = type == 3 ? u"enterpriseDatabases"
                             : type == 1 ? u"fileShares"
                                         : nullptr;
  if (!category) return RefuseWith(E_FAIL, kEditableType);
  // A password in the item's connection details is not sent in the clear.
  if (!IsHttps(m_context.AdminUrl()) && DataItemCarriesPassword(item)) {
    return RefuseWith(E_ACCESSDENIED, kPasswordNeedsHttps);
  }
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(DataItemToJson(item, json));
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(FieldsWithObject({}, u"item", json.Get(), parameters));
  // A folder item named "maps" goes to "data/items/fileShares/maps/edit". Both the category and
  // the name are path segments, which is why they are checked before this point.
  return m_context.SendPlain(
      AdminCall{.path = {u"data", u"items", category, platform::String(name), u"edit"},
                .access = AdminAccess::Change},
      parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::ComputeTotalRefCount(BSTR path, LONG* outCount) try {
  if (!outCount) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"data", u"computeTotalRefCount"},
                .fields = {{u"itemPath", platform::String(path ? path : u"")}},
                .trailingSlash = true},
      nullptr, answer));
  VARIANT_BOOL found = VARIANT_FALSE;
  return answer->GetLong(Bstr(u"totalRefCount").Get(), outCount, &found);
} catch (...) {
  return HresultFromCaughtException();
}

// Sends a validation request and reads its report into the outputs.
static HRESULT Validate(MeridonRestAdminContext& context, const char16_t* operation,
                        IJsonObject* item, VARIANT_BOOL* outValid, BSTR* outMessage) {
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  // Without an item the request carries no "item" field; that is how ValidateAllDataItems uses
  // this function.
  if (item) RETURN_IF_FAILED(parameters->AddJsonObject(Bstr(u"item").Get(), item));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.SendForAnswer(AdminCall{.path = {u"data", operation},
                                                   .access = AdminAccess::Change,
                                                   .trailingSlash = true},
                                         nullptr, answer, false, parameters.Get()));
  RETURN_HR_IF(E_FAIL, !answer);
  // S_OK from here means that the report was read, not that the items are valid; the verdict is in
  // `outValid`.
  return ReadValidationReport(answer.Get(), outValid, outMessage);
}

HRESULT MeridonServerObjectAdmin::ValidateDataItem(IMeridonDataSpaceItem* item,
                                                   VARIANT_BOOL* outValid, BSTR* outMessage) try {
  if (!item) return RefuseWith(E_INVALIDARG, refusal_texts::kDataItem);
  if (!outValid || !outMessage) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outValid = VARIANT_FALSE;
  *outMessage = nullptr;
  ComPtr<IJsonObject> json;
  // If the item cannot be converted, the caller gets the error with the outputs already at false
  // and null.
  RETURN_IF_FAILED(DataItemToJson(item, json));
  return Validate(m_context, u"validateDataItem", json.Get(), outValid, outMessage);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::ValidateAllDataItems(VARIANT_BOOL* outValid,
                                                       BSTR* outMessage) try {
  if (!outValid || !outMessage) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outValid = VARIANT_FALSE;
  *outMessage = nullptr;
  return Validate(m_context, u"validateAllDataItems", nullptr, outValid, outMessage);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetDataStoreConfiguration(
    IMeridonDataStoreConfiguration** outConfiguration) try {
  if (!outConfiguration) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outConfiguration = nullptr;
  ComPtr<IMeridonDataStoreConfiguration> configuration;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_MeridonDataStoreConfiguration,
                                               configuration.Put())) ||
                           !configuration);
  // The value that stays when the site is not asked. The object is handed out only at the very
  // end, so a failing request leaves the caller with null.
  configuration->put_BlockDataCopy(VARIANT_FALSE);
  double version = 0;
  // Without a known version the site is asked: only a site known to be 10.1 or older is not.
  if (FAILED(m_context.GetServerVersion(&version)) || version > kSiteVersion10_1) {
    ComPtr<IJsonObject> answer;
    RETURN_IF_FAILED(m_context.SendForAnswer(
        AdminCall{.path = {u"data", u"config"}, .trailingSlash = true}, nullptr, answer));
    // An answer without a usable "blockDataCopy" gives false, the same as a site that was not
    // asked.
    configuration->put_BlockDataCopy(BlockDataCopyFromJson(answer.Get()));
  }
  *outConfiguration = configuration.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UpdateDataStoreConfiguration(
    IMeridonDataStoreConfiguration* configuration) try {
  if (!configuration) return RefuseWith(E_INVALIDARG, refusal_texts::kDataStoreConfiguration);
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> json;
  // The block data copy is the only setting in this JSON, so the field sent below holds, for
  // example, {"blockDataCopy":true} and nothing else of the configuration.
  RETURN_IF_FAILED(DataStoreConfigurationToJson(configuration, json));
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(FieldsWithObject({}, u"datastoreConfig", json.Get(), parameters));
  return m_context.SendPlain(AdminCall{.path = {u"data", u"config", u"update"},
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true},
                             parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
