// MeridonAdminTypes: the service types and extension types, the site's own and custom ones.
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/SitePooling.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// A new property set holding the members of the object `name` of `element`; NULL when the
// element has no such object.
static ComPtr<IPropertySet> PropertiesOfMember(IJsonObject* element, const char16_t* name) {
  ComPtr<IJsonObject> member = detail::FindObject(element, name);
  if (!member) return nullptr;
  ComPtr<IPropertySet> properties;
  // NULL also stands for a set that could not be created, so callers see no difference between
  // that and a missing member.
  if (FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()))) return nullptr;
  // The result is not checked: a member that converts only in part still gives a set with what was
  // read.
  JsonToPropertySet(member.Get(), properties.Get());
  return properties;
}

// Fills a service type from one element of "types": S_FALSE for a private type (not listed),
// E_FAIL for NULL.
static HRESULT ServerObjectTypeFromJson(IJsonObject* element, IServerObjectType4* type) {
  RETURN_HR_IF(E_FAIL, !element || !type);
  Bstr text;
  // The presence of a non-empty text decides, whatever the text says. This comes before any
  // setter, so a private type is left unfilled.
  if (detail::FindNonEmptyString(element, u"Private", text)) return S_FALSE;
  if (detail::FindNonEmptyString(element, u"Name", text)) type->put_Name(text.Get());
  if (detail::FindString(element, u"DisplayName", text)) type->put_DisplayName(text.Get());
  if (detail::FindString(element, u"CLSID", text)) type->put_CLSID(text.Get());
  // An object factory's class id replaces the class id, marked with a trailing "*".
  if (detail::FindString(element, u"ObjectFactoryCLSID", text)) {
    // Must stay after the "CLSID" step, because both write the same property and the last one
    // wins: class id "A" with factory "B" ends up as "B*".
    type->put_CLSID(Bstr(text.ToString() + u"*").Get());
  }
  if (detail::FindString(element, u"Description", text)) type->put_Description(text.Get());
  if (detail::FindString(element, u"CfgFactoryPROGID", text)) {
    // The factory's program id belongs to a separate interface; a type object that does not offer
    // it simply goes without the value.
    if (ComPtr<IServerObjectTypeImpl> impl = TryAs<IServerObjectTypeImpl>(type)) {
      impl->put_CfgFactoryProgID(text.Get());
    }
  }
  LONG limit = 0;
  if (detail::FindLong(element, u"ConfigurationsLimit", limit)) type->put_ConfigurationsLimit(limit);
  // Only the low word gives low isolation; any other text gives high. A missing member leaves the
  // object's own value.
  if (detail::FindString(element, u"Isolation", text)) {
    type->put_Isolation(detail::EqualsNoCase(text.Get(), site_pooling::kLowWord)
                            ? site_pooling::kLowIsolation
                            : site_pooling::kHighIsolation);
  }
  ComPtr<IPropertySet> info = PropertiesOfMember(element, u"Info");
  // A service type gets an empty set when "Info" is missing, so that readers of the property find
  // a set. Extension types differ: there the setter is not called at all.
  if (!info) BqCreateInstance(CLSID_PropertySet, info.Put());
  type->put_Info(info.Get());
  return S_OK;
}

// Fills an extension type from one element; E_FAIL for NULL.
static HRESULT ExtensionTypeFromJson(IJsonObject* element, IServerObjectExtensionType3* type) {
  RETURN_HR_IF(E_FAIL, !element || !type);
  Bstr text;
  if (detail::FindNonEmptyString(element, u"Name", text)) type->put_Name(text.Get());
  if (detail::FindString(element, u"DisplayName", text)) type->put_DisplayName(text.Get());
  if (detail::FindString(element, u"Description", text)) type->put_Description(text.Get());
  if (detail::FindString(element, u"PROGID", text)) type->put_ProgID(text.Get());
  // A missing "Info" or "Properties" leaves the property as the new object had it.
  if (ComPtr<IPropertySet> info = PropertiesOfMember(element, u"Info")) type->put_Info(info.Get());
  if (ComPtr<IPropertySet> properties = PropertiesOfMember(element, u"Properties")) {
    type->put_Properties(properties.Get());
  }
  return S_OK;
}

// Adds a copy of the extension type that `element` describes to `list`; an element that does
// not read is passed over.
template <class List>
static void AddExtensionType(IJsonObject* element, List& list) {
  ComPtr<IServerObjectExtensionType3> type;
  if (FAILED(BqCreateInstance(CLSID_MeridonServerObjectExtensionType, type.Put()))) return;
  // The last argument asks the list for a copy, so the object made here can be released on return.
  if (ExtensionTypeFromJson(element, type.Get()) == S_OK) list.Add(type.Get(), true);
}

