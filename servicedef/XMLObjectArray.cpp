// The element list and the stream, XML and JSON forms of the service-definition collections.
#include "servicedef/XMLObjectArray.h"

#include <cwctype>

#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace ltv {

// Holds the elements of a service-definition collection and moves them to and from a stream, XML
// and JSON. The loading paths first empty the list, then query each object read for the element
// interface through AsElement and hand its reference to the list through AppendOwned. The list
// owns one reference to each element, which ReleaseAll gives back. A load that fails midway leaves
// the elements read so far in place. ArrayTypeName builds the XML type name that both the written
// form and the type table use.
std::u16string ArrayTypeName(const CollectionValues& values) {
  std::u16string name = u"ArrayOf";
  name += *values.itemName ? values.itemName : values.elementTypeName;
  if (name.size() > 7) {
    name[7] = static_cast<char16_t>(std::towupper(static_cast<wint_t>(name[7])));
  }
  return name;
}

namespace detail {

namespace {

// The stream form's version; a newer one is refused.
constexpr SHORT kStreamVersion = 1;
// The smallest record an element takes in the stream: its class id.
constexpr ULONGLONG kMinElementBytes = sizeof(CLSID);

}  // namespace

ObjectArrayCore::ObjectArrayCore(const CollectionValues& values, REFIID elementIid)
    : m_values(values),
      m_elementIid(elementIid),
      m_namespace(platform::c_xml_ns_quor),
      m_elementTypeName(values.elementTypeName),
      m_itemName(values.itemName) {
  // Must follow the initialisers: an empty item name means that elements are written under their
  // type name.
  if (m_itemName.Empty()) m_itemName = m_elementTypeName;
  m_arrayTypeName = Bstr(ArrayTypeName(values));
}

ObjectArrayCore::~ObjectArrayCore() { ReleaseAll(); }

// Leaves the dirty flag alone, so each caller decides whether emptying the list counts as a
// change.
void ObjectArrayCore::ReleaseAll() {
  for (IUnknown* element : m_elements) element->Release();
  m_elements.Clear();
}

HRESULT ObjectArrayCore::Count(LONG* outCount) const {
  RETURN_IF_NULL_ARG(outCount);
  *outCount = m_elements.Count();
  return S_OK;
}

HRESULT ObjectArrayCore::Element(LONG index, IUnknown** outElement) const {
  RETURN_IF_NULL_ARG(outElement);
  *outElement = nullptr;
  RETURN_HR_IF(E_INVALIDARG, index < 0 || index >= m_elements.Count());
  *outElement = m_elements[index];
  (*outElement)->AddRef();
  return S_OK;
}

HRESULT ObjectArrayCore::Remove(LONG index) {
  RETURN_HR_IF(E_INVALIDARG, index < 0 || index >= m_elements.Count());
  IUnknown* element = m_elements[index];
  // The entry leaves the list before its reference is released, because the release may destroy
  // the object and the list must not still point to it.
  m_elements.RemoveAt(1, index);
  element->Release();
  m_dirty = true;
  return S_OK;
}

HRESULT ObjectArrayCore::RemoveAll() {
  ReleaseAll();
  m_dirty = true;
  return S_OK;
}

// The collection holds no NULL elements: Add and Insert refuse one.
HRESULT ObjectArrayCore::Add(IUnknown* element) { return Insert(-1, element); }

// An index of -1 appends, and so does one equal to the count; with three elements, -1 to 3 are
// accepted.
HRESULT ObjectArrayCore::Insert(LONG index, IUnknown* element) {
  RETURN_HR_IF(E_INVALIDARG, index < -1 || index > m_elements.Count());
  RETURN_IF_NULL_ARG(element);
  RETURN_HR_IF(E_OUTOFMEMORY, !m_elements.InsertAt(element, index));
  // The reference is taken only once the insertion has succeeded, so running out of memory leaves
  // the element's count unchanged.
  element->AddRef();
  m_dirty = true;
  return S_OK;
}

// The list must hold pointers to the element interface itself, because XMLObjectArray::Element
// casts them with static_cast. A NULL object, such as an entry that was read as nothing, fails
// here.
HRESULT ObjectArrayCore::AsElement(IUnknown* object, ComPtr<IUnknown>& outElement) const {
  RETURN_HR_IF(E_FAIL, !object);
  return object->QueryInterface(m_elementIid, outElement.PutVoid());
}

HRESULT ObjectArrayCore::AppendOwned(ComPtr<IUnknown> owned) {
  RETURN_HR_IF(E_OUTOFMEMORY, !m_elements.InsertAt(owned.Get(), -1));
  // Gives up ownership only after the list has the pointer; on the failure path above, `owned`
  // releases the element itself.
  owned.Detach();
  return S_OK;
}

HRESULT ObjectArrayCore::Save(IStream* stream, BOOL clearDirty) {
  RETURN_IF_NULL_ARG(stream);
  RETURN_IF_FAILED(platform::StreamWriteInt16(stream, kStreamVersion));
  RETURN_IF_FAILED(platform::StreamWriteInt32(stream, m_elements.Count()));
  for (IUnknown* element : m_elements) {
    RETURN_IF_FAILED(platform::SaveObject(element, stream, clearDirty));
  }
  // Reached only when every element was written, so a failed save keeps the collection dirty.
  if (clearDirty) m_dirty = false;
  return S_OK;
}

HRESULT ObjectArrayCore::Load(IStream* stream) {
  RETURN_IF_NULL_ARG(stream);
  SHORT version = 0;
  RETURN_IF_FAILED(platform::StreamReadInt16(stream, &version));
  RETURN_HR_IF(E_FAIL, version > kStreamVersion);
  LONG count = 0;
  RETURN_IF_FAILED(platform::StreamReadInt32(stream, &count));
  // The old elements go only after the version and count have been read, so a stream that fails
  // before this leaves the collection as it was.
  ReleaseAll();
  if (count < 0) count = 0;
  // A count the stream cannot hold is refused before any room is reserved for it.
  ULONGLONG bytesLeft = 0;
  RETURN_IF_FAILED(platform::StreamBytesLeft(stream, &bytesLeft));
  // A class id takes 16 bytes, so with 100 bytes left a count of 6 passes and 7 is refused.
  // Dividing the bytes left avoids any overflow from multiplying the count.
  RETURN_HR_IF(platform::kStreamTruncated,
               static_cast<ULONGLONG>(count) > bytesLeft / kMinElementBytes);
  RETURN_HR_IF(E_OUTOFMEMORY, !m_elements.Reserve(count, false));
  // The loader is given a list of one class, so a stream naming another class for an element is
  // not accepted.
  const CLSID* allowed = m_values.elementClsid;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    RETURN_IF_FAILED(platform::LoadObject(object.PutVoid(), IID_IUnknown, stream, nullptr,
                                          std::span<const CLSID>(allowed, 1)));
    ComPtr<IUnknown> element;
    RETURN_IF_FAILED(AsElement(object.Get(), element));
    RETURN_IF_FAILED(AppendOwned(std::move(element)));
  }
  m_dirty = false;
  return S_OK;
}

