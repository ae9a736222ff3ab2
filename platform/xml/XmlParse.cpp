// Parsing a document with libxml2 into the element tree, with no DTD, entity or network access.
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "platform/core/DiagnosticLog.h"
#include "platform/core/String.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

static void RefuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*);

static void RouteGenericError(void*, const char* format, ...) {
  char text[1024];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  if (length > 0) LogDiagnostic("libxml2", text);
}

static void RouteStructuredError(void*, xmlErrorPtr error) {
  if (error && error->message) LogDiagnostic("libxml2", error->message);
}

namespace {

// For one parse on this thread, libxml2's error channels (encoding and I/O errors among them,
// which the parser options do not silence) go to the diagnostic log instead of stderr; the
// handlers the thread had before, a host's own included, come back afterwards.
class RoutedErrors {
 public:
  RoutedErrors()
      : m_generic(xmlGenericError),
        m_genericContext(xmlGenericErrorContext),
        m_structured(xmlStructuredError),
        m_structuredContext(xmlStructuredErrorContext) {
    xmlSetGenericErrorFunc(nullptr, &RouteGenericError);
    xmlSetStructuredErrorFunc(nullptr, &RouteStructuredError);
  }
  RoutedErrors(const RoutedErrors&) = delete;
  RoutedErrors& operator=(const RoutedErrors&) = delete;
  ~RoutedErrors() {
    xmlSetGenericErrorFunc(m_genericContext, m_generic);
    xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
  }

 private:
  xmlGenericErrorFunc m_generic;
  void* m_genericContext;
  xmlStructuredErrorFunc m_structured;
  void* m_structuredContext;
};

// Marks the parse refused when the document declares a DTD, and stops the parser at once, so
// that no entity (internal or external) is ever declared, expanded or fetched.
struct ParseGuard {
  bool refused = false;
};

// Owns a parser context and the document it built. The context is the thread's kept one when
// there is one (a fresh one otherwise) and goes back to be kept only after a document that
// parsed whole and well formed, so that no state of a failed or stopped parse carries over;
// its dictionary of names is dropped once it has grown past kMaxKeptNames.
class Parse {
 public:
  Parse() : m_context(Take()) {}
  Parse(const Parse&) = delete;
  Parse& operator=(const Parse&) = delete;
  ~Parse() {
    if (m_document) xmlFreeDoc(m_document);
    if (!m_context) return;
    if (m_keep && xmlDictSize(m_context->dict) <= kMaxKeptNames && !t_keptGone &&
        !Kept().context) {
      // The document's input goes now: a kept context holds only its names until the next
      // parse, not the last document's bytes.
      xmlCtxtReset(m_context);
      Kept().context = m_context;
    } else {
      xmlFreeParserCtxt(m_context);
    }
  }
  xmlParserCtxtPtr Context() const { return m_context; }
  xmlDocPtr& Document() { return m_document; }
  // The parse went through: the context may serve the thread's next document.
  void Keep() { m_keep = true; }

 private:
  static constexpr int kMaxKeptNames = 2048;

  struct KeptContext {
    xmlParserCtxtPtr context = nullptr;
    KeptContext() = default;
    KeptContext(const KeptContext&) = delete;
    KeptContext& operator=(const KeptContext&) = delete;
    ~KeptContext() {
      t_keptGone = true;
      if (context) xmlFreeParserCtxt(context);
    }
  };
  // Set once the thread's kept context has gone at thread exit: later parses use their own.
  static thread_local bool t_keptGone;
  static KeptContext& Kept() {
    thread_local KeptContext kept;
    return kept;
  }
  // The thread's kept context (it is no longer kept while in use), or a new one.
  static xmlParserCtxtPtr Take() {
    if (!t_keptGone) {
      if (xmlParserCtxtPtr context = std::exchange(Kept().context, nullptr)) return context;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (context) {
      context->sax->internalSubset = &RefuseDoctype;
      context->sax->externalSubset = &RefuseDoctype;
    }
    return context;
  }

  xmlParserCtxtPtr m_context;
  xmlDocPtr m_document = nullptr;
  bool m_keep = false;
};

thread_local bool Parse::t_keptGone = false;

}  // namespace

static void RefuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
  auto* context = static_cast<xmlParserCtxtPtr>(userData);
  static_cast<ParseGuard*>(context->_private)->refused = true;
  xmlStopParser(context);
}

