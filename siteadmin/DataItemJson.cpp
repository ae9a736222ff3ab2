// The JSON forms of data items and of the data-store configuration, and the validation report.
#include "siteadmin/DataItemJson.h"

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/Bstr.h"
#include "frame/ComponentModule.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IPropertySet.h"
#include "servicedef/AdminServiceJson.h"
#include "siteadmin/MeridonRestAdminContext.h"

namespace ltv {

// Converts data items and the data-store configuration between their objects and the site's JSON,
// and boils a validation answer down to a verdict and one message. Writing demands a complete
// item, while reading applies what it finds and leaves the rest of the item alone. A validation
// answer is walked machine by machine, and each machine in error has its failed items formatted
// into one bracketed text. No state is kept between calls; the table below serves both directions,
// and since a type's number is its index here, reordering the entries would change the meaning of
// numbers callers already use.
static constexpr const char16_t* kTypeTexts[] = {u"datadir", u"folder",  u"fgdb",
                                                 u"egdb",    u"dataset", u"nosql"};

const char16_t* DataItemTypeText(LONG type) {
  // DataItemToJson starts from type -1 and ignores the getter's result, so the lower bound matters
  // as much as the upper one: -1 becomes "" instead of an access before the table.
  if (type < 0 || type >= static_cast<LONG>(std::size(kTypeTexts))) return u"";
  return kTypeTexts[type];
}

LONG DataItemTypeFromText(const OLECHAR* text) {
  if (!text) return 0;
  Bstr copy(text);
  for (LONG i = 0; i < static_cast<LONG>(std::size(kTypeTexts)); ++i) {
    if (detail::EqualsNoCase(copy.Get(), kTypeTexts[i])) return i;
  }
  // The fallback is also the number of "datadir", so callers cannot tell the two apart: "NoSQL"
  // gives 5, but "raster" and "datadir" both give 0.
  return 0;
}

static platform::String Lowered(std::u16string_view text) {
  platform::String lowered(text);
  for (char16_t& c : lowered) c = platform::WideToLower(c);
  return lowered;
}

// The info as a JSON object: names with their first character lower-cased, values typed.
static HRESULT InfoToJson(IPropertySet* info, ComPtr<IJsonObject>& outJson) {
  ComPtr<IPropertySet> copy;
  // The renaming happens in a copy, so the item's own property set keeps its names. The copy's
  // presence, not the call's result, decides whether to go on.
  CopyPropertySetLowerFirst(info, copy.Put());
  RETURN_HR_IF(E_FAIL, !copy);
  Variant names;
  Variant values;
  RETURN_IF_FAILED(copy->GetAllProperties(names.Put(), values.Put()));
  LONG count = 0;
  RETURN_IF_FAILED(copy->get_Count(&count));
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, json.Put()));
  // An info without properties is not held to the array check below and ends as an empty JSON
  // object.
  if (count > 0) {
    // SafeArrayGetElement copies an element in the array's own type into the buffer it is given,
    // so the types must match Bstr and Variant before the loop. The indices run from 0 to count -
    // 1, which takes both arrays to be zero-based and in the same order; an index out of bounds
    // fails the whole conversion.
    RETURN_HR_IF(E_FAIL, names.vt != (VT_ARRAY | VT_BSTR) || !names.parray ||
                             values.vt != (VT_ARRAY | VT_VARIANT) || !values.parray);
    for (LONG i = 0; i < count; ++i) {
      Bstr name;
      Variant value;
      RETURN_IF_FAILED(SafeArrayGetElement(names.parray, &i, name.Put()));
      RETURN_IF_FAILED(SafeArrayGetElement(values.parray, &i, value.Put()));
      RETURN_IF_FAILED(json->AddVariant(name.Get(), value));
    }
  }
  outJson = std::move(json);
  return S_OK;
}

