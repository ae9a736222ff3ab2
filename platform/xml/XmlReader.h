// XmlReader: a cursor over the elements of a parsed document.
#pragma once

#include <memory>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

// Answered only by XmlReader: the serializer reaches the current element through it.
inline constexpr IID kIidXmlReaderObject = {
    0x5A1C2E77, 0x0D3B, 0x4F62, {0x9E, 0x44, 0x18, 0xB3, 0x6A, 0x2F, 0xC0, 0x5D}};

// Keeps the document alive and the path from the document element to the current element.
class XmlReader final : public ComponentObject<XmlReader, IXmlReader> {
 public:
  XmlReader() = default;
  static XmlReader* FromUnknown(IUnknown* unknown);
  bool QueryExtraInterface(REFIID iid, void** outObject);

  HRESULT SetInput(IUnknown* stream) override;
  HRESULT EnterElement() override;
  HRESULT LeaveElement() override;
  HRESULT GetName(BSTR* outName) override;
  HRESULT MoveToNextSibling() override;
  HRESULT HasChildElements(VARIANT_BOOL* outHasChildren) override;
  HRESULT GetText(BSTR* outText) override;
  HRESULT GetInteger(LONG* outValue) override;
  HRESULT GetDouble(double* outValue) override;
  HRESULT GetAttribute(BSTR name, BSTR* outValue) override;

  // The current element and the document that holds it; E_UNEXPECTED before SetInput.
  HRESULT Current(std::shared_ptr<const XmlNode>& outDocument, const XmlNode*& outNode) const;

 private:
  friend class ComponentObject<XmlReader, IXmlReader>;
  ~XmlReader() override = default;

  // One level of the path: the parent (NULL for the document element) and the index in it.
  struct Step {
    const XmlNode* parent;
    std::size_t index;
  };
  const XmlNode* CurrentNode() const;

  std::shared_ptr<const XmlNode> m_document;
  std::vector<Step> m_path;
};

// A new BSTR copy of `text`; E_OUTOFMEMORY when it cannot be made.
HRESULT CopyToBstr(std::u16string_view text, BSTR* outText);

}  // namespace ltv::platform::xml