static std::u16string Wide(const xmlChar* text) {
  return text ? Utf8ToUtf16(reinterpret_cast<const char*>(text)) : std::u16string();
}

// An attribute's value; one plain text child (the usual case) is read as it is.
static std::u16string AttributeValue(xmlDocPtr document, xmlAttrPtr attribute) {
  const xmlNodePtr child = attribute->children;
  if (child && !child->next && child->type == XML_TEXT_NODE) return Wide(child->content);
  xmlChar* value = xmlNodeListGetString(document, child, 1);
  std::u16string text = Wide(value);
  xmlFree(value);
  return text;
}

static HRESULT Convert(xmlDocPtr document, xmlNodePtr element, int depth, XmlNode& out) {
  if (depth > kMaxDepth) return E_INVALIDARG;
  out.name = Wide(element->name);
  if (element->ns) out.namespaceUri = Wide(element->ns->href);
  for (xmlAttrPtr attribute = element->properties; attribute; attribute = attribute->next) {
    out.attributes.emplace_back(Wide(attribute->name), AttributeValue(document, attribute));
  }
  std::size_t elements = 0;
  for (xmlNodePtr child = element->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) ++elements;
  }
  out.children.reserve(elements);
  // The texts of the children in order; one text alone is converted without a copy.
  const xmlChar* onlyText = nullptr;
  std::string text;
  std::size_t texts = 0;
  for (xmlNodePtr child = element->children; child; child = child->next) {
    switch (child->type) {
      case XML_ELEMENT_NODE:
        out.children.emplace_back();
        if (const HRESULT hr = Convert(document, child, depth + 1, out.children.back());
            FAILED(hr)) {
          return hr;
        }
        break;
      case XML_TEXT_NODE:
      case XML_CDATA_SECTION_NODE:
        if (!child->content) break;
        if (++texts == 1) {
          onlyText = child->content;
        } else {
          if (texts == 2) text = reinterpret_cast<const char*>(onlyText);
          text += reinterpret_cast<const char*>(child->content);
        }
        break;
      case XML_COMMENT_NODE:
      case XML_PI_NODE:
        break;
      default:
        // Entity references and anything else that would need a DTD.
        return E_INVALIDARG;
    }
  }
  out.text = texts == 1 ? Wide(onlyText) : Utf8ToUtf16(text);
  return S_OK;
}

HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<XmlNode>& outRoot) {
  outRoot.reset();
  if (bytes.empty() || bytes.size() > kMaxDocumentBytes || bytes.size() > INT_MAX) {
    return E_INVALIDARG;
  }
  static const bool s_initialized = (xmlInitParser(), true);
  (void)s_initialized;
  const RoutedErrors routed;
  Parse parse;
  if (!parse.Context()) return E_OUTOFMEMORY;
  ParseGuard guard;
  xmlParserCtxtPtr context = parse.Context();
  context->_private = &guard;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_XINCLUDE or
  // XML_PARSE_HUGE: entities stay unexpanded, nothing is loaded, libxml2's own limits apply.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  parse.Document() = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, nullptr, options);
  context->_private = nullptr;
  if (guard.refused || !parse.Document() || !context->wellFormed) return E_INVALIDARG;
  parse.Keep();
  xmlNodePtr root = xmlDocGetRootElement(parse.Document());
  if (!root) return E_INVALIDARG;
  auto tree = std::make_shared<XmlNode>();
  if (const HRESULT hr = Convert(parse.Document(), root, 1, *tree); FAILED(hr)) return hr;
  outRoot = std::move(tree);
  return S_OK;
}

HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<const XmlNode>& outRoot) {
  std::shared_ptr<XmlNode> root;
  const HRESULT hr = ParseDocument(bytes, root);
  outRoot = std::move(root);
  return hr;
}

}  // namespace ltv::platform::xml