HRESULT DataItemToJson(IMeridonDataSpaceItem* item, ComPtr<IJsonObject>& outJson) {
  // Cleared first and set only as the last step, so a failure halfway leaves the caller with null
  // and not with a partly filled object.
  outJson = nullptr;
  RETURN_HR_IF(E_POINTER, !item);
  Bstr id, path, clientPath;
  LONG type = -1;
  item->get_Id(id.Put());
  item->get_Path(path.Put());
  item->get_ClientPath(clientPath.Put());
  item->get_Type(&type);
  ComPtr<IEnumBSTR> references;
  item->get_References(references.Put());
  RETURN_HR_IF(E_FAIL, !references);
  ComPtr<IJsonArray> referenceArray;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonArray, referenceArray.Put()));
  // The enumerator may have been read before; without the reset the array would hold only what the
  // last reader left over.
  references->Reset();
  for (;;) {
    Bstr reference;
    if (references->Next(reference.Put()) != S_OK || !reference.Get()) break;
    RETURN_IF_FAILED(referenceArray->AddString(reference.Get()));
  }
  ComPtr<IJsonObject> json;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, json.Put()));
  const Bstr empty(u"");
  // The getters' results are not checked: a text that could not be read is still null here and is
  // written as "", so all four text members are present in the result.
  RETURN_IF_FAILED(json->AddString(Bstr(u"path").Get(), path.Get() ? path.Get() : empty.Get()));
  RETURN_IF_FAILED(json->AddString(Bstr(u"type").Get(), Bstr(DataItemTypeText(type)).Get()));
  RETURN_IF_FAILED(json->AddString(Bstr(u"id").Get(), id.Get() ? id.Get() : empty.Get()));
  RETURN_IF_FAILED(json->AddString(Bstr(u"clientPath").Get(),
                                   clientPath.Get() ? clientPath.Get() : empty.Get()));
  RETURN_IF_FAILED(json->AddArray(Bstr(u"references").Get(), referenceArray.Get()));
  ComPtr<IPropertySet> info;
  item->get_Info(info.Put());
  RETURN_HR_IF(E_FAIL, !info);
  ComPtr<IJsonObject> infoJson;
  RETURN_IF_FAILED(InfoToJson(info.Get(), infoJson));
  RETURN_IF_FAILED(json->AddObject(Bstr(u"info").Get(), infoJson.Get()));
  outJson = std::move(json);
  return S_OK;
}

HRESULT DataItemFromJson(IJsonObject* json, IMeridonDataSpaceItem* item) {
  RETURN_HR_IF(E_POINTER, !json || !item);
  Bstr text;
  // Each member is applied on its own, and an absent or empty one leaves the item's value as it
  // was. Filling an item that already holds values therefore merges the two.
  if (detail::FindNonEmptyString(json, u"path", text)) item->put_Path(text.Get());
  if (detail::FindNonEmptyString(json, u"type", text)) {
    item->put_Type(DataItemTypeFromText(text.Get()));
  }
  if (detail::FindNonEmptyString(json, u"id", text)) item->put_Id(text.Get());
  if (detail::FindNonEmptyString(json, u"clientPath", text)) item->put_ClientPath(text.Get());
  if (detail::FindNonEmptyString(json, u"provider", text)) item->put_Provider(text.Get());
  ComPtr<IEnumBSTR> references;
  // References that cannot be read are passed over and the item is still filled, whereas a failing
  // "info" below fails the call. By then the members above are already set, so callers drop the
  // item on failure.
  if (SUCCEEDED(JsonStringArrayToEnum(json, u"references", u"/", references.Put())) &&
      references) {
    item->put_References(references.Get());
  }
  if (ComPtr<IJsonObject> infoJson = detail::FindObject(json, u"info")) {
    ComPtr<IPropertySet> info;
    RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_PropertySet, info.Put())) || !info);
    RETURN_IF_FAILED(JsonToPropertySet(infoJson.Get(), info.Get()));
    item->put_Info(info.Get());
    // The item gets the info twice: as a property set, which DataItemToJson and
    // DataItemCarriesPassword read, and as the JSON object it came from.
    item->put_InfoObject(infoJson.Get());
  }
  return S_OK;
}

platform::String FormatMachineValidationReport(IJsonObject* report) {
  ComPtr<IJsonArray> items = detail::FindArray(report, u"dataItems");
  if (!items) {
    platform::String text;
    text.LoadStringW(ComponentModule::ResourceModule(), kStringNoDataItemsForMachine);
    return text;
  }
  std::vector<platform::String> entries;
  const LONG count = detail::ElementCount(items.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(items.Get(), i);
    if (!element) continue;
    Bstr state;
    if (!detail::FindNonEmptyString(element.Get(), u"validationState", state) ||
        !detail::EqualsNoCase(state.Get(), u"FAILED")) {
      continue;
    }
    Bstr path, message;
    detail::FindString(element.Get(), u"dataItem", path);
    detail::FindString(element.Get(), u"message", message);
    std::u16string_view name = path.View();
    // Only the part after the last slash is shown: "/fileShares/maps" gives "maps", and a path
    // without a slash stays whole. The view points into `path`, which has to live until the entry
    // is built.
    if (const std::size_t slash = name.rfind(u'/'); slash != std::u16string_view::npos) {
      name.remove_prefix(slash + 1);
    }
    platform::String entry(name);
    entry += u": ";
    entry += message.View();
    entries.push_back(std::move(entry));
  }
  // Checked before the machine name is added, so a machine without failed items gives "" and not a
  // name with empty brackets.
  if (entries.empty()) return {};
  Bstr machine;
  detail::FindString(report, u"machine", machine);
  platform::String text(u"Machine: ");
  text += machine.Empty() ? std::u16string_view(u"no machine name") : machine.View();
  text += u" [";
  // Two failures on a machine "alpha" give "Machine: alpha [maps: no access, roads: not found]".
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) text += u", ";
    text += entries[i];
  }
  text += u"]";
  return text;
}

