// LTVClientUtils: each part is a new PropertySet appended to the array.
#include "platform/http/LTVClientUtils.h"

#include <initializer_list>

#include "platform/http/HttpHolders.h"

namespace ltv::platform::LTVClientUtils {

using namespace http;

namespace {
// Turns the arguments of one form part into named values, puts them in a fresh property set and
// appends that set to the caller's array. The three public builders differ only in the entries
// they list; AddPart does the shared work and returns the first failure. Entries borrow the
// caller's strings for the length of the call.
struct Entry {
  const char16_t* name;
  VARIANT value;
};
}  // namespace

// Borrows the BSTR without copying it, so the result must not go to VariantClear, which would free
// the caller's string.
static VARIANT Text(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

static HRESULT AddPart(IPropertySetArray* parts, std::initializer_list<Entry> entries) {
  if (!parts) return E_POINTER;
  Ref<IPropertySet> set;
  HRESULT hr = BqCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                                set.PutVoid());
  if (FAILED(hr)) return hr;
  for (const Entry& entry : entries) {
    BstrHolder name(entry.name);
    VARIANT value = entry.value;
    BstrHolder empty(u"");
    // A NULL text is stored as an empty string, still typed VT_BSTR.
    if (value.vt == VT_BSTR && !value.bstrVal) value.bstrVal = empty.Get();
    hr = set->SetProperty(name.Get(), value);
    if (FAILED(hr)) return hr;
  }
  // Appended last, so a failed property leaves the array unchanged.
  return parts->Add(set.Get());
}

HRESULT AddValuePart(IPropertySetArray* parts, BSTR name, BSTR value) {
  return AddPart(parts, {{u"partName", Text(name)}, {u"partValue", Text(value)}});
}

HRESULT AddFilePart(IPropertySetArray* parts, BSTR name, BSTR path, BSTR contentType) {
  return AddPart(parts, {{u"partName", Text(name)},
                         {u"fileToPost", Text(path)},
                         {u"contentType", Text(contentType)}});
}

HRESULT AddFileRangePart(IPropertySetArray* parts, BSTR name, BSTR chunkFileName, BSTR path,
                         ULONGLONG offset, LONG count, BSTR contentType) {
  VARIANT offsetValue;
  VariantInit(&offsetValue);
  // Unsigned 64-bit, so a range can start past 4 GiB, such as at 5368709120; the count is limited
  // to a LONG.
  offsetValue.vt = VT_UI8;
  offsetValue.ullVal = offset;
  VARIANT countValue;
  VariantInit(&countValue);
  countValue.vt = VT_I4;
  countValue.lVal = count;
  return AddPart(parts, {{u"partName", Text(name)},
                         {u"chunkFileName", Text(chunkFileName)},
                         {u"fileToPostChunked", Text(path)},
                         {u"fileByteOffset", offsetValue},
                         {u"fileByteCount", countValue},
                         {u"contentType", Text(contentType)}});
}

}  // namespace ltv::platform::LTVClientUtils
