// XmlSerializeData: the IXMLSerializeData of one element, being written or being read.
#pragma once

#include <memory>
#include <string>

#include "platform/com/ComponentObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "platform/xml/IXmlWriter.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

// What every element of one write or read shares.
struct SerializeContext {
  persist::Ref<IXmlTypeResolver> resolver;              // read: the classes allowed
  persist::Ref<IXMLSerializerEnvironment> environment;  // may be empty
  persist::Ref<IPropertySet> documentProperties;        // write: may be empty
  std::u16string documentNamespace;                     // read: the document element's
  int depth = 0;                                        // objects being written or read
};

// In write mode the object owns the element it builds; in read mode it borrows an element of a
// document that it keeps alive. Getters work in both modes, writers only in write mode.
class XmlSerializeData final : public ComponentObject<XmlSerializeData, IXMLSerializeData> {
 public:
  // Write mode.
  explicit XmlSerializeData(std::shared_ptr<SerializeContext> context);
  // Read mode.
  XmlSerializeData(std::shared_ptr<SerializeContext> context,
                   std::shared_ptr<const XmlNode> document, const XmlNode* element);

  // The element built so far (write mode).
  XmlNode& Written() { return m_written; }
  // The element being read (read mode), else the one built so far.
  const XmlNode& Current() const { return Element(); }

  HRESULT GetTypeName(BSTR* outTypeName) override;
  HRESULT GetTypeNamespace(BSTR* outTypeNamespace) override;
  HRESULT SetTypeName(BSTR typeName) override;
  HRESULT SetTypeNamespace(BSTR typeNamespace) override;
  HRESULT GetName(LONG index, BSTR* outName) override;
  HRESULT GetItemTypeName(LONG index, BSTR* outTypeName) override;
  HRESULT Find(BSTR name, LONG* outIndex) override;
  HRESULT GetCount(LONG* outCount) override;
  HRESULT GetString(LONG index, BSTR* outValue) override;
  HRESULT GetBoolean(LONG index, VARIANT_BOOL* outValue) override;
  HRESULT GetShort(LONG index, SHORT* outValue) override;
  HRESULT GetInt64(LONG index, LONGLONG* outValue) override;
  HRESULT GetInteger(LONG index, LONG* outValue) override;
  HRESULT GetFloat(LONG index, FLOAT* outValue) override;
  HRESULT GetDouble(LONG index, double* outValue) override;
  HRESULT GetDate(LONG index, DATE* outValue) override;
  HRESULT GetObject(LONG index, BSTR typeNamespace, BSTR typeName, IUnknown** outObject) override;
  HRESULT GetVariant(LONG index, VARIANT* outValue) override;
  HRESULT GetBinary(LONG index, SAFEARRAY** outBytes) override;
  HRESULT WriteString(BSTR name, BSTR value) override;
  HRESULT WriteBoolean(BSTR name, VARIANT_BOOL value) override;
  HRESULT WriteShort(BSTR name, SHORT value) override;
  HRESULT WriteInt64(BSTR name, LONGLONG value) override;
  HRESULT WriteInteger(BSTR name, LONG value) override;
  HRESULT WriteFloat(BSTR name, FLOAT value) override;
  HRESULT WriteDouble(BSTR name, double value) override;
  HRESULT WriteDate(BSTR name, DATE value) override;
  HRESULT WriteObject(BSTR name, IUnknown* object) override;
  HRESULT WriteVariant(BSTR name, VARIANT value) override;
  HRESULT WriteBinary(BSTR name, SAFEARRAY* bytes) override;
  HRESULT GetDocumentProperty(BSTR name, VARIANT* outValue) override;
  HRESULT GetEnvironmentFlag(BSTR name, VARIANT_BOOL* outValue) override;

 private:
  friend class ComponentObject<XmlSerializeData, IXMLSerializeData>;
  ~XmlSerializeData() override = default;

  const XmlNode& Element() const { return m_element ? *m_element : m_written; }
  HRESULT Child(LONG index, const XmlNode*& outChild) const;
  template <class T>
  HRESULT GetSigned(LONG index, T* outValue);
  HRESULT AppendValue(BSTR name, std::u16string text, const char16_t* variantType);
  HRESULT AppendChild(BSTR name, XmlNode child);
  HRESULT WriteObjectElement(BSTR name, IUnknown* object, const char16_t* variantType);
  HRESULT ReadVariant(const XmlNode& child, VARIANT* outValue);

  std::shared_ptr<SerializeContext> m_context;
  std::shared_ptr<const XmlNode> m_document;  // read mode: keeps m_element alive
  const XmlNode* m_element = nullptr;         // read mode
  XmlNode m_written;                          // write mode
};

// Creates, under the context's resolver, the object that `element` stands for (the class of
// `typeName` when not empty, else of the element's recorded type) and lets it read the element.
HRESULT CreateFromElement(const std::shared_ptr<SerializeContext>& context,
                          const std::shared_ptr<const XmlNode>& document, const XmlNode& element,
                          BSTR typeNamespace, std::u16string_view typeName, IUnknown** outObject);

// Writes `element` (and its children, indented) through `writer`; `namespaceUri` becomes the
// element's default namespace when not empty.
HRESULT EmitElement(IXmlWriter* writer, const XmlNode& element, std::u16string_view namespaceUri,
                    int depth);

}  // namespace ltv::platform::xml
