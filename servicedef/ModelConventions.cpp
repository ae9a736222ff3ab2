// Accessors, the element writer and reader, deep copies and enumeration texts of the model.
#include "servicedef/ModelConventions.h"

#include "model/CopyObjectViaStream.h"
#include "model/ValueFields.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv::detail {

namespace {

// These texts go into the XML and are matched exactly on reading, so a changed text makes existing
// elements read as 0. Each table needs a row for value 0, the fallback of EnumToText.
constexpr EnumText kServiceDefinitionTypes[] = {
    {0, u"quorServiceDefinitionType_New"},
    {1, u"quorServiceDefinitionType_Replacement"},
};
constexpr EnumText kSDStates[] = {
    {0, u"quorSDState_New"},    {1, u"quorSDState_Draft"},      {2, u"quorSDState_Staging"},
    {3, u"quorSDState_Staged"}, {4, u"quorSDState_Publishing"}, {5, u"quorSDState_Published"},
};
constexpr EnumText kSVCServerTypes[] = {
    {0, u"quorSVCServerType_FullServer"},
    {1, u"quorSVCServerType_LightweightOnline"},
    {2, u"quorSVCServerType_VDP"},
};
constexpr EnumText kUpdateDirections[] = {
    {0, u"None"},
    {1, u"Up"},
    {2, u"Down"},
    {3, u"Both"},
};

}  // namespace

// The spans point into constant tables with static storage, so callers may keep them.
std::span<const EnumText> ServiceDefinitionTypeTexts() { return kServiceDefinitionTypes; }
std::span<const EnumText> SDStateTexts() { return kSDStates; }
std::span<const EnumText> SVCServerTypeTexts() { return kSVCServerTypes; }
std::span<const EnumText> UpdateDirectionTexts() { return kUpdateDirections; }

const char16_t* EnumToText(std::span<const EnumText> table, LONG value) {
  for (const EnumText& row : table) {
    if (row.value == value) return row.text;
  }
  // Looks up value 0 in the same table, so 9 among the SDState texts gives "quorSDState_New". A
  // table without a row for 0 would recurse without end.
  return EnumToText(table, 0);
}

// The comparison is case-sensitive: "Both" gives 3, but "both" gives 0.
LONG TextToEnum(std::span<const EnumText> table, std::u16string_view text) {
  for (const EnumText& row : table) {
    if (text == row.text) return row.value;
  }
  return 0;
}

HRESULT GetModelText(const Bstr& field, BSTR* outText) { return GetTextField(field, outText); }