HRESULT ObjectArrayCore::Serialize(IXMLSerializeData* data) const {
  RETURN_IF_NULL_ARG(data);
  data->SetTypeName(m_arrayTypeName.Get());
  if (!m_namespace.Empty()) data->SetTypeNamespace(m_namespace.Get());
  for (IUnknown* element : m_elements) {
    ComPtr<IUnknown> identity;
    // Stored pointers are element interfaces typed as IUnknown; the query obtains the object's
    // true IUnknown for the writer.
    RETURN_IF_FAILED(element->QueryInterface(IID_IUnknown, identity.PutVoid()));
    RETURN_IF_FAILED(data->WriteObject(m_itemName.Get(), identity.Get()));
  }
  return S_OK;
}

HRESULT ObjectArrayCore::Deserialize(IXMLSerializeData* data) {
  RETURN_IF_NULL_ARG(data);
  // Unlike Load, this sets the dirty flag and nothing clears it afterwards, so a collection read
  // from XML counts as changed.
  RemoveAll();
  LONG count = 0;
  RETURN_IF_FAILED(data->GetCount(&count));
  RETURN_HR_IF(E_OUTOFMEMORY, !m_elements.Reserve(count, false));
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IUnknown> object;
    RETURN_IF_FAILED(data->GetObject(i, m_namespace.Get(), m_elementTypeName.Get(), object.Put()));
    ComPtr<IUnknown> element;
    RETURN_IF_FAILED(AsElement(object.Get(), element));
    RETURN_IF_FAILED(AppendOwned(std::move(element)));
  }
  return S_OK;
}

HRESULT ObjectArrayCore::SerializeJson(IJsonArray* target) const {
  RETURN_IF_NULL_ARG(target);
  for (IUnknown* element : m_elements) {
    // The object form is tried first; the array form serves elements that are collections
    // themselves.
    if (TryAs<IJSONObjectSerialize>(element)) {
      RETURN_IF_FAILED(target->AddSerializable(element));
    } else if (TryAs<IJSONArraySerialize>(element)) {
      RETURN_IF_FAILED(target->AddSerializableArray(element));
    }
  }
  return S_OK;
}

HRESULT ObjectArrayCore::DeserializeJson(IJsonArray* source) {
  RETURN_IF_NULL_ARG(source);
  RemoveAll();
  LONG count = 0;
  RETURN_IF_FAILED(source->get_Count(&count));
  RETURN_HR_IF(E_OUTOFMEMORY, !m_elements.Reserve(count, false));
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL found = VARIANT_TRUE;
    ComPtr<IUnknown> object;
    // Tries the typed read first, then an untyped one, and the array form only if the untyped read
    // succeeds without giving an object.
    if (FAILED(source->GetSerializableByType(i, m_elementTypeName.Get(), object.Put(), &found))) {
      RETURN_HR_IF(E_FAIL, FAILED(source->GetSerializable(i, object.Put(), &found)));
      if (!object) {
        RETURN_HR_IF(E_FAIL, FAILED(source->GetSerializableArray(i, m_elementTypeName.Get(),
                                                                 object.Put(), &found)));
      }
    }
    ComPtr<IUnknown> element;
    RETURN_IF_FAILED(AsElement(object.Get(), element));
    RETURN_IF_FAILED(AppendOwned(std::move(element)));
  }
  return S_OK;
}

HRESULT ObjectArrayCore::IsSupportedAtVersion(LONG version, VARIANT_BOOL* outSupported) const {
  RETURN_IF_NULL_ARG(outSupported);
  *outSupported = version >= m_values.documentVersion ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT ObjectArrayCore::MinNamespaceSupported(BSTR* outNamespace) const {
  RETURN_IF_NULL_ARG(outNamespace);
  *outNamespace =
      platform::XmlNamespaceUtil::MapVersionToNamespace(m_values.documentVersion).MakeBSTR();
  // Allocation is the one failure reported here, recognised by a NULL string.
  return *outNamespace ? S_OK : E_OUTOFMEMORY;
}

}  // namespace detail

}  // namespace ltv
