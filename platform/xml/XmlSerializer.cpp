// XmlSerializer: writes the object's element as the document element, reads one back.
#include "platform/xml/XmlSerializer.h"

#include <new>

#include "platform/com/ComApi.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/XmlNamespaceUtil.h"
#include "platform/xml/XmlReader.h"
#include "platform/xml/XmlSerializeData.h"

namespace ltv::platform::xml {

// Takes the optional environment of a write or read into the context.
static HRESULT TakeEnvironment(IUnknown* environment, SerializeContext& context) {
  // The environment is optional: null succeeds and leaves context.environment unset, while an
  // object that lacks the interface fails the whole call.
  if (!environment) return S_OK;
  return environment->QueryInterface(IID_IXMLSerializerEnvironment, context.environment.PutVoid());
}

// The document namespace that the document properties name (empty when they name none).
static HRESULT DocumentNamespace(IPropertySet* properties, std::u16string& outNamespace) {
  outNamespace.clear();
  if (!properties) return S_OK;
  persist::BstrHolder name(SysAllocString(c_xml_doc_ns_property));
  if (!name.Get()) return E_OUTOFMEMORY;
  persist::VariantHolder value;
  // Only an exact S_OK with a non-null string counts. A failed lookup, S_FALSE or a value of
  // another type leaves the namespace empty and is not an error.
  if (properties->GetProperty(name.Get(), value.Put()) == S_OK && value.Get().vt == VT_BSTR &&
      value.Get().bstrVal) {
    outNamespace.assign(value.Get().bstrVal, SysStringLen(value.Get().bstrVal));
  }
  return S_OK;
}

// The object first writes itself into a node tree held by XmlSerializeData, then the root gets its
// name, and only then does EmitElement touch the writer. A failure in the earlier steps therefore
// leaves the writer as it was.
HRESULT XmlSerializer::Serialize(IXmlWriter* writer, IUnknown* documentProperties,
                                 IUnknown* environment, BSTR elementName, IUnknown* reserved,
                                 IUnknown* object) try {
  if (!writer || !object) return E_POINTER;
  if (reserved) return E_INVALIDARG;
  persist::Ref<IXMLSerialize> serializable;
  if (FAILED(object->QueryInterface(IID_IXMLSerialize, serializable.PutVoid()))) {
    return E_NOINTERFACE;
  }
  auto context = std::make_shared<SerializeContext>();
  if (const HRESULT hr = TakeEnvironment(environment, *context); FAILED(hr)) return hr;
  if (documentProperties) {
    if (const HRESULT hr = documentProperties->QueryInterface(
            IID_IPropertySet, context->documentProperties.PutVoid());
        FAILED(hr)) {
      return hr;
    }
  }
  std::u16string space;
  if (const HRESULT hr = DocumentNamespace(context->documentProperties.Get(), space); FAILED(hr)) {
    return hr;
  }
  // The holder takes over the new object and releases it on every return path. The raw pointer
  // keeps the concrete type, needed for Written() below, and is valid only while the holder lives.
  auto* data = new XmlSerializeData(context);
  persist::Ref<IXMLSerializeData> holder;
  *holder.Put() = data;
  ++context->depth;
  if (const HRESULT hr = serializable->Serialize(holder.Get()); FAILED(hr)) return hr;
  XmlNode& root = data->Written();
  // A non-empty elementName wins, then the recorded type, then "Object". With no elementName, a
  // type of "Invoice" names the root Invoice, but "My Type" holds a space, is no XML name, and
  // gives Object.
  if (elementName && SysStringLen(elementName)) {
    root.name.assign(elementName, SysStringLen(elementName));
  } else if (const std::u16string* type = root.Attribute(kTypeAttribute);
             type && IsXmlName(*type)) {
    root.name = *type;
  } else {
    root.name = u"Object";
  }
  return EmitElement(writer, root, space, 0);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Clears the result before any other check, so the caller gets null on each failure, and hands the
// object over only at the end.
HRESULT XmlSerializer::Deserialize(IXmlReader* reader, IUnknown* typeResolver,
                                   IUnknown* environment, IUnknown** outObject) try {
  if (!outObject) return E_POINTER;
  *outObject = nullptr;
  if (!reader) return E_POINTER;
  XmlReader* source = XmlReader::FromUnknown(reader);
  if (!source) return E_NOINTERFACE;
  // The element is a plain pointer into the tree that document shares, so document must stay in
  // scope for as long as element is used.
  std::shared_ptr<const XmlNode> document;
  const XmlNode* element = nullptr;
  if (const HRESULT hr = source->Current(document, element); FAILED(hr)) return hr;
  auto context = std::make_shared<SerializeContext>();
  if (const HRESULT hr = TakeEnvironment(environment, *context); FAILED(hr)) return hr;
  if (typeResolver) {
    if (const HRESULT hr =
            typeResolver->QueryInterface(IID_IXmlTypeResolver, context->resolver.PutVoid());
        FAILED(hr)) {
      return hr;
    }
  }
  context->documentNamespace = element->Namespace();
  // The document element names its class by its recorded type, else by its own name.
  const std::u16string* type = element->Attribute(kTypeAttribute);
  // An empty type attribute counts as absent: an element Item with type "Invoice" creates Invoice,
  // and with type "" or none it creates Item.
  const std::u16string typeName = type && !type->empty() ? *type : element->name;
  persist::Ref<IUnknown> object;
  const HRESULT hr =
      CreateFromElement(context, document, *element, nullptr, typeName, object.Put());
  if (FAILED(hr)) return hr;
  if (!object) return E_FAIL;  // a document element written from no object
  *outObject = object.Detach();
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

}  // namespace ltv::platform::xml