HRESULT ReadValidationReport(IJsonObject* answer, VARIANT_BOOL* outValid, BSTR* outMessage) {
  RETURN_HR_IF(E_POINTER, !outValid || !outMessage);
  *outValid = VARIANT_FALSE;
  *outMessage = nullptr;
  Bstr status;
  if (detail::FindString(answer, u"status", status)) {
    *outValid = VARIANT_TRUE;
    return S_OK;
  }
  platform::String message;
  bool first = true;
  ComPtr<IJsonArray> machines = detail::FindArray(answer, u"machines");
  // An answer with neither "status" nor "machines" runs no loop and ends as not valid with an
  // empty message. The return value is S_OK all the same, so the verdict is in `outValid`, not in
  // the HRESULT.
  const LONG count = machines ? detail::ElementCount(machines.Get()) : 0;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> machine = detail::ElementObject(machines.Get(), i);
    if (!machine) continue;
    Bstr machineStatus;
    if (!detail::FindNonEmptyString(machine.Get(), u"status", machineStatus) ||
        !detail::EqualsNoCase(machineStatus.Get(), u"error")) {
      continue;
    }
    if (!first) message += u",\n ";
    first = false;
    message += FormatMachineValidationReport(machine.Get());
  }
  // This also reaches the separator added above: ",\n " ends as a comma and two blanks. Each
  // character is replaced one for one, so the length stays the same.
  for (char16_t& c : message) {
    if (c == u'\n' || c == u'\t') c = u' ';
  }
  *outMessage = Bstr(std::u16string_view(message)).Detach();
  return S_OK;
}

HRESULT DataStoreConfigurationToJson(IMeridonDataStoreConfiguration* configuration,
                                     ComPtr<IJsonObject>& outJson) {
  outJson = nullptr;
  RETURN_HR_IF(E_POINTER, !configuration);
  VARIANT_BOOL block = VARIANT_FALSE;
  RETURN_IF_FAILED(configuration->get_BlockDataCopy(&block));
  ComPtr<IJsonObject> json;
  RETURN_HR_IF(E_FAIL, FAILED(BqCreateInstance(CLSID_JsonObject, json.Put())) || !json);
  // VARIANT_TRUE is -1, so any other nonzero value from the getter, such as 1, is brought to the
  // regular one first.
  RETURN_IF_FAILED(json->AddBoolean(Bstr(u"blockDataCopy").Get(),
                                    block ? VARIANT_TRUE : VARIANT_FALSE));
  outJson = std::move(json);
  return S_OK;
}

VARIANT_BOOL BlockDataCopyFromJson(IJsonObject* answer) {
  VARIANT_BOOL block = VARIANT_FALSE;
  // A boolean decides at once, even when it is false; the text form is tried only when no boolean
  // was found.
  if (detail::FindBoolean(answer, u"blockDataCopy", block)) {
    return block ? VARIANT_TRUE : VARIANT_FALSE;
  }
  Bstr text;
  if (detail::FindNonEmptyString(answer, u"blockDataCopy", text) &&
      detail::EqualsNoCase(text.Get(), u"true")) {
    return VARIANT_TRUE;
  }
  return VARIANT_FALSE;
}

bool DataItemCarriesPassword(IMeridonDataSpaceItem* item) {
  ComPtr<IPropertySet> info;
  if (!item || FAILED(item->get_Info(info.Put())) || !info) return false;
  Variant names;
  Variant values;
  if (FAILED(info->GetAllProperties(names.Put(), values.Put()))) return false;
  if (names.vt != (VT_ARRAY | VT_BSTR) || !names.parray) return false;
  const bool haveValues = values.vt == (VT_ARRAY | VT_VARIANT) && values.parray;
  // These starting bounds make the loop run zero times if the real ones cannot be read.
  LONG lower = 0;
  LONG upper = -1;
  SafeArrayGetLBound(names.parray, 1, &lower);
  SafeArrayGetUBound(names.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    Bstr name;
    // A part of the name is enough, so "DB_Password" counts whatever its value is.
    if (SUCCEEDED(SafeArrayGetElement(names.parray, &i, name.Put())) &&
        Lowered(name.View()).find(u"password") != platform::String::npos) {
      return true;
    }
    Variant value;
    // The value is read at the same index as its name. The "=" is part of the search, so
    // "SERVER=a;PASSWORD=x" matches while a description such as "password protected" does not.
    // SysStringLen gives the stored length, so the search also covers text behind an embedded null
    // character.
    if (haveValues && SUCCEEDED(SafeArrayGetElement(values.parray, &i, value.Put())) &&
        value.vt == VT_BSTR && value.bstrVal &&
        Lowered(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)))
                .find(u"password=") != platform::String::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace ltv
