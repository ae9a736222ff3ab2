// XmlWriter: start and end tags, attributes and escaped text, written through to the stream.
#include "platform/xml/XmlWriter.h"

#include <algorithm>
#include <new>

#include "platform/com/ComApi.h"
#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlStream.h"

namespace ltv::platform::xml {

// Writes an XML document to a stream call by call, with the open elements on a stack and the
// latest start tag left unfinished so that attributes can still join it. SetOutput has to succeed
// first; the writing calls answer E_UNEXPECTED until then. Names and text are checked before they
// are escaped and appended. Text, a child element or EndElement finishes the pending start tag,
// after which WriteAttribute is refused.
static std::u16string_view View(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// Empty text passes as well, so an empty write outside the document element is no error.
static bool IsWhiteSpace(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
  });
}

HRESULT XmlWriter::SetOutput(IUnknown* stream) try {
  if (!stream) return E_POINTER;
  XmlStream* target = XmlStream::FromUnknown(stream);
  if (!target) return E_NOINTERFACE;
  m_holder = persist::Ref<IXmlStream>(static_cast<IXmlStream*>(target));
  m_stream = target;
  m_stream->Clear();
  // All state of the previous document goes, even if it was left unfinished, so one writer can
  // serve several documents and each gets its own XML declaration.
  m_open.clear();
  m_tagAttributes.clear();
  m_startTagOpen = m_started = m_rootDone = false;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Adds to the caller's buffer rather than the stream, so the ">" goes out in one Append with what
// follows it. Clearing the names lets the next tag use them again.
void XmlWriter::CloseStartTag(std::string& out) {
  if (!m_startTagOpen) return;
  out += '>';
  m_startTagOpen = false;
  m_tagAttributes.clear();
}

void XmlWriter::Emit(const std::string& utf8) { m_stream->Append(utf8); }

HRESULT XmlWriter::StartElement(BSTR name, BSTR namespaceUri, BSTR typeName, BSTR typeNamespace,
                                LONG flags) try {
  if (!m_stream) return E_UNEXPECTED;
  // A second document element is refused without being pushed, so its EndElement finds an empty
  // stack and is refused too.
  if (m_open.empty() && m_rootDone) return E_UNEXPECTED;
  const bool parentSkipped = !m_open.empty() && m_open.back().skipped;
  const std::u16string_view elementName = View(name);
  const bool valid = IsXmlName(elementName) && IsXmlText(View(namespaceUri)) &&
                     IsXmlText(View(typeName)) && IsXmlText(View(typeNamespace)) && flags == 0;
  if (parentSkipped || !valid) {
    // Pushed before anything is written, so the parent's start tag stays open and can still take
    // attributes once the skipped element has ended.
    m_open.push_back(Open{std::u16string(elementName), true});
    return parentSkipped ? E_UNEXPECTED : E_INVALIDARG;
  }
  std::string out;
  if (!m_started) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    m_started = true;
  }
  CloseStartTag(out);
  out += '<';
  // A valid name holds nothing to escape; the call serves for the UTF-8 conversion.
  AppendEscaped(out, elementName, false);
  m_open.push_back(Open{std::u16string(elementName), false});
  m_startTagOpen = true;
  // Has to go out before the attributes, since Attribute appends to the stream itself.
  Emit(out);
  HRESULT hr = S_OK;
  // An empty namespace is left out, while a type name or type namespace that is not null is
  // written even when empty.
  if (!View(namespaceUri).empty()) hr = Attribute(u"xmlns", View(namespaceUri));
  if (SUCCEEDED(hr) && typeName) hr = Attribute(kTypeAttribute, View(typeName));
  if (SUCCEEDED(hr) && typeNamespace) {
    hr = Attribute(kTypeNamespaceAttribute, View(typeNamespace));
  }
  return hr;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::Attribute(std::u16string_view name, std::u16string_view value) {
  // A repeated attribute would make the document malformed. The list also holds what StartElement
  // wrote, so those names cannot be given a second time.
  if (std::find(m_tagAttributes.begin(), m_tagAttributes.end(), name) != m_tagAttributes.end()) {
    return E_INVALIDARG;
  }
  std::string out = " ";
  AppendEscaped(out, name, true);
  out += "=\"";
  AppendEscaped(out, value, true);
  out += '"';
  // Recorded before Emit, so if this allocation throws, nothing of the attribute has reached the
  // stream.
  m_tagAttributes.emplace_back(name);
  Emit(out);
  return S_OK;
}

HRESULT XmlWriter::WriteAttribute(BSTR name, BSTR value) try {
  if (!m_stream) return E_UNEXPECTED;
  if (!name) return E_POINTER;
  if (!m_startTagOpen || m_open.empty() || m_open.back().skipped) return E_UNEXPECTED;
  const std::u16string_view attributeName = View(name);
  // xmlns would change the element's namespace; it is set through StartElement only.
  if (!IsXmlName(attributeName) || attributeName == u"xmlns" || !IsXmlText(View(value))) {
    return E_INVALIDARG;
  }
  return Attribute(attributeName, View(value));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::Text(std::u16string_view text) {
  if (!m_stream) return E_UNEXPECTED;
  if (m_open.empty()) {
    // Only white space may stand outside the document element.
    if (!IsWhiteSpace(text)) return E_UNEXPECTED;
  } else if (m_open.back().skipped) {
    return E_UNEXPECTED;
  }
  // Tested before CloseStartTag, so refused text leaves the start tag open for more attributes.
  // Accepted text closes it even when empty: the element then ends as "<a></a>", not "<a/>".
  if (!IsXmlText(text)) return E_INVALIDARG;
  std::string out;
  CloseStartTag(out);
  AppendEscaped(out, text, false);
  Emit(out);
  return S_OK;
}

HRESULT XmlWriter::WriteText(BSTR text) try {
  return Text(View(text));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::WriteInteger(LONG value) try {
  return Text(FormatInt64(value));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::WriteDouble(double value) try {
  return Text(FormatDouble(value));
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::EndElement() try {
  if (!m_stream) return E_UNEXPECTED;
  if (m_open.empty()) return E_UNEXPECTED;
  const Open open = std::move(m_open.back());
  m_open.pop_back();
  // This holds for a skipped document element too: after its end no other one can be started.
  if (m_open.empty()) m_rootDone = true;
  if (open.skipped) return S_OK;
  std::string out;
  // A start tag still open here means that nothing was written inside the element, so the short
  // form fits.
  if (m_startTagOpen) {
    out += "/>";
    m_startTagOpen = false;
    m_tagAttributes.clear();
  } else {
    out += "</";
    AppendEscaped(out, open.name, false);
    out += '>';
  }
  Emit(out);
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT XmlWriter::WriteLineBreak() try { return Text(u"\n"); } catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

}  // namespace ltv::platform::xml
