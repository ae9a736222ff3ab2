// XmlSerializeData: the value forms of the children, objects by closed type table, emission.
#include "platform/xml/XmlSerializeData.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "platform/xml/XmlReader.h"

namespace ltv::platform::xml {

// Marks of the XML form. A child whose name is no XML name is written as a kNamedItem element
// with the name as attribute; texts that XML cannot carry, and bytes, as base64.
static constexpr std::u16string_view kNamedItem = u"NamedItem";
// Holds the caller's name on a NamedItem element. AppendChild writes it and ChildName reads it
// back, so both must agree on it.
static constexpr std::u16string_view kNameAttribute = u"name";
// Marks a null object. IsObjectElement looks for the attribute whatever its value, while
// CreateFromElement wants exactly "true" before it reports no object.
static constexpr std::u16string_view kNilAttribute = u"nil";
static constexpr std::u16string_view kEncodingAttribute = u"encoding";
static constexpr std::u16string_view kBase64 = u"base64";
// The VARTYPE of a child written through WriteVariant, as a decimal number: VT_I4 is written as
// "3". Children written by the typed writers do not carry it.
static constexpr std::u16string_view kVariantTypeAttribute = u"vt";
static constexpr std::u16string_view kTrue = u"true";
static constexpr std::u16string_view kFalse = u"false";

// A null BSTR becomes an empty view. The length comes from SysStringLen, so embedded null
// characters are kept. The view borrows the BSTR's memory and must not outlive it.
static std::u16string_view View(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Undoes the wrapping done by AppendChild, so that lookups see the caller's name. A NamedItem
// element without a name attribute answers to its own element name. The result borrows from the
// child.
static std::u16string_view ChildName(const XmlNode& child) {
  if (child.name == kNamedItem) {
    if (const std::u16string* name = child.Attribute(kNameAttribute)) return *name;
  }
  return child.name;
}

// An empty type attribute counts too. WriteObjectElement relies on this: an object with no members
// and no type name would otherwise look the same as an empty string value.
static bool IsObjectElement(const XmlNode& child) {
  return child.Attribute(kTypeAttribute) || child.Attribute(kNilAttribute) ||
         !child.children.empty();
}

static bool IsBase64(const XmlNode& child) {
  const std::u16string* encoding = child.Attribute(kEncodingAttribute);
  return encoding && *encoding == kBase64;
}

// The text of a value child, read without a copy unless it is base64-encoded; false for an object
// element or a broken encoding.
class ValueText {
 public:
  // The object starts invalid, so returning early for an object element is enough to refuse it. An
  // empty value is valid with an empty text, which is why validity is kept apart from the text.
  explicit ValueText(const XmlNode& child) {
    if (IsObjectElement(child)) return;
    m_valid = true;
    if (!IsBase64(child)) {
      // This view borrows the child's own string, so the child must outlive this object.
      m_text = child.text;
      return;
    }
    const auto bytes = DecodeBase64(child.text);
    // The decoded bytes are 16-bit units, so an odd count cannot be a text.
    if (!bytes || bytes->size() % 2 != 0) {
      m_valid = false;
      return;
    }
    m_decoded.assign(bytes->size() / 2, u'\0');
    for (std::size_t i = 0; i < m_decoded.size(); ++i) {
      // The low byte comes first, matching TextOrBase64: bytes 41 00 give 0x0041, the letter A.
      m_decoded[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    }
    m_text = m_decoded;
  }
  // The text may point into the object itself.
  ValueText(const ValueText&) = delete;
  ValueText& operator=(const ValueText&) = delete;

  explicit operator bool() const { return m_valid; }
  std::u16string_view operator*() const { return m_text; }

 private:
  bool m_valid = false;
  std::u16string m_decoded;
  std::u16string_view m_text;
};

// Plain text passes through unchanged. Other text is encoded as 16-bit units, low byte first: a
// lone U+0001, which XML 1.0 cannot carry, gives bytes 01 00 and so "AQA=". The caller must record
// outBase64 in the encoding attribute, or ValueText will return the base64 letters themselves.
static std::u16string TextOrBase64(std::u16string_view text, bool& outBase64) {
  outBase64 = !IsXmlText(text);
  if (!outBase64) return std::u16string(text);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  return EncodeBase64(bytes.data(), bytes.size());
}

// VARIANT_TRUE is -1, so a value of 1 is written as "1" and not as "true". ParseBoolean gives the
// same number back.
static std::u16string FormatBoolean(VARIANT_BOOL value) {
  if (value == VARIANT_TRUE) return std::u16string(kTrue);
  if (value == VARIANT_FALSE) return std::u16string(kFalse);
  return FormatInt64(value);  // any other 16-bit value keeps its number
}

// Accepts the two words in either case, then a number that fits 16 bits. The number is kept as it
// is: "1" yields 1, not VARIANT_TRUE, so callers should test against VARIANT_FALSE.
static std::optional<VARIANT_BOOL> ParseBoolean(std::u16string_view text) {
  // The view need not end in a null character, so it is copied into a string before a C-style
  // comparison.
  if (WideCompareNoCase(std::u16string(text).c_str(), u"true") == 0) return VARIANT_TRUE;
  if (WideCompareNoCase(std::u16string(text).c_str(), u"false") == 0) return VARIANT_FALSE;
  const auto number = ParseInt64(text);
  if (!number || *number < std::numeric_limits<SHORT>::min() ||
      *number > std::numeric_limits<SHORT>::max()) {
    return std::nullopt;
  }
  return static_cast<VARIANT_BOOL>(*number);
}

// A signed integer child within [low, high]; DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW otherwise.
static HRESULT ReadSigned(const XmlNode& child, std::int64_t low, std::int64_t high,
                          std::int64_t& outValue) {
  // ValueText cannot be copied. This form compiles because C++17 builds the object directly in the
  // variable, which also keeps its inner view valid.
  const auto text = ValueText(child);
  if (!text) return DISP_E_TYPEMISMATCH;
  const auto value = ParseInt64(*text);
  // A text that fails as signed but parses as unsigned is a number that is merely too large, such
  // as 9223372036854775808, so it is reported as an overflow. Other text is not an integer.
  if (!value) return ParseUInt64(*text) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  // The number is well formed but does not fit the caller's type: 40000 read as a SHORT ends here,
  // since the high limit is 32767.
  if (*value < low || *value > high) return DISP_E_OVERFLOW;
  outValue = *value;
  return S_OK;
}

// The mirror of ReadSigned. The lower bound is zero by type, so only the upper one is passed in.
static HRESULT ReadUnsigned(const XmlNode& child, std::uint64_t high, std::uint64_t& outValue) {
  const auto text = ValueText(child);
  if (!text) return DISP_E_TYPEMISMATCH;
  const auto value = ParseUInt64(*text);
  // A text that fails as unsigned but parses as signed is a negative number such as -1: a number
  // out of range, not a wrong type.
  if (!value) return ParseInt64(*text) ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
  if (*value > high) return DISP_E_OVERFLOW;
  outValue = *value;
  return S_OK;
}

// Unlike the integer readers, this reports each text that does not parse as a type mismatch.
// outValue is written on success alone.
static HRESULT ReadDouble(const XmlNode& child, double& outValue) {
  const auto text = ValueText(child);
  if (!text) return DISP_E_TYPEMISMATCH;
  const auto value = ParseDouble(*text);
  if (!value) return DISP_E_TYPEMISMATCH;
  outValue = *value;
  return S_OK;
}

static HRESULT ReadBytes(const XmlNode& child, SAFEARRAY** outBytes) {
  *outBytes = nullptr;
  // The encoding mark is required. Plain text is refused even if its letters happen to form valid
  // base64.
  if (IsObjectElement(child) || !IsBase64(child)) return DISP_E_TYPEMISMATCH;
  const auto bytes = DecodeBase64(child.text);
  // SafeArrayCreateVector takes a ULONG element count, so the size is checked before the narrowing
  // cast.
  if (!bytes || bytes->size() > std::numeric_limits<ULONG>::max()) return DISP_E_TYPEMISMATCH;
  // The holder owns the array until Detach, so the failure return below does not leak it.
  persist::SafeArrayHolder array(
      SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes->size())));
  if (!array.Get()) return E_OUTOFMEMORY;
  // An empty array is a valid result. The copy is skipped because there is nothing to copy and an
  // empty vector may have a null data pointer.
  if (!bytes->empty()) {
    void* data = nullptr;
    if (const HRESULT hr = SafeArrayAccessData(array.Get(), &data); FAILED(hr)) return hr;
    std::memcpy(data, bytes->data(), bytes->size());
    SafeArrayUnaccessData(array.Get());
  }
  *outBytes = array.Detach();
  return S_OK;
}

// Takes one-dimensional arrays of signed or unsigned bytes. Neither the sign nor the lower bound
// is recorded, so ReadBytes returns a VT_UI1 array starting at 0 whatever was written.
static HRESULT BytesOf(SAFEARRAY* array, std::u16string& outBase64) {
  if (!array) return E_POINTER;
  VARTYPE type = VT_EMPTY;
  if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) ||
      (type != VT_UI1 && type != VT_I1) || SafeArrayGetElemsize(array) != 1) {
    return DISP_E_TYPEMISMATCH;
  }
  // One dimension was checked above, so the first bound holds the whole element count.
  const ULONG count = array->rgsabound[0].cElements;
  void* data = nullptr;
  if (const HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) return hr;
  outBase64 = EncodeBase64(static_cast<const std::uint8_t*>(data), count);
  SafeArrayUnaccessData(array);
  return S_OK;
}

