// ServiceDescription: accessors, the stream form (version 3) and the XML form by namespace.
#include "connection/ServiceDescription.h"

#include <array>

#include "frame/Result.h"
#include "model/ValueFields.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

using platform::c_xml_ns_quor_90;
using platform::c_xml_ns_quor_92;

// Holds the text fields of one catalog entry and moves them to and from a binary stream and an XML
// document. The setters all go through Put, which marks the object dirty; Save writes the newest
// layout, while Load also takes the shorter older ones. Every table of field pointers here uses
// the same order, so position i means the same field in kElements, in the XML code and in the
// stream. Exceptions are turned into an HRESULT in each method that can meet them while storing,
// reading or writing.
static constexpr SHORT kStreamVersion = 3;

// Refuses a NULL text before the field is touched, and sets the dirty flag only after the text is
// stored, so an exception while storing leaves the flag as it was. Setting a text equal to the
// present one still marks the object dirty.
HRESULT ServiceDescription::Put(Bstr& field, BSTR text) try {
  RETURN_IF_NULL_ARG(text);
  detail::SetTextField(field, text);
  m_dirty = true;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescription::get_Name(BSTR* outName) {
  return detail::GetTextField(m_name, outName);
}
HRESULT ServiceDescription::put_Name(BSTR name) { return Put(m_name, name); }
HRESULT ServiceDescription::get_Type(BSTR* outType) {
  return detail::GetTextField(m_type, outType);
}
HRESULT ServiceDescription::put_Type(BSTR type) { return Put(m_type, type); }
HRESULT ServiceDescription::get_Url(BSTR* outUrl) { return detail::GetTextField(m_url, outUrl); }
HRESULT ServiceDescription::put_Url(BSTR url) { return Put(m_url, url); }
HRESULT ServiceDescription::get_ParentType(BSTR* outParentType) {
  return detail::GetTextField(m_parentType, outParentType);
}
HRESULT ServiceDescription::put_ParentType(BSTR parentType) {
  return Put(m_parentType, parentType);
}
HRESULT ServiceDescription::get_Capabilities(BSTR* outCapabilities) {
  return detail::GetTextField(m_capabilities, outCapabilities);
}
HRESULT ServiceDescription::put_Capabilities(BSTR capabilities) {
  return Put(m_capabilities, capabilities);
}
HRESULT ServiceDescription::get_Description(BSTR* outDescription) {
  return detail::GetTextField(m_description, outDescription);
}
HRESULT ServiceDescription::put_Description(BSTR description) {
  return Put(m_description, description);
}

// The XML elements in their order; the 9.0 form has the first three, the 9.2 form five.
static constexpr std::array<const OLECHAR*, 6> kElements = {
    u"Name", u"Type", u"Url", u"ParentType", u"Capabilities", u"Description"};

HRESULT ServiceDescription::Serialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  const platform::String space = platform::XmlNamespaceUtil::GetDocumentNamespace(data);
  std::size_t count = kElements.size();
  // The namespaces are compared without regard to case. A document in neither of the two named
  // ones gets all six elements.
  if (platform::WideCompareNoCase(space.c_str(), c_xml_ns_quor_90) == 0) {
    count = 3;
  } else if (platform::WideCompareNoCase(space.c_str(), c_xml_ns_quor_92) == 0) {
    count = 5;
  }
  RETURN_IF_FAILED(data->SetTypeName(Bstr(u"ServiceDescription").Get()));
  RETURN_IF_FAILED(data->SetTypeNamespace(Bstr(space).Get()));
  // This order has to match kElements, not the order in which the header declares the members:
  // there m_url comes fifth, here third.
  const Bstr* const fields[] = {&m_name, &m_type, &m_url, &m_parentType, &m_capabilities,
                                &m_description};
  // A failed write would leave a document without the entry's fields: it is reported.
  for (std::size_t i = 0; i < count; ++i) {
    RETURN_IF_FAILED(data->WriteString(Bstr(kElements[i]).Get(), fields[i]->Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescription::Deserialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  Bstr* const fields[] = {&m_name, &m_type, &m_url, &m_parentType, &m_capabilities,
                          &m_description};
  for (std::size_t i = 0; i < kElements.size(); ++i) {
    LONG index = -1;
    // Anything but S_OK counts as not found, success codes such as S_FALSE included. The field
    // then keeps its value, which lets a document with only the first three elements be read.
    if (data->Find(Bstr(kElements[i]).Get(), &index) != S_OK) continue;
    Bstr text;
    RETURN_IF_FAILED(data->GetString(index, text.Put()));
    detail::SetTextField(*fields[i], text.Get());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescription::Load(IStream* stream) try {
  RETURN_IF_NULL_ARG(stream);
  SHORT rawVersion = 0;
  RETURN_IF_FAILED(platform::StreamReadInt16(stream, &rawVersion));
  // As an unsigned number a negative version becomes large and fails the next test: -1 turns into
  // 65535, which is above 3.
  const auto version = static_cast<USHORT>(rawVersion);
  RETURN_HR_IF(E_FAIL, version > kStreamVersion);
  Bstr read[6];
  // Version 3 has six strings, version 2 has five without the description, and versions 1 and 0
  // have three. A new field needs a new version and one more case here, or older streams would be
  // read past their end.
  const std::size_t count = version > 2 ? 6 : version > 1 ? 5 : 3;
  for (std::size_t i = 0; i < count; ++i) {
    // The strings go to locals first, so a stream that breaks off midway returns its error with
    // the members unchanged.
    RETURN_IF_FAILED(platform::ReadString(stream, read[i].Put()));
  }
  // Stream order: Name, Type, Url, ParentType, Capabilities, Description.
  Bstr* const fields[] = {&m_name, &m_type, &m_url, &m_parentType, &m_capabilities,
                          &m_description};
  for (std::size_t i = 0; i < count; ++i) detail::SetTextField(*fields[i], read[i].Get());
  m_dirty = false;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescription::Save(IStream* stream, BOOL clearDirty) try {
  RETURN_IF_NULL_ARG(stream);
  RETURN_IF_FAILED(platform::StreamWriteInt16(stream, kStreamVersion));
  // Six strings in the order Load expects; changing the order here alone would put texts into the
  // wrong fields on reading.
  for (const Bstr* field :
       {&m_name, &m_type, &m_url, &m_parentType, &m_capabilities, &m_description}) {
    RETURN_IF_FAILED(platform::WriteString(stream, field->Get()));
  }
  // Reached only when every write succeeded, so a failed save leaves the object dirty.
  if (clearDirty) m_dirty = false;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}



}  // namespace ltv
