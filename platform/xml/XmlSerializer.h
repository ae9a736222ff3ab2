// XmlSerializer: an object as a whole document, through its IXMLSerialize.
#pragma once

#include "platform/com/ComponentObject.h"
#include "platform/xml/IXmlSerializer.h"

namespace ltv::platform::xml {

// Stateless: each call builds its own context (resolver, environment, document properties).
class XmlSerializer final : public ComponentObject<XmlSerializer, IXmlSerializer> {
 public:
  XmlSerializer() = default;
  HRESULT Serialize(IXmlWriter* writer, IUnknown* documentProperties, IUnknown* environment,
                    BSTR elementName, IUnknown* reserved, IUnknown* object) override;
  HRESULT Deserialize(IXmlReader* reader, IUnknown* typeResolver, IUnknown* environment,
                      IUnknown** outObject) override;

 private:
  friend class ComponentObject<XmlSerializer, IXmlSerializer>;
  ~XmlSerializer() override = default;
};

}  // namespace ltv::platform::xml