// Leaving m_element null is what selects write mode: Element() then answers m_written, and the
// setters and AppendChild accept changes.
XmlSerializeData::XmlSerializeData(std::shared_ptr<SerializeContext> context)
    : m_context(std::move(context)) {}

// A non-null element selects read mode. It must belong to the document, because the shared pointer
// to the document is what keeps it alive.
XmlSerializeData::XmlSerializeData(std::shared_ptr<SerializeContext> context,
                                   std::shared_ptr<const XmlNode> document, const XmlNode* element)
    : m_context(std::move(context)), m_document(std::move(document)), m_element(element) {}

// The common index check of the getters. The sign is tested before the cast, since -1 would turn
// into a huge unsigned value. In write mode a later append may move the children, so the pointer
// must be used at once and not kept.
HRESULT XmlSerializeData::Child(LONG index, const XmlNode*& outChild) const {
  const auto& children = Element().children;
  if (index < 0 || static_cast<std::size_t>(index) >= children.size()) return E_INVALIDARG;
  outChild = &children[static_cast<std::size_t>(index)];
  return S_OK;
}

// A missing attribute gives an empty string and success, so a caller cannot tell it from an
// attribute that is present but empty.
static HRESULT AttributeText(const XmlNode& element, std::u16string_view name, BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  const std::u16string* value = element.Attribute(name);
  return CopyToBstr(value ? std::u16string_view(*value) : std::u16string_view(), outText);
}

