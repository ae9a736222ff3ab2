// JsonMembers: typed lookups, the decimal reader and extents from JSON.
#include "frame/JsonMembers.h"

#include <limits>
#include <utility>

#include "frame/Variant.h"
#include "platform/com/ComApi.h"

namespace ltv::detail {

// Reads into a local and assigns outText only once the HRESULT and the found flag both pass, so a
// caller's default survives a miss.
bool FindString(IJsonObject* json, const char16_t* name, Bstr& outText) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  Bstr text;
  if (FAILED(json->GetString(key.Get(), text.Put(), &found)) || !found) return false;
  // A found member can still come back with a null BSTR; the caller then gets the empty text built
  // here, and the answer stays true.
  outText = text.Get() ? std::move(text) : Bstr(u"");
  return true;
}

// A missing member and a present but empty one both answer false and leave outText unchanged.
bool FindNonEmptyString(IJsonObject* json, const char16_t* name, Bstr& outText) {
  Bstr text;
  if (!FindString(json, name, text) || text.Empty()) return false;
  outText = std::move(text);
  return true;
}

// A stored 0 answers true with outValue 0; a missing member answers false and leaves outValue as
// the caller set it.
bool FindLong(IJsonObject* json, const char16_t* name, LONG& outValue) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  LONG value = 0;
  if (FAILED(json->GetLong(key.Get(), &value, &found)) || !found) return false;
  outValue = value;
  return true;
}

bool FindDouble(IJsonObject* json, const char16_t* name, double& outValue) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  double value = 0;
  if (FAILED(json->GetDouble(key.Get(), &value, &found)) || !found) return false;
  outValue = value;
  return true;
}

// The return value tells whether the member was found, outValue what it holds: a stored false
// answers true with VARIANT_FALSE.
bool FindBoolean(IJsonObject* json, const char16_t* name, VARIANT_BOOL& outValue) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  VARIANT_BOOL value = VARIANT_FALSE;
  if (FAILED(json->GetBoolean(key.Get(), &value, &found)) || !found) return false;
  outValue = value;
  return true;
}

bool FindDate(IJsonObject* json, const char16_t* name, DATE& outValue) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  DATE value = 0;
  if (FAILED(json->GetDate(key.Get(), &value, &found)) || !found) return false;
  outValue = value;
  return true;
}

ComPtr<IJsonObject> FindObject(IJsonObject* json, const char16_t* name) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  ComPtr<IJsonObject> member;
  if (FAILED(json->GetObject(key.Get(), member.Put(), &found)) || !found) return nullptr;
  return member;
}

ComPtr<IJsonArray> FindArray(IJsonObject* json, const char16_t* name) {
  const Bstr key(name);
  VARIANT_BOOL found = VARIANT_FALSE;
  ComPtr<IJsonArray> member;
  if (FAILED(json->GetArray(key.Get(), member.Put(), &found)) || !found) return nullptr;
  return member;
}

ComPtr<IJsonObject> ElementObject(IJsonArray* array, LONG index) {
  VARIANT_BOOL found = VARIANT_FALSE;
  ComPtr<IJsonObject> element;
  if (FAILED(array->GetObject(index, element.Put(), &found)) || !found) return nullptr;
  return element;
}

bool ElementLong(IJsonArray* array, LONG index, LONG& outValue) {
  VARIANT_BOOL found = VARIANT_FALSE;
  LONG value = 0;
  if (FAILED(array->GetLong(index, &value, &found)) || !found) return false;
  outValue = value;
  return true;
}

// IJsonArray::GetString also answers the text of a number or a boolean, so the element's own
// type decides.
bool ElementString(IJsonArray* array, LONG index, Bstr& outText) {
  Variant element;
  if (!array || FAILED(array->GetElement(index, element.Put())) || element.vt != VT_BSTR) return false;
  // Takes the BSTR out of the Variant without copying it. Nulling the field and setting VT_EMPTY
  // leaves the string one owner, so it is freed once.
  Bstr text = Bstr::Adopt(std::exchange(element.bstrVal, nullptr));
  element.vt = VT_EMPTY;
  outText = text.Get() ? std::move(text) : Bstr(u"");
  return true;
}

LONG ElementCount(IJsonArray* array) {
  LONG count = 0;
  // A negative count is treated like a failed call, so loops bounded by the result simply do not
  // run.
  if (!array || FAILED(array->get_Count(&count)) || count < 0) return 0;
  return count;
}

// For example, " -42km" skips the blank, notes the sign and stops at k, giving -42; "+-5" gives 0,
// because at most one sign is consumed.
LONGLONG DecimalInt64(BSTR text) {
  const OLECHAR* p = text ? text : u"";
  while (*p == u' ' || (*p >= u'\t' && *p <= u'\r')) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  // Accumulated as a negative number so that the lowest value fits.
  constexpr LONGLONG kLowest = std::numeric_limits<LONGLONG>::min();
  LONGLONG value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) {
    const int digit = *p - u'0';
    // Tests before multiplying, so the step below cannot overflow. With value -922337203685477580,
    // digit 8 gives a bound of the same number and the result is exactly kLowest; digit 9 gives a
    // bound of -922337203685477579, so the value saturates and the remaining digits are not read.
    if (value < (kLowest + digit) / 10) {
      value = kLowest;
      break;
    }
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The lowest value has no positive counterpart, so negating it would overflow;
  // "9223372036854775808" without a minus sign gives 9223372036854775807.
  return value == kLowest ? std::numeric_limits<LONGLONG>::max() : -value;
}

ComPtr<IExtent> ExtentFromJson(IJsonObject* extent) {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  if (!extent || !FindDouble(extent, u"xmin", xMin) || !FindDouble(extent, u"ymin", yMin) ||
      !FindDouble(extent, u"xmax", xMax) || !FindDouble(extent, u"ymax", yMax)) {
    return nullptr;
  }
  ComPtr<IExtent> made;
  if (FAILED(BqCreateInstance(CLSID_Extent, made.Put())) ||
      FAILED(made->PutCoords(xMin, yMin, xMax, yMax))) {
    return nullptr;
  }
  return made;
}

}  // namespace ltv::detail
