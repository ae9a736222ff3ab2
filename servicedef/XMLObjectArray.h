// XMLObjectArray: the one collection template behind the ten service-definition collections.
#pragma once

#include <string>

#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IXMLVersionSupport.h"
#include "LTVClient/servicedef/IXMLObjectArrayImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/HeapArray.h"
#include "platform/data/IJsonSerialize.h"
#include "platform/data/IPersistStream.h"
#include "platform/xml/IXMLSerialize.h"

namespace ltv {

// The construction values of one collection class, kept as one row of the table in
// CollectionClasses.cpp.
struct CollectionValues {
  const CLSID* clsid;
  // The type name each element is read with; also its written name unless itemName is given.
  const char16_t* elementTypeName;
  // The name each element is written under; empty: the element type name.
  const char16_t* itemName;
  // The only class a stream load may create.
  const CLSID* elementClsid;
  // The first document version at which the collection may be persisted.
  LONG documentVersion;
};

// The row of `clsid`; the template is only instantiated for classes of the table.
const CollectionValues& FindCollectionValues(REFCLSID clsid);

// The XML type name of a collection: "ArrayOf" and its item name (the element type name when
// none is given) with the first character upper-cased. Throws std::bad_alloc.
std::u16string ArrayTypeName(const CollectionValues& values);

namespace detail {

// The element list and the three persisted forms, shared by every instance of the template.
// Elements are held as IUnknown pointers that are in fact the element interface (one
// reference each).
class ObjectArrayCore {
 public:
  ObjectArrayCore(const CollectionValues& values, REFIID elementIid);
  ~ObjectArrayCore();
  ObjectArrayCore(const ObjectArrayCore&) = delete;
  ObjectArrayCore& operator=(const ObjectArrayCore&) = delete;

  HRESULT Count(LONG* outCount) const;
  HRESULT Element(LONG index, IUnknown** outElement) const;
  HRESULT Remove(LONG index);
  HRESULT RemoveAll();
  HRESULT Add(IUnknown* element);
  HRESULT Insert(LONG index, IUnknown* element);

  HRESULT IsDirty() const { return m_dirty ? S_OK : S_FALSE; }
  HRESULT Load(IStream* stream);
  HRESULT Save(IStream* stream, BOOL clearDirty);

  HRESULT Serialize(IXMLSerializeData* data) const;
  HRESULT Deserialize(IXMLSerializeData* data);
  HRESULT SerializeJson(IJsonArray* target) const;
  HRESULT DeserializeJson(IJsonArray* source);

  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* outSupported) const;
  HRESULT MinNamespaceSupported(BSTR* outNamespace) const;

 private:
  // Appends an element read by a load, which holds the reference handed over in `owned`.
  HRESULT AppendOwned(ComPtr<IUnknown> owned);
  // Queries `object` for the element interface into `outElement`.
  HRESULT AsElement(IUnknown* object, ComPtr<IUnknown>& outElement) const;
  void ReleaseAll();

  const CollectionValues& m_values;
  const IID m_elementIid;
  HeapArray<IUnknown*> m_elements;
  Bstr m_arrayTypeName;
  Bstr m_namespace;
  Bstr m_elementTypeName;
  Bstr m_itemName;
  bool m_dirty = false;
};

}  // namespace detail

// A collection class: `CollectionI` over `ElementI`, constructed with the table row of
// `kClassId`. It installs no error objects.
template <class CollectionI, class ElementI, const CLSID& kClassId>
class XMLObjectArray final
    : public ComObject<XMLObjectArray<CollectionI, ElementI, kClassId>, CollectionI, IXMLSerialize,
                       IJSONArraySerialize, IPersistStream, IDocumentVersionSupport,
                       IXMLVersionSupport, IXMLObjectArrayImpl> {
  using Base =
      ComObject<XMLObjectArray, CollectionI, IXMLSerialize, IJSONArraySerialize, IPersistStream,
                IDocumentVersionSupport, IXMLVersionSupport, IXMLObjectArrayImpl>;

 public:
  static constexpr const CLSID& kClsid = kClassId;

  explicit XMLObjectArray(IUnknown* outer = nullptr)
      : Base(outer), m_core(FindCollectionValues(kClassId), IidOf<ElementI>()) {}

  // The collection interface (Count also serves IXMLObjectArrayImpl).
  HRESULT Count(LONG* outCount) override { return m_core.Count(outCount); }
  HRESULT Element(LONG index, ElementI** outElement) override {
    if (!outElement) return E_POINTER;
    *outElement = nullptr;
    IUnknown* element = nullptr;
    const HRESULT hr = m_core.Element(index, &element);
    *outElement = static_cast<ElementI*>(element);
    return hr;
  }
  HRESULT Remove(LONG index) override { return m_core.Remove(index); }
  HRESULT RemoveAll() override { return m_core.RemoveAll(); }
  HRESULT Add(ElementI* element) override { return m_core.Add(element); }
  HRESULT Insert(LONG index, ElementI* element) override { return m_core.Insert(index, element); }

  // IXMLObjectArrayImpl
  HRESULT Element(LONG index, IUnknown** outElement) override {
    return m_core.Element(index, outElement);
  }

  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override { return m_core.Serialize(data); }
  HRESULT Deserialize(IXMLSerializeData* data) override { return m_core.Deserialize(data); }

  // IJSONArraySerialize
  HRESULT Serialize(IJsonArray* target) override { return m_core.SerializeJson(target); }
  HRESULT Deserialize(IJsonArray* source) override { return m_core.DeserializeJson(source); }

  // IPersistStream (GetClassID comes from the object base)
  HRESULT IsDirty() override { return m_core.IsDirty(); }
  HRESULT Load(IStream* stream) override { return m_core.Load(stream); }
  HRESULT Save(IStream* stream, BOOL clearDirty) override {
    return m_core.Save(stream, clearDirty);
  }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }

  // IDocumentVersionSupport
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* outSupported) override {
    return m_core.IsSupportedAtVersion(version, outSupported);
  }
  HRESULT ConvertToSupportedObject(LONG, IUnknown** outObject) override {
    if (!outObject) return E_POINTER;
    *outObject = nullptr;
    return S_OK;
  }

  // IXMLVersionSupport
  HRESULT MinNamespaceSupported(BSTR* outNamespace) override {
    return m_core.MinNamespaceSupported(outNamespace);
  }

 private:
  ~XMLObjectArray() override = default;

  detail::ObjectArrayCore m_core;
};

}  // namespace ltv