// Copying the text may throw, and the try keeps that inside the accessor.
HRESULT PutModelText(Bstr& field, BSTR text) try {
  SetTextField(field, text);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The writer keeps a plain pointer without a reference, so data must outlive it.
ElementWriter::ElementWriter(IXMLSerializeData* data, const char16_t* typeName) : m_data(data) {
  m_data->SetTypeName(Bstr(typeName).Get());
  m_data->SetTypeNamespace(platform::c_bstr_xml_ns_quor);
}

void ElementWriter::Text(const char16_t* name, const Bstr& value) {
  m_data->WriteString(Bstr(name).Get(), value.Get());
}

void ElementWriter::Flag(const char16_t* name, VARIANT_BOOL value) {
  m_data->WriteBoolean(Bstr(name).Get(), value);
}

void ElementWriter::Integer(const char16_t* name, LONG value) {
  m_data->WriteInteger(Bstr(name).Get(), value);
}

void ElementWriter::Double(const char16_t* name, double value) {
  m_data->WriteDouble(Bstr(name).Get(), value);
}

// The reader must use the same table. A value outside it does not survive the round trip: 7 among
// the SDState values is written as the text of 0 and reads back as 0.
void ElementWriter::Enum(const char16_t* name, std::span<const EnumText> table, LONG value) {
  m_data->WriteString(Bstr(name).Get(), Bstr(EnumToText(table, value)).Get());
}

void ElementWriter::Object(const char16_t* name, IUnknown* object) {
  m_data->WriteObject(Bstr(name).Get(), object);
}

// Leaving out the child means that a later read keeps the field's current value, whereas a child
// written from NULL clears it.
void ElementWriter::OptionalObject(const char16_t* name, IUnknown* object) {
  if (object) Object(name, object);
}

// Starts as false, which stands when the call sets nothing.
bool ElementWriter::EnvironmentFlag(const char16_t* name) {
  VARIANT_BOOL value = VARIANT_FALSE;
  m_data->GetEnvironmentFlag(Bstr(name).Get(), &value);
  return value != VARIANT_FALSE;
}

HRESULT ElementReader::Find(const char16_t* name, LONG& outIndex) {
  outIndex = -1;
  const HRESULT hr = m_data->Find(InlineBstr(name).Get(), &outIndex);
  // Failures of the lookup are folded into S_FALSE too, so the read methods treat them as an
  // absent child and keep the field.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT ElementReader::Text(const char16_t* name, Bstr& field) {
  LONG index = -1;
  if (Find(name, index) != S_OK) return S_OK;
  // Read into a local first, so a failed read leaves the field untouched.
  Bstr value;
  RETURN_IF_FAILED(m_data->GetString(index, value.Put()));
  // A NULL string is stored as the empty text, matching what the model's fields start with.
  field = value.Get() ? std::move(value) : Bstr(u"");
  return S_OK;
}

// Shared body of Flag, Integer and Double; T follows from the field and must match the type of the
// serializer's getter. Being defined here, it can only be instantiated from this file.
template <class T>
HRESULT ElementReader::ReadValue(const char16_t* name, T& field,
                                 HRESULT (IXMLSerializeData::*get)(LONG, T*)) {
  LONG index = -1;
  if (Find(name, index) != S_OK) return S_OK;
  T value{};
  RETURN_IF_FAILED((m_data->*get)(index, &value));
  field = value;
  return S_OK;
}

HRESULT ElementReader::Flag(const char16_t* name, VARIANT_BOOL& field) {
  return ReadValue(name, field, &IXMLSerializeData::GetBoolean);
}

HRESULT ElementReader::Integer(const char16_t* name, LONG& field) {
  return ReadValue(name, field, &IXMLSerializeData::GetInteger);
}

HRESULT ElementReader::Double(const char16_t* name, double& field) {
  return ReadValue(name, field, &IXMLSerializeData::GetDouble);
}

HRESULT ElementReader::Enum(const char16_t* name, std::span<const EnumText> table, LONG& field) {
  LONG index = -1;
  if (Find(name, index) != S_OK) return S_OK;
  Bstr value;
  RETURN_IF_FAILED(m_data->GetString(index, value.Put()));
  // A present but unknown text sets the field to 0, unlike an absent child, which leaves it alone.
  field = TextToEnum(table, value.View());
  return S_OK;
}

// outFound separates an absent child from one holding NULL; outObject is empty in both cases, but
// only the second may replace the field.
HRESULT ElementReader::ReadObject(const char16_t* name, ComPtr<IUnknown>& outObject,
                                  bool& outFound) {
  outFound = false;
  LONG index = -1;
  if (Find(name, index) != S_OK) return S_OK;
  RETURN_IF_FAILED(
      m_data->GetObject(index, platform::c_bstr_xml_ns_quor, nullptr, outObject.Put()));
  outFound = true;
  return S_OK;
}

// Overload resolution prefers this over the template for a ComPtr<IUnknown>, so the object is
// stored without a query.
HRESULT ElementReader::Object(const char16_t* name, ComPtr<IUnknown>& field) {
  ComPtr<IUnknown> object;
  bool found = false;
  RETURN_IF_FAILED(ReadObject(name, object, found));
  if (found) field = std::move(object);
  return S_OK;
}

// withStagingPath must be the same here and in ReadItemPaths, or a stored staging path is not read
// back. The item's onServerName is not among the children written.
void WriteItemPaths(ElementWriter& out, const ServerItemFields& item, bool withStagingPath) {
  out.Text(u"ID", item.id);
  out.Text(u"Name", item.name);
  out.Text(u"OnPremisePath", item.onPremisePath);
  if (withStagingPath) out.Text(u"StagingPath", item.stagingPath);
  out.Text(u"ServerPath", item.serverPath);
  out.Text(u"InPackagePath", item.inPackagePath);
}

// Stops at the first child that cannot be read; the fields before it already hold their new
// values.
HRESULT ReadItemPaths(ElementReader& in, ServerItemFields& item, bool withStagingPath) {
  RETURN_IF_FAILED(in.Text(u"ID", item.id));
  RETURN_IF_FAILED(in.Text(u"Name", item.name));
  RETURN_IF_FAILED(in.Text(u"OnPremisePath", item.onPremisePath));
  if (withStagingPath) RETURN_IF_FAILED(in.Text(u"StagingPath", item.stagingPath));
  RETURN_IF_FAILED(in.Text(u"ServerPath", item.serverPath));
  return in.Text(u"InPackagePath", item.inPackagePath);
}

// CopyMember handles a NULL source before it calls this.
HRESULT CopyMemberObject(IUnknown* source, REFIID iid, void** outCopy) {
  *outCopy = nullptr;
  const ComPtr<IClone> cloneable = TryAs<IClone>(source);
  // IClone is required even though the stream copy below does not use it.
  RETURN_HR_IF(E_FAIL, !cloneable);
  ComPtr<IUnknown> copy;
  ComPtr<IClone> clone;
  // A failed Clone is not returned; it only leaves copy empty, which leads to the stream copy.
  if (SUCCEEDED(cloneable->Clone(clone.Put())) && clone) copy = clone.TryAs<IUnknown>();
  if (!copy) RETURN_IF_FAILED(CopyObjectViaStream(source, copy.Put()));
  // The query gives the caller a reference of its own, so the copy survives the release of the
  // local pointers.
  RETURN_HR_IF(E_FAIL, !copy || FAILED(copy->QueryInterface(iid, outCopy)));
  return S_OK;
}

}  // namespace ltv::detail
