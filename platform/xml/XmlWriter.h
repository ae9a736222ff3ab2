// XmlWriter: appends a well-formed document to an XmlStream, call by call.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"

namespace ltv::platform::xml {

class XmlStream;

// Keeps the open elements; an element that could not be started is remembered as skipped, so
// that its content is dropped and its EndElement does not close its parent.
class XmlWriter final : public ComponentObject<XmlWriter, IXmlWriter> {
 public:
  XmlWriter() = default;

  HRESULT SetOutput(IUnknown* stream) override;
  HRESULT StartElement(BSTR name, BSTR namespaceUri, BSTR typeName, BSTR typeNamespace,
                       LONG flags) override;
  HRESULT WriteAttribute(BSTR name, BSTR value) override;
  HRESULT WriteText(BSTR text) override;
  HRESULT WriteInteger(LONG value) override;
  HRESULT WriteDouble(double value) override;
  HRESULT EndElement() override;
  HRESULT WriteLineBreak() override;

 private:
  friend class ComponentObject<XmlWriter, IXmlWriter>;
  ~XmlWriter() override = default;

  struct Open {
    std::u16string name;
    bool skipped;
  };
  HRESULT Text(std::u16string_view text);
  HRESULT Attribute(std::u16string_view name, std::u16string_view value);
  void CloseStartTag(std::string& out);
  void Emit(const std::string& utf8);

  persist::Ref<IXmlStream> m_holder;
  XmlStream* m_stream = nullptr;
  std::vector<Open> m_open;
  std::vector<std::u16string> m_tagAttributes;  // of the start tag still open
  bool m_startTagOpen = false;
  bool m_started = false;
  bool m_rootDone = false;
};

}  // namespace ltv::platform::xml