// The function try block turns a failed allocation into an HRESULT, because a C++ exception must
// not cross a COM interface. The other methods that may allocate follow the same pattern.
HRESULT XmlSerializeData::GetTypeName(BSTR* outTypeName) try {
  return AttributeText(Element(), kTypeAttribute, outTypeName);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetTypeNamespace(BSTR* outTypeNamespace) try {
  return AttributeText(Element(), kTypeNamespaceAttribute, outTypeNamespace);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Refused in read mode, where the element belongs to a shared document. A null name is stored as
// an empty attribute, which still marks the element as an object.
HRESULT XmlSerializeData::SetTypeName(BSTR typeName) try {
  if (m_element) return E_UNEXPECTED;
  m_written.SetAttribute(kTypeAttribute, std::u16string(View(typeName)));
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::SetTypeNamespace(BSTR typeNamespace) try {
  if (m_element) return E_UNEXPECTED;
  m_written.SetAttribute(kTypeNamespaceAttribute, std::u16string(View(typeNamespace)));
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Gives the name the caller wrote, also when the child had to be stored as a NamedItem element.
HRESULT XmlSerializeData::GetName(LONG index, BSTR* outName) try {
  if (!outName) return E_POINTER;
  *outName = nullptr;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  return CopyToBstr(ChildName(*child), outName);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Succeeds with an empty name for a plain value child, which has no type attribute.
HRESULT XmlSerializeData::GetItemTypeName(LONG index, BSTR* outTypeName) try {
  if (!outTypeName) return E_POINTER;
  *outTypeName = nullptr;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  return AttributeText(*child, kTypeAttribute, outTypeName);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Names are compared exactly, including case. Duplicates are allowed, and the first one in order
// wins; later ones can be reached by index. Not found is S_FALSE with index -1, so a SUCCEEDED
// test alone does not prove a match.
HRESULT XmlSerializeData::Find(BSTR name, LONG* outIndex) {
  if (!outIndex) return E_POINTER;
  *outIndex = -1;
  if (!name) return E_INVALIDARG;
  const auto& children = Element().children;
  // The index is returned as a LONG, so children beyond that range are not searched. GetCount
  // applies the same cap.
  const std::size_t limit =
      std::min<std::size_t>(children.size(), std::numeric_limits<LONG>::max());
  for (std::size_t i = 0; i < limit; ++i) {
    if (ChildName(children[i]) == View(name)) {
      *outIndex = static_cast<LONG>(i);
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT XmlSerializeData::GetCount(LONG* outCount) {
  if (!outCount) return E_POINTER;
  *outCount = static_cast<LONG>(
      std::min<std::size_t>(Element().children.size(), std::numeric_limits<LONG>::max()));
  return S_OK;
}

// Works for a value child of whatever type, since they are all stored as text: a child written by
// WriteInteger with 42 reads as "42". A string written from a null BSTR comes back empty.
HRESULT XmlSerializeData::GetString(LONG index, BSTR* outValue) try {
  if (!outValue) return E_POINTER;
  *outValue = nullptr;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  const auto text = ValueText(*child);
  if (!text) return DISP_E_TYPEMISMATCH;
  return CopyToBstr(*text, outValue);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetBoolean(LONG index, VARIANT_BOOL* outValue) try {
  if (!outValue) return E_POINTER;
  *outValue = VARIANT_FALSE;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  const auto text = ValueText(*child);
  // A malformed text and a number outside 16 bits both end as a type mismatch, because
  // ParseBoolean does not tell them apart.
  const auto value = text ? ParseBoolean(*text) : std::nullopt;
  if (!value) return DISP_E_TYPEMISMATCH;
  *outValue = *value;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Takes the permitted range from T itself, so GetSigned and the signed cases of ReadVariant share
// one check. The target is left untouched on failure.
template <class T>
static HRESULT GetSignedChild(const XmlNode* child, T* outValue) {
  std::int64_t value = 0;
  const HRESULT hr =
      ReadSigned(*child, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), value);
  if (SUCCEEDED(hr)) *outValue = static_cast<T>(value);
  return hr;
}

// The template is defined in this source file, so it can be instantiated here alone; the three
// getters below do so for SHORT, LONGLONG and LONG.
template <class T>
HRESULT XmlSerializeData::GetSigned(LONG index, T* outValue) try {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  return GetSignedChild(child, outValue);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetShort(LONG index, SHORT* outValue) {
  return GetSigned(index, outValue);
}
HRESULT XmlSerializeData::GetInt64(LONG index, LONGLONG* outValue) {
  return GetSigned(index, outValue);
}
// The width used for writing is not recorded, so the getter decides the range. A child written by
// WriteInt64 with 3000000000 gives DISP_E_OVERFLOW here but reads well through GetInt64.
HRESULT XmlSerializeData::GetInteger(LONG index, LONG* outValue) {
  return GetSigned(index, outValue);
}

HRESULT XmlSerializeData::GetFloat(LONG index, FLOAT* outValue) try {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  const auto text = ValueText(*child);
  // Parsed directly as a float, the counterpart of FormatFloat in WriteFloat, instead of narrowing
  // a double.
  const auto value = text ? ParseFloat(*text) : std::nullopt;
  if (!value) return DISP_E_TYPEMISMATCH;
  *outValue = *value;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetDouble(LONG index, double* outValue) try {
  if (!outValue) return E_POINTER;
  *outValue = 0;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  return ReadDouble(*child, *outValue);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// A DATE is a double counting days from 30 December 1899, and the text holds that number, not a
// calendar date: 1.5 stands for noon on 31 December 1899.
HRESULT XmlSerializeData::GetDate(LONG index, DATE* outValue) { return GetDouble(index, outValue); }

// Has no handler for bad_alloc, so callers must catch it, as GetObject and GetVariant do.
// Deserialize may ask for child objects and so come back here, one level deeper.
HRESULT CreateFromElement(const std::shared_ptr<SerializeContext>& context,
                          const std::shared_ptr<const XmlNode>& document, const XmlNode& element,
                          BSTR typeNamespace, std::u16string_view typeName, IUnknown** outObject) {
  *outObject = nullptr;
  // A recorded null is S_FALSE with a null object. This comes before the type lookup because a
  // null element needs no type.
  if (const std::u16string* nil = element.Attribute(kNilAttribute); nil && *nil == kTrue) {
    return S_FALSE;
  }
  std::u16string name(typeName);
  if (name.empty()) {
    const std::u16string* recorded = element.Attribute(kTypeAttribute);
    if (recorded) name = *recorded;
  }
  // Name and namespace fall back separately: a caller may give the name and still get the
  // namespace recorded in the element.
  std::u16string space(View(typeNamespace));
  if (space.empty()) {
    if (const std::u16string* recorded = element.Attribute(kTypeNamespaceAttribute)) {
      space = *recorded;
    }
  }
  // Only a class of the caller's closed table is ever created; nothing comes from the text.
  if (name.empty() || !context->resolver) return REGDB_E_CLASSNOTREG;
  persist::BstrHolder nameText(SysAllocStringLen(name.data(), static_cast<UINT>(name.size())));
  persist::BstrHolder spaceText(SysAllocStringLen(space.data(), static_cast<UINT>(space.size())));
  if (!nameText.Get() || !spaceText.Get()) return E_OUTOFMEMORY;
  CLSID clsid{};
  // S_OK is the one answer that counts as a match. S_FALSE is refused as well, since clsid may
  // then not have been set.
  if (context->resolver->ResolveType(spaceText.Get(), nameText.Get(), &clsid) != S_OK) {
    return REGDB_E_CLASSNOTREG;
  }
  // Tested before the object is created, so input nested too deeply is stopped without making
  // another instance.
  if (context->depth >= kMaxDepth) return E_FAIL;
  persist::Ref<IUnknown> object;
  if (const HRESULT hr =
          CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid());
      FAILED(hr)) {
    return hr;
  }
  persist::Ref<IXMLSerialize> serializable;
  if (FAILED(object.As(serializable))) return E_NOINTERFACE;
  // The new reader shares the context and the document, so the element stays valid even if the
  // object keeps the reader after Deserialize returns.
  auto* reader = new XmlSerializeData(context, document, &element);
  persist::Ref<IXMLSerializeData> holder;
  *holder.Put() = reader;  // takes the object's first reference
  // The counter lives in the shared context and so covers the whole chain of nested objects. It is
  // lowered before the result is tested, so a failed object does not leave it raised for its
  // siblings.
  ++context->depth;
  const HRESULT hr = serializable->Deserialize(holder.Get());
  --context->depth;
  // An object that failed to read is released here and not handed out half filled.
  if (FAILED(hr)) return hr;
  *outObject = object.Detach();
  return S_OK;
}

// A type name given by the caller takes precedence over the recorded one. S_FALSE with a null
// object means that a null was written.
HRESULT XmlSerializeData::GetObject(LONG index, BSTR typeNamespace, BSTR typeName,
                                    IUnknown** outObject) try {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  if (!m_element) return E_UNEXPECTED;  // objects are read from documents only
  return CreateFromElement(m_context, m_document, *child, typeNamespace, View(typeName), outObject);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::ReadVariant(const XmlNode& child, VARIANT* outValue) {
  const std::u16string* typeText = child.Attribute(kVariantTypeAttribute);
  // Without a vt attribute the form of the child decides: an object element becomes VT_UNKNOWN,
  // other children become VT_BSTR. A child written by WriteInteger therefore comes back as a
  // string, not as a number.
  if (!typeText) {
    if (IsObjectElement(child)) {
      outValue->vt = VT_UNKNOWN;
      return m_element
                 ? CreateFromElement(m_context, m_document, child, nullptr, {}, &outValue->punkVal)
                 : E_UNEXPECTED;
    }
    const auto text = ValueText(child);
    if (!text) return DISP_E_TYPEMISMATCH;
    outValue->vt = VT_BSTR;
    return CopyToBstr(*text, &outValue->bstrVal);
  }
  std::uint64_t type = 0;
  const auto parsedType = ParseUInt64(*typeText);
  // A VARTYPE has 16 bits. Checking first keeps the cast below from changing the number: 65539
  // would narrow to 3, which is VT_I4.
  if (!parsedType || *parsedType > 0xFFFF) return DISP_E_BADVARTYPE;
  type = *parsedType;
  std::int64_t s = 0;
  std::uint64_t u = 0;
  HRESULT hr = S_OK;
  // The result is built in a local and copied out after the last check, so a failed conversion
  // leaves the caller's variant empty.
  VARIANT value{};
  value.vt = static_cast<VARTYPE>(type);
  switch (type) {
    case VT_EMPTY:
    case VT_NULL:
      break;
    case VT_I1:
      // On failure s is still 0 and the cast does no harm; hr is tested after the switch. The
      // unsigned cases work the same way with u.
      hr = ReadSigned(child, -128, 127, s);
      value.cVal = static_cast<CHAR>(s);
      break;
    case VT_I2:
      hr = GetSignedChild(&child, &value.iVal);
      break;
    case VT_I4:
      hr = GetSignedChild(&child, &value.lVal);
      break;
    case VT_INT:
      hr = GetSignedChild(&child, &value.intVal);
      break;
    case VT_ERROR:
      hr = GetSignedChild(&child, &value.scode);
      break;
    case VT_I8:
      hr = GetSignedChild(&child, &value.llVal);
      break;
    // A currency is stored as its raw 64-bit integer, scaled by 10000: 1.25 is the text "12500".
    case VT_CY:
      hr = GetSignedChild(&child, &value.cyVal.int64);
      break;
    case VT_UI1:
      hr = ReadUnsigned(child, 0xFF, u);
      value.bVal = static_cast<BYTE>(u);
      break;
    case VT_UI2:
      hr = ReadUnsigned(child, 0xFFFF, u);
      value.uiVal = static_cast<USHORT>(u);
      break;
    case VT_UI4:
      hr = ReadUnsigned(child, 0xFFFFFFFFu, u);
      value.ulVal = static_cast<ULONG>(u);
      break;
    case VT_UINT:
      hr = ReadUnsigned(child, 0xFFFFFFFFu, u);
      value.uintVal = static_cast<UINT>(u);
      break;
    case VT_UI8:
      hr = ReadUnsigned(child, ~std::uint64_t{0}, u);
      value.ullVal = u;
      break;
    case VT_R4: {
      const auto text = ValueText(child);
      const auto parsed = text ? ParseFloat(*text) : std::nullopt;
      if (!parsed) return DISP_E_TYPEMISMATCH;
      value.fltVal = *parsed;
      break;
    }
    case VT_R8:
      hr = ReadDouble(child, value.dblVal);
      break;
    case VT_DATE:
      hr = ReadDouble(child, value.date);
      break;
    case VT_BOOL: {
      const auto text = ValueText(child);
      const auto parsed = text ? ParseBoolean(*text) : std::nullopt;
      if (!parsed) return DISP_E_TYPEMISMATCH;
      value.boolVal = *parsed;
      break;
    }
    case VT_BSTR: {
      const auto text = ValueText(child);
      if (!text) return DISP_E_TYPEMISMATCH;
      hr = CopyToBstr(*text, &value.bstrVal);
      break;
    }
    // The vt text for a byte array is "8209", that is 0x2000 for VT_ARRAY plus 17 for VT_UI1.
    case VT_ARRAY | VT_UI1:
      hr = ReadBytes(child, &value.parray);
      break;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
      if (!m_element) return E_UNEXPECTED;
      persist::Ref<IUnknown> object;
      hr = CreateFromElement(m_context, m_document, child, nullptr, {}, object.Put());
      if (FAILED(hr)) return hr;
      // Turns the S_FALSE of a recorded null into success. The variant then keeps its type and
      // holds a null pointer.
      hr = S_OK;
      // A VT_DISPATCH variant must hold a real IDispatch pointer, so it is queried for; the holder
      // then drops its own reference. A null object skips the query and stores a null pointer.
      if (type == VT_DISPATCH && object) {
        hr = object->QueryInterface(IidOf<IDispatch>(), reinterpret_cast<void**>(&value.pdispVal));
      } else {
        value.punkVal = object.Detach();
      }
      break;
    }
    // The types listed here are the same as in WriteVariant. A type added to one switch must be
    // added to the other, or values will be written that cannot be read back.
    default:
      return DISP_E_BADVARTYPE;
  }
  if (FAILED(hr)) return hr;
  *outValue = value;
  return S_OK;
}

HRESULT XmlSerializeData::GetVariant(LONG index, VARIANT* outValue) try {
  if (!outValue) return E_POINTER;
  // The previous content is overwritten, not released, as usual for an out parameter. The caller
  // must pass an empty variant.
  VariantInit(outValue);
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  const HRESULT hr = ReadVariant(*child, outValue);
  if (FAILED(hr)) {
    // Releases what ReadVariant may have stored and resets the type to VT_EMPTY, so the caller has
    // nothing to free after a failure.
    VariantClear(outValue);
    return hr;
  }
  // Returns plain S_OK even when ReadVariant gave S_FALSE for a null object without a vt
  // attribute.
  return S_OK;
} catch (const std::bad_alloc&) {
  VariantClear(outValue);
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetBinary(LONG index, SAFEARRAY** outBytes) try {
  if (!outBytes) return E_POINTER;
  *outBytes = nullptr;
  const XmlNode* child = nullptr;
  if (const HRESULT hr = Child(index, child); FAILED(hr)) return hr;
  return ReadBytes(*child, outBytes);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Every child enters the element here, which makes this the place that enforces write mode and the
// naming rules. Duplicate names are accepted and the order of calls is kept. A refused child
// leaves the element unchanged.
HRESULT XmlSerializeData::AppendChild(BSTR name, XmlNode child) {
  if (m_element) return E_UNEXPECTED;
  const std::u16string_view childName = View(name);
  if (childName.empty()) return E_INVALIDARG;
  // A name such as "my item", which has a space, becomes a NamedItem element with name="my item".
  // The name NamedItem itself is wrapped too, so that a written element of that name carries a
  // name attribute.
  if (IsXmlName(childName) && childName != kNamedItem) {
    child.name = std::u16string(childName);
  } else {
    if (!IsXmlText(childName)) return E_INVALIDARG;  // not even an attribute can carry it
    child.name = std::u16string(kNamedItem);
    // Placed in front, so the name is emitted before the type, vt or encoding attributes already
    // set on the child.
    child.attributes.insert(child.attributes.begin(),
                            {std::u16string(kNameAttribute), std::u16string(childName)});
  }
  m_written.children.push_back(std::move(child));
  return S_OK;
}

// Shared by the scalar writers. A null variantType means no vt attribute, so the reader has to
// know which getter to call. The text is checked here for characters that XML cannot carry.
HRESULT XmlSerializeData::AppendValue(BSTR name, std::u16string text, const char16_t* variantType) {
  XmlNode child;
  if (variantType) child.SetAttribute(kVariantTypeAttribute, variantType);
  bool base64 = false;
  child.text = TextOrBase64(text, base64);
  if (base64) child.SetAttribute(kEncodingAttribute, std::u16string(kBase64));
  return AppendChild(name, std::move(child));
}

// A null BSTR is written as an empty text, so the difference between null and empty is lost.
HRESULT XmlSerializeData::WriteString(BSTR name, BSTR value) try {
  return AppendValue(name, std::u16string(View(value)), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteBoolean(BSTR name, VARIANT_BOOL value) try {
  return AppendValue(name, FormatBoolean(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteShort(BSTR name, SHORT value) try {
  return AppendValue(name, FormatInt64(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteInt64(BSTR name, LONGLONG value) try {
  return AppendValue(name, FormatInt64(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteInteger(BSTR name, LONG value) try {
  return AppendValue(name, FormatInt64(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteFloat(BSTR name, FLOAT value) try {
  return AppendValue(name, FormatFloat(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteDouble(BSTR name, double value) try {
  return AppendValue(name, FormatDouble(value), nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Written as the plain day number that GetDate expects.
HRESULT XmlSerializeData::WriteDate(BSTR name, DATE value) { return WriteDouble(name, value); }

HRESULT XmlSerializeData::WriteObjectElement(BSTR name, IUnknown* object,
                                             const char16_t* variantType) {
  // AppendChild would refuse this too, but testing here avoids running the object's Serialize for
  // a result that must be dropped.
  if (m_element) return E_UNEXPECTED;
  XmlNode child;
  if (!object) {
    // A null needs no type or content; CreateFromElement recognises it by this mark alone.
    child.SetAttribute(kNilAttribute, std::u16string(kTrue));
  } else {
    persist::Ref<IXMLSerialize> serializable;
    if (FAILED(object->QueryInterface(IID_IXMLSerialize, serializable.PutVoid()))) {
      return E_NOINTERFACE;
    }
    // A cycle of objects holding each other ends here instead of in a stack overflow.
    if (m_context->depth >= kMaxDepth) return E_FAIL;
    // A nested writer in write mode with the same context. The object fills it through the
    // interface, while the raw pointer, kept alive by the holder, gives access to the finished
    // element.
    auto* writer = new XmlSerializeData(m_context);
    persist::Ref<IXMLSerializeData> holder;
    *holder.Put() = writer;
    // Raised around the nested call and lowered before the result is tested, just as in
    // CreateFromElement, so the limit applies to nesting and not to the number of objects.
    ++m_context->depth;
    const HRESULT hr = serializable->Serialize(holder.Get());
    --m_context->depth;
    // The partly built element is dropped with its writer, and nothing is added to the parent.
    if (FAILED(hr)) return hr;
    // Moves the element out, which leaves the nested writer without its content. This must come
    // after Serialize has returned.
    child = std::move(writer->Written());
    // An object that set no type gets an empty one, so that IsObjectElement recognises it even
    // when it has no children. To read it back, the caller must supply the type name.
    if (!child.Attribute(kTypeAttribute)) child.SetAttribute(kTypeAttribute, u"");
  }
  // Set after the move above, which replaces the whole child and would discard an attribute set
  // earlier.
  if (variantType) child.SetAttribute(kVariantTypeAttribute, variantType);
  return AppendChild(name, std::move(child));
}

HRESULT XmlSerializeData::WriteObject(BSTR name, IUnknown* object) try {
  return WriteObjectElement(name, object, nullptr);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::WriteVariant(BSTR name, VARIANT value) try {
  // Must stay a named local: vt points into it for the rest of the method.
  const std::u16string type = FormatUInt64(value.vt);
  const char16_t* vt = type.c_str();
  switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
      // The type number alone tells these two apart, and ReadVariant ignores their text.
      return AppendValue(name, u"", vt);
    case VT_I1:
      return AppendValue(name, FormatInt64(value.cVal), vt);
    case VT_I2:
      return AppendValue(name, FormatInt64(value.iVal), vt);
    case VT_I4:
      return AppendValue(name, FormatInt64(value.lVal), vt);
    case VT_INT:
      return AppendValue(name, FormatInt64(value.intVal), vt);
    case VT_ERROR:
      return AppendValue(name, FormatInt64(value.scode), vt);
    case VT_I8:
      return AppendValue(name, FormatInt64(value.llVal), vt);
    case VT_CY:
      return AppendValue(name, FormatInt64(value.cyVal.int64), vt);
    case VT_UI1:
      return AppendValue(name, FormatUInt64(value.bVal), vt);
    case VT_UI2:
      return AppendValue(name, FormatUInt64(value.uiVal), vt);
    case VT_UI4:
      return AppendValue(name, FormatUInt64(value.ulVal), vt);
    case VT_UINT:
      return AppendValue(name, FormatUInt64(value.uintVal), vt);
    case VT_UI8:
      return AppendValue(name, FormatUInt64(value.ullVal), vt);
    case VT_R4:
      return AppendValue(name, FormatFloat(value.fltVal), vt);
    case VT_R8:
      return AppendValue(name, FormatDouble(value.dblVal), vt);
    case VT_DATE:
      return AppendValue(name, FormatDouble(value.date), vt);
    case VT_BOOL:
      return AppendValue(name, FormatBoolean(value.boolVal), vt);
    case VT_BSTR:
      return AppendValue(name, std::u16string(View(value.bstrVal)), vt);
    case VT_UNKNOWN:
      // A null pointer becomes a nil element that still carries its vt, so it reads back as a null
      // of the same variant type.
      return WriteObjectElement(name, value.punkVal, vt);
    case VT_DISPATCH:
      return WriteObjectElement(name, value.pdispVal, vt);
    case VT_ARRAY | VT_UI1: {
      XmlNode child;
      // The bytes are already encoded and go straight to AppendChild; AppendValue would treat the
      // text as a string and not set the encoding mark.
      if (const HRESULT hr = BytesOf(value.parray, child.text); FAILED(hr)) return hr;
      child.SetAttribute(kVariantTypeAttribute, type);
      child.SetAttribute(kEncodingAttribute, std::u16string(kBase64));
      return AppendChild(name, std::move(child));
    }
    // By-reference variants and other arrays end here. That includes arrays of VT_I1, which
    // WriteBinary does accept.
    default:
      return DISP_E_BADVARTYPE;
  }
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Records no vt, so the child should be read with GetBinary. ReadVariant would take the decoded
// bytes for UTF-16 text.
HRESULT XmlSerializeData::WriteBinary(BSTR name, SAFEARRAY* bytes) try {
  XmlNode child;
  if (const HRESULT hr = BytesOf(bytes, child.text); FAILED(hr)) return hr;
  child.SetAttribute(kEncodingAttribute, std::u16string(kBase64));
  return AppendChild(name, std::move(child));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetDocumentProperty(BSTR name, VARIANT* outValue) try {
  if (!outValue) return E_POINTER;
  VariantInit(outValue);
  if (!name) return E_INVALIDARG;
  // When a property set is present it decides alone, and the namespace below is not consulted. An
  // answer other than S_OK, failures included, is reported as S_FALSE with an empty variant.
  if (m_context->documentProperties) {
    if (m_context->documentProperties->GetProperty(name, outValue) == S_OK) return S_OK;
    VariantClear(outValue);
    return S_FALSE;
  }
  // The one property known without a property set. Its name is compared without regard to case,
  // and an empty namespace counts as not found.
  if (!m_context->documentNamespace.empty() &&
      WideCompareNoCase(name, c_xml_doc_ns_property) == 0) {
    outValue->vt = VT_BSTR;
    return CopyToBstr(m_context->documentNamespace, &outValue->bstrVal);
  }
  return S_FALSE;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlSerializeData::GetEnvironmentFlag(BSTR name, VARIANT_BOOL* outValue) {
  if (!outValue) return E_POINTER;
  *outValue = VARIANT_FALSE;
  // With no environment, a flag reads as false with S_FALSE; otherwise the environment's own
  // result is passed on.
  if (!m_context->environment) return S_FALSE;
  return m_context->environment->GetEnvironmentFlag(name, outValue);
}

// A BSTR copy for a writer call; NULL (which the writer takes as "none") for an absent text.
static persist::BstrHolder Text(const std::u16string* text) {
  // The length is passed explicitly, so embedded null characters survive the copy.
  return persist::BstrHolder(text ? SysAllocStringLen(text->data(), static_cast<UINT>(text->size()))
                                  : nullptr);
}

// Calls the writer in a fixed order: start, attributes, children or text, end. It stops at the
// first failure without closing the element, so the output must then be abandoned.
HRESULT EmitElement(IXmlWriter* writer, const XmlNode& element, std::u16string_view namespaceUri,
                    int depth) {
  const std::u16string space(namespaceUri);
  persist::BstrHolder name = Text(&element.name);
  persist::BstrHolder spaceText = Text(space.empty() ? nullptr : &space);
  // An element name is passed in every case, so a null holder can only mean that the copy failed.
  if (!name.Get()) return E_OUTOFMEMORY;
  HRESULT hr = writer->StartElement(name.Get(), spaceText.Get(), nullptr, nullptr, 0);
  for (const auto& [key, value] : element.attributes) {
    // On the first pass this tests the result of StartElement, later that of the previous
    // attribute. The test after the loop covers the last one, or StartElement when there are no
    // attributes.
    if (FAILED(hr)) return hr;
    persist::BstrHolder keyText = Text(&key);
    persist::BstrHolder valueText = Text(&value);
    hr = keyText.Get() && valueText.Get() ? writer->WriteAttribute(keyText.Get(), valueText.Get())
                                          : E_OUTOFMEMORY;
  }
  if (FAILED(hr)) return hr;
  // A line break plus one tab more than the element's own level: at depth 0 the children get one
  // tab.
  const std::u16string indent = u"\n" + std::u16string(static_cast<std::size_t>(depth) + 1, u'\t');
  for (const XmlNode& child : element.children) {
    persist::BstrHolder indentText = Text(&indent);
    if (FAILED(hr = writer->WriteText(indentText.Get()))) return hr;
    // Children are passed an empty namespace, so the declaration appears on the outermost element
    // alone.
    if (FAILED(hr = EmitElement(writer, child, {}, depth + 1))) return hr;
  }
  if (!element.children.empty()) {
    // Dropping one tab puts the end tag at the element's own level: at depth 1 the children have
    // two tabs and the end tag one.
    const std::u16string closing = indent.substr(0, indent.size() - 1);
    persist::BstrHolder closingText = Text(&closing);
    if (FAILED(hr = writer->WriteText(closingText.Get()))) return hr;
  } else if (!element.text.empty()) {
    // Text is written for an element without children; when there are children, the element's own
    // text is left out.
    persist::BstrHolder text = Text(&element.text);
    if (!text.Get()) return E_OUTOFMEMORY;
    if (FAILED(hr = writer->WriteText(text.Get()))) return hr;
  }
  return writer->EndElement();
}

}  // namespace ltv::platform::xml
