// Helpers of the configuration helper tests: the helper, property sets and JSON texts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "LTVClient/servicedef/IConfigurationHelper.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/PropertySetWalk.h"
#include "frame/Variant.h"
#include "platform/data/IJsonObject.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv::test {

// Creates the objects the tests start from and turns them back into plain strings, so that an
// expectation can compare text. Objects are made through New with a class id and then filled
// through their interfaces. The readers ignore the results of the calls they make, so a failed
// read has to show in the text or list they return.
inline ComPtr<IConfigurationHelper> NewHelper() {
  return New<IConfigurationHelper>(CLSID_ConfigurationHelper);
}

inline ComPtr<IPropertySet> NewSet(
    std::initializer_list<std::pair<const char16_t*, Variant>> values = {}) {
  ComPtr<IPropertySet> set = New<IPropertySet>(CLSID_PropertySet);
  for (const auto& [name, value] : values) set->SetProperty(Bstr(name).Get(), value);
  return set;
}

// A new server object configuration of a class, named and typed.
template <class I>
ComPtr<I> NewNamedConfiguration(const CLSID& clsid, const char16_t* name,
                                const char16_t* typeName) {
  const ComPtr<I> configuration = New<I>(clsid);
  configuration->put_Name(Bstr(name).Get());
  configuration->put_TypeName(Bstr(typeName).Get());
  return configuration;
}

inline std::u16string NameOf(IServerObjectConfiguration* configuration) {
  Bstr name;
  configuration->get_Name(name.Put());
  return std::u16string(name.View());
}

inline Variant Str(const char16_t* text) { return Variant::FromString(text); }

// The names of a set in its order, and each value as "name=text" (texts as they are, other
// types as "name:<vt>").
inline std::vector<std::u16string> Entries(IPropertySet* set) {
  std::vector<std::u16string> entries;
  // A null set gives the same empty list as one whose names do not come back as an array, so
  // callers can pass an out-value on unchecked.
  if (!set) return entries;
  Variant names;
  Variant values;
  set->GetAllProperties(names.Put(), values.Put());
  if (!(names.vt & VT_ARRAY)) return entries;
  WalkPropertyArrays(names.parray, values.parray,
                     [&](HRESULT, const Bstr& name, const Variant& value) {
                       std::u16string entry(name.View());
                       if (value.vt == VT_BSTR) {
                         // A BSTR may be null and still mean the empty text. It is replaced here
                         // because a u16string cannot be built from null; such a value gives
                         // "name=".
                         entry += u"=" + std::u16string(value.bstrVal ? value.bstrVal : u"");
                       } else {
                         entry += u":" + std::u16string(platform::FormatWide(u"%d", value.vt));
                       }
                       entries.push_back(entry);
                     });
  return entries;
}

inline std::u16string TextOf(IPropertySet* set, const char16_t* name) {
  Variant value;
  set->GetProperty(Bstr(name).Get(), value.Put());
  // A value of another type is shown by its type number in angle brackets, so a VT_I4 gives "<3>"
  // where a text was expected.
  return value.vt == VT_BSTR ? std::u16string(value.bstrVal)
                             : u"<" + std::u16string(platform::FormatWide(u"%d", value.vt)) + u">";
}

inline std::string JsonText(IJsonObject* json) {
  Bstr text;
  json->ToText(0, text.Put());
  return text.ToUtf8();
}

inline ComPtr<IJsonObject> ParseJson(const char* text) {
  ComPtr<IJsonObject> json = New<IJsonObject>(CLSID_JsonObject);
  json->Parse(Bstr::FromUtf8(text).Get());
  return json;
}

}  // namespace ltv::test
