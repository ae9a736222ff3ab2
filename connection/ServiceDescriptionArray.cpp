// ServiceDescriptionArray: list operations, the stream form (version 1) and the XML form.
#include "connection/ServiceDescriptionArray.h"

#include "connection/ServiceDescription.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

// Keeps an ordered list of service descriptions and writes or reads it as a whole, with each entry
// handling its own content. Every way in, whether by call, stream or XML, refuses a NULL entry, so
// the loops in Serialize and Save use the items without testing them. Changes through the list
// operations set the dirty flag, which a complete Load clears and a complete Save clears on
// request.
static constexpr SHORT kStreamVersion = 1;
// Load passes this list to LoadObject with each entry; it names one class.
static constexpr CLSID kLoadableEntries[] = {CLSID_ServiceDescription};

HRESULT ServiceDescriptionArray::get_Count(LONG* outCount) {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = static_cast<LONG>(m_items.size());
  return S_OK;
}

HRESULT ServiceDescriptionArray::get_Element(LONG index, IServiceDescription** outDescription) {
  RETURN_IF_NULL_ARG(outDescription);
  *outDescription = nullptr;
  RETURN_HR_IF(E_FAIL, !InRange(index));
  return m_items[static_cast<std::size_t>(index)].CopyTo(outDescription);
}

HRESULT ServiceDescriptionArray::Add(IServiceDescription* description) try {
  RETURN_IF_NULL_ARG(description);
  m_items.emplace_back(description);
  m_dirty = true;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Later entries move down by one: removing index 1 of A, B, C leaves C at index 1. A caller that
// removes while counting upward would skip entries.
HRESULT ServiceDescriptionArray::Remove(LONG index) {
  RETURN_HR_IF(E_FAIL, !InRange(index));
  m_items.erase(m_items.begin() + index);
  m_dirty = true;
  return S_OK;
}

HRESULT ServiceDescriptionArray::RemoveAll() {
  m_items.clear();
  m_dirty = true;
  return S_OK;
}

HRESULT ServiceDescriptionArray::Insert(LONG index, IServiceDescription* description) try {
  RETURN_IF_NULL_ARG(description);
  // The index must name an entry that exists, and the new one goes before it. With three entries 0
  // to 2 are accepted and 3 is refused; Add is the way to append, also to an empty list.
  RETURN_HR_IF(E_FAIL, !InRange(index));
  m_items.emplace(m_items.begin() + index, description);
  m_dirty = true;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescriptionArray::Replace(LONG index, IServiceDescription* description) {
  RETURN_IF_NULL_ARG(description);
  RETURN_HR_IF(E_FAIL, !InRange(index));
  // The assignment drops the reference on the old entry and holds the new one; the count and the
  // other indexes stay the same.
  m_items[static_cast<std::size_t>(index)] = ComPtr<IServiceDescription>(description);
  m_dirty = true;
  return S_OK;
}

HRESULT ServiceDescriptionArray::Serialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  RETURN_IF_FAILED(data->SetTypeName(Bstr(u"ArrayOfServiceDescription").Get()));
  // The same fixed namespace is given to GetObject in Deserialize, so the two must change
  // together.
  RETURN_IF_FAILED(data->SetTypeNamespace(platform::c_bstr_xml_ns_quor));
  const Bstr element(u"ServiceDescription");
  for (const ComPtr<IServiceDescription>& item : m_items) {
    RETURN_IF_FAILED(data->WriteObject(element.Get(), item.Get()));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescriptionArray::Deserialize(IXMLSerializeData* data) try {
  RETURN_IF_NULL_ARG(data);
  LONG count = 0;
  RETURN_IF_FAILED(data->GetCount(&count));
  // A negative count is raised to 0 first, because cast to an unsigned size it would become
  // enormous and reserve would throw. Entries read here are added behind those already held.
  m_items.reserve(m_items.size() + static_cast<std::size_t>(std::max<LONG>(count, 0)));
  const Bstr type(u"ServiceDescription");
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    RETURN_IF_FAILED(data->GetObject(i, platform::c_bstr_xml_ns_quor, type.Get(), object.Put()));
    ComPtr<IServiceDescription> description = TryAs<IServiceDescription>(object.Get());
    // An object that does not offer IServiceDescription ends the read with E_FAIL rather than
    // leaving a NULL in the list.
    RETURN_HR_IF(E_FAIL, !description);
    m_items.push_back(std::move(description));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescriptionArray::Load(IStream* stream) try {
  RETURN_IF_NULL_ARG(stream);
  SHORT version = 0;
  RETURN_IF_FAILED(platform::StreamReadInt16(stream, &version));
  // Versions 0 and 1 pass. The unsigned cast makes a negative version large, so it is refused too.
  RETURN_HR_IF(E_FAIL, static_cast<USHORT>(version) > kStreamVersion);
  // The old entries go only once the version is accepted. RemoveAll also sets the dirty flag, so a
  // load that fails after this point leaves the array dirty.
  RemoveAll();
  LONG count = 0;
  RETURN_IF_FAILED(platform::StreamReadInt32(stream, &count));
  // A count of zero or below reads nothing and gives an empty array.
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IServiceDescription> description;
    RETURN_IF_FAILED(platform::LoadObject(description.PutVoid(), IID_IServiceDescription, stream,
                                          nullptr, kLoadableEntries));
    // A NULL entry cannot be held; the stream was not written by this class.
    RETURN_HR_IF(E_FAIL, !description);
    m_items.push_back(std::move(description));
  }
  m_dirty = false;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ServiceDescriptionArray::Save(IStream* stream, BOOL clearDirty) try {
  RETURN_IF_NULL_ARG(stream);
  RETURN_IF_FAILED(platform::StreamWriteInt16(stream, kStreamVersion));
  RETURN_IF_FAILED(platform::StreamWriteInt32(stream, static_cast<LONG>(m_items.size())));
  for (const ComPtr<IServiceDescription>& item : m_items) {
    // The caller's clearDirty is passed on, so the entries are told the same as the array.
    RETURN_IF_FAILED(platform::SaveObject(item.Get(), stream, clearDirty));
  }
  if (clearDirty) m_dirty = false;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}


}  // namespace ltv