HRESULT MeridonServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType** outTypes) try {
  if (!outTypes) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outTypes = nullptr;
  const AnswerCacheKey key{u"ServiceTypes", nullptr, nullptr, 30};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"services", u"types"}, .trailingSlash = true}, &key, answer));
  ComPtr<IJsonArray> types = detail::FindArray(answer.Get(), u"types");
  // An answer without the array is an error, whereas an empty array is a valid answer and gives an
  // empty list.
  if (!types) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  ComPtr<CEnumServerObjectType> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(types.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(types.Get(), i);
    // One element that is not an object refuses the whole answer, while a private type or one that
    // cannot be created is only skipped below.
    if (!element) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    ComPtr<IServerObjectType4> type;
    // Compares with S_OK and does not use FAILED, because S_FALSE, the mark of a private type, is
    // a success code and would let the type into the list.
    if (FAILED(BqCreateInstance(CLSID_MeridonServerObjectType, type.Put())) ||
        ServerObjectTypeFromJson(element.Get(), type.Get()) != S_OK) {
      continue;
    }
    // A type's name goes into later paths ("services/types/<name>/extensions"); a name that
    // cannot is not listed.
    Bstr name;
    type->get_Name(name.Put());
    // A type without a name passes this check and is still listed; only a name that is present and
    // unfit for a path removes its type.
    if (!name.Empty() && !IsPathSafeName(name.ToString(), false)) continue;
    list->Add(type.Get(), true);
  }
  // QueryInterface gives the caller a reference of its own, so the list lives on when the local
  // ComPtr lets go of it.
  return list->QueryInterface(IidOf<IEnumServerObjectType>(), reinterpret_cast<void**>(outTypes));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetExtensionTypes(BSTR type,
                                                    IEnumServerObjectExtensionType** outTypes) try {
  if (!type || !*type) return RefuseWith(E_FAIL, refusal_texts::kName);
  if (!outTypes) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outTypes = nullptr;
  // The service type is part of the key, since each type has its own extensions and one type's
  // answer must not serve another.
  const AnswerCacheKey key{u"ExtensionTypes", type};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"services", u"types", platform::String(type), u"extensions"},
                .trailingSlash = true},
      &key, answer));
  ComPtr<IJsonArray> types = detail::FindArray(answer.Get(), u"ExtensionTypes");
  if (!types) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  ComPtr<CEnumServerObjectExtensionType> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(types.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(types.Get(), i);
    // As with the service types, an element that is not an object refuses the answer;
    // GetCustomExtensionTypes passes over such elements.
    if (!element) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    AddExtensionType(element.Get(), *list);
  }
  return list->QueryInterface(IidOf<IEnumServerObjectExtensionType>(),
                              reinterpret_cast<void**>(outTypes));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetCustomExtensionTypes(
    IEnumServerObjectExtensionType** outTypes) try {
  if (!outTypes) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outTypes = nullptr;
  const AnswerCacheKey key{u"CustomServerObjectExtensionTypes"};
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"services", u"types", u"extensions"}, .trailingSlash = true}, &key,
      answer));
  // The slot hands the list out as the standard extension-type enumerator.
  ComPtr<CEnumServerObjectExtensionType> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  LONG members = 0;
  answer->get_MemberCount(&members);
  // The arrays sit under member names not known beforehand, so every member is visited and all
  // their elements go into one flat list. Members "A" with two elements and "B" with one give up
  // to three entries, and the list does not tell which member an entry came from.
  for (LONG m = 0; m < members; ++m) {
    Bstr name;
    Variant value;
    if (FAILED(answer->GetMember(m, name.Put(), value.Put())) || name.Empty()) continue;
    // Only the name from GetMember is used; the array is looked up again by it. A member that is
    // not an array gives no array and so a count of 0, which skips it without an error.
    ComPtr<IJsonArray> types = detail::FindArray(answer.Get(), name.Get());
    const LONG count = types ? detail::ElementCount(types.Get()) : 0;
    for (LONG i = 0; i < count; ++i) {
      if (ComPtr<IJsonObject> element = detail::ElementObject(types.Get(), i)) {
        AddExtensionType(element.Get(), *list);
      }
    }
  }
  return list->QueryInterface(IidOf<IEnumServerObjectExtensionType>(),
                              reinterpret_cast<void**>(outTypes));
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
