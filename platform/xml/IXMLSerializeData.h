// IXMLSerializeData: one XML element as the serializer hands it to an object's IXMLSerialize.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// The element has a type name and namespace and an ordered list of children, each with a name;
// children are addressed by index (0 to GetCount - 1) for reading and appended by name for
// writing. A child holds a value (text, flag, number, bytes) or an object element.
//
// Reading a child with a getter of another kind than it was written with converts its text
// strictly: a text that is not a number of that kind fails with DISP_E_TYPEMISMATCH. Every index
// outside 0..GetCount-1 gives E_INVALIDARG. Every getter nulls its out-parameter first.
inline constexpr IID IID_IXMLSerializeData = {
    0xFE1F212E, 0x8782, 0x48F7, {0xAC, 0x8E, 0x69, 0x82, 0x7C, 0x41, 0x4B, 0x68}};
struct IXMLSerializeData : IUnknown {
  using BaseInterface = IUnknown;
  // The element's own type name and type namespace (empty texts when none was set).
  virtual HRESULT GetTypeName(BSTR* outTypeName) = 0;            // slot 3
  virtual HRESULT GetTypeNamespace(BSTR* outTypeNamespace) = 0;  // slot 4
  // While writing: the type name and namespace written on the element.
  virtual HRESULT SetTypeName(BSTR typeName) = 0;            // slot 5
  virtual HRESULT SetTypeNamespace(BSTR typeNamespace) = 0;  // slot 6
  // The name of the child at `index`.
  virtual HRESULT GetName(LONG index, BSTR* outName) = 0;  // slot 7
  // The type name recorded on the child at `index` (empty for a value child).
  virtual HRESULT GetItemTypeName(LONG index, BSTR* outTypeName) = 0;  // slot 8
  // S_OK and the index of the first child named `name` (exact comparison); S_FALSE and -1 when
  // there is none.
  virtual HRESULT Find(BSTR name, LONG* outIndex) = 0;  // slot 9
  // The number of children.
  virtual HRESULT GetCount(LONG* outCount) = 0;  // slot 10
  // The value of the child at `index`.
  virtual HRESULT GetString(LONG index, BSTR* outValue) = 0;           // slot 11
  virtual HRESULT GetBoolean(LONG index, VARIANT_BOOL* outValue) = 0;  // slot 12
  virtual HRESULT GetShort(LONG index, SHORT* outValue) = 0;           // slot 13
  virtual HRESULT GetInt64(LONG index, LONGLONG* outValue) = 0;        // slot 14
  virtual HRESULT GetInteger(LONG index, LONG* outValue) = 0;          // slot 15
  virtual HRESULT GetFloat(LONG index, FLOAT* outValue) = 0;           // slot 16
  virtual HRESULT GetDouble(LONG index, double* outValue) = 0;         // slot 17
  virtual HRESULT GetDate(LONG index, DATE* outValue) = 0;             // slot 18
  // A new object built from the child at `index`: the class is the one that the type name
  // (`typeName` when given, else the type name recorded on the child) maps to in the type
  // resolver given to the read; the object is filled by its own Deserialize and handed out
  // with one reference. REGDB_E_CLASSNOTREG for a type name the resolver does not know (no
  // object is created); S_FALSE and NULL for a child written from a NULL object.
  // `typeNamespace` is passed to the resolver.
  virtual HRESULT GetObject(LONG index, BSTR typeNamespace, BSTR typeName,
                            IUnknown** outObject) = 0;  // slot 19
  // The child at `index` as a VARIANT of the type it was written with by WriteVariant (texts
  // written otherwise come back as VT_BSTR). The caller clears the VARIANT.
  virtual HRESULT GetVariant(LONG index, VARIANT* outValue) = 0;  // slot 20
  // The bytes of a child written by WriteBinary, as a new VT_UI1 vector the caller destroys.
  virtual HRESULT GetBinary(LONG index, SAFEARRAY** outBytes) = 0;  // slot 21
  // Appending children (while writing). A NULL text is written as the empty text.
  virtual HRESULT WriteString(BSTR name, BSTR value) = 0;           // slot 22
  virtual HRESULT WriteBoolean(BSTR name, VARIANT_BOOL value) = 0;  // slot 23
  virtual HRESULT WriteShort(BSTR name, SHORT value) = 0;           // slot 24
  virtual HRESULT WriteInt64(BSTR name, LONGLONG value) = 0;        // slot 25
  virtual HRESULT WriteInteger(BSTR name, LONG value) = 0;          // slot 26
  virtual HRESULT WriteFloat(BSTR name, FLOAT value) = 0;           // slot 27
  virtual HRESULT WriteDouble(BSTR name, double value) = 0;         // slot 28
  virtual HRESULT WriteDate(BSTR name, DATE value) = 0;             // slot 29
  // A child written by the object's own IXMLSerialize::Serialize, with the type name and
  // namespace it sets; a NULL object writes an empty child marked as such. E_NOINTERFACE (and
  // no child) for an object without IXMLSerialize; a failing Serialize appends no child.
  virtual HRESULT WriteObject(BSTR name, IUnknown* object) = 0;  // slot 30
  // A child that keeps the VARIANT type: VT_EMPTY, VT_NULL, VT_I1, VT_I2, VT_I4, VT_I8, VT_UI1,
  // VT_UI2, VT_UI4, VT_UI8, VT_INT, VT_UINT, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_BSTR,
  // VT_ERROR, VT_ARRAY|VT_UI1 and VT_UNKNOWN/VT_DISPATCH (as WriteObject); DISP_E_BADVARTYPE
  // for other types.
  virtual HRESULT WriteVariant(BSTR name, VARIANT value) = 0;  // slot 31
  // A child holding the bytes of a one-dimensional VT_UI1 array.
  virtual HRESULT WriteBinary(BSTR name, SAFEARRAY* bytes) = 0;  // slot 32
  // A copy of the document property `name` (for example c_xml_doc_ns_property, the document
  // namespace); S_FALSE and VT_EMPTY when the document has no such property.
  virtual HRESULT GetDocumentProperty(BSTR name, VARIANT* outValue) = 0;  // slot 33
  // The flag `name` of the serializer environment given to the write or read; S_FALSE and
  // VARIANT_FALSE when there is no environment or it holds no such flag.
  virtual HRESULT GetEnvironmentFlag(BSTR name, VARIANT_BOOL* outValue) = 0;  // slot 34
};
template <>
constexpr const IID& IidOf<IXMLSerializeData>() {
  return IID_IXMLSerializeData;
}
