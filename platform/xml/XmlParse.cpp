// Parsing a document with libxml2 into the element tree, with no DTD, entity or network access.
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/DiagnosticLog.h"
#include "platform/core/String.h"
#include "platform/xml/XmlNode.h"

namespace ltv::platform::xml {

static void RefuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*);
static void RefuseReference(void* userData, const xmlChar*);
static void StartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                         int attributeCount, int defaultedCount, const xmlChar** attributes);
static void EndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*);
static void Characters(void* userData, const xmlChar* text, int length);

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

// The element tree built straight from the parser's SAX2 events (libxml2 builds no tree of its
// own). The parse is refused, and the parser stopped at once, when the document declares a DTD
// (so that no entity, internal or external, is ever declared, expanded or fetched), refers to an
// entity or nests deeper than kMaxDepth.
struct TreeBuilder {
  bool refused = false;
  bool outOfMemory = false;
  std::shared_ptr<XmlNode> root;
  // The open elements, innermost last; a child is added to its parent only once the parent's
  // earlier children are closed, so these stay valid.
  std::vector<XmlNode*> open;
  // The UTF-8 text of each open element so far, by depth; the buffers are reused.
  std::vector<std::string> texts;
};

// Owns a parser context and the (element-less) document it made. The context is the thread's
// kept one when there is one (a fresh one otherwise) and goes back to be kept only after a
// document that parsed whole and well formed, so that no state of a failed or stopped parse carries over;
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
      xmlSAXHandler& sax = *context->sax;
      sax.internalSubset = &RefuseDoctype;
      sax.externalSubset = &RefuseDoctype;
      sax.reference = &RefuseReference;
      sax.startElementNs = &StartElement;
      sax.endElementNs = &EndElement;
      sax.characters = &Characters;
      sax.ignorableWhitespace = &Characters;
      sax.cdataBlock = &Characters;
      sax.comment = nullptr;
      sax.processingInstruction = nullptr;
    }
    return context;
  }

  xmlParserCtxtPtr m_context;
  xmlDocPtr m_document = nullptr;
  bool m_keep = false;
};

thread_local bool Parse::t_keptGone = false;

}  // namespace

static TreeBuilder& Builder(void* userData) {
  return *static_cast<TreeBuilder*>(static_cast<xmlParserCtxtPtr>(userData)->_private);
}

static void Refuse(void* userData) {
  Builder(userData).refused = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
}

static void RefuseDoctype(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
  Refuse(userData);
}

// Entity references other than the predefined ones would need a DTD.
static void RefuseReference(void* userData, const xmlChar*) { Refuse(userData); }

static std::string_view Utf8(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// A name whose prefix is bound to no namespace keeps its prefix, as "prefix:name".
static std::u16string Name(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
  if (!prefix || uri) return Utf8ToUtf16(Utf8(localName));
  std::string name(Utf8(prefix));
  name += ':';
  name += Utf8(localName);
  return Utf8ToUtf16(name);
}

// An attribute's value as the parser hands it over: without entity substitution it gives an
// ampersand (from "&amp;" or "&#38;") as "&#38;", for a tree builder to read back.
static std::u16string AttributeValue(const xmlChar* begin, const xmlChar* end) {
  const std::string_view raw(reinterpret_cast<const char*>(begin),
                             static_cast<std::size_t>(end - begin));
  if (raw.find('&') == std::string_view::npos) return Utf8ToUtf16(raw);
  static constexpr std::string_view kAmpersand = "&#38;";
  std::string value;
  value.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    if (raw.compare(i, kAmpersand.size(), kAmpersand) == 0) {
      value += '&';
      i += kAmpersand.size();
    } else {
      value += raw[i++];
    }
  }
  return Utf8ToUtf16(value);
}

// Runs one event's work; memory running out stops the parse instead of unwinding through it.
template <class Work>
static void Guarded(void* userData, Work&& work) {
  try {
    work(Builder(userData));
  } catch (const std::bad_alloc&) {
    Builder(userData).outOfMemory = true;
    xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
  }
}

static constexpr std::size_t kFirstChildren = 8;

static void StartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int, const xmlChar**, int attributeCount, int,
                         const xmlChar** attributes) {
  Guarded(userData, [&](TreeBuilder& builder) {
    const std::size_t depth = builder.open.size() + 1;
    if (depth > static_cast<std::size_t>(kMaxDepth)) return Refuse(userData);
    XmlNode* node = nullptr;
    if (builder.open.empty()) {
      builder.root = std::make_shared<XmlNode>();
      node = builder.root.get();
    } else {
      std::vector<XmlNode>& siblings = builder.open.back()->children;
      // Room for a few children at once: most elements with children have several.
      if (siblings.empty()) siblings.reserve(kFirstChildren);
      node = &siblings.emplace_back();
    }
    node->name = Name(localName, prefix, uri);
    if (uri) node->namespaceUri = Utf8ToUtf16(Utf8(uri));
    node->attributes.reserve(static_cast<std::size_t>(attributeCount));
    // Five entries per attribute: local name, prefix, namespace, value start and value end.
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      node->attributes.emplace_back(Name(attribute[0], attribute[1], attribute[2]),
                                    AttributeValue(attribute[3], attribute[4]));
    }
    builder.open.push_back(node);
    if (builder.texts.size() < depth) builder.texts.resize(depth);
    builder.texts[depth - 1].clear();
  });
}

static void EndElement(void* userData, const xmlChar*, const xmlChar*, const xmlChar*) {
  Guarded(userData, [&](TreeBuilder& builder) {
    if (builder.open.empty()) return;
    XmlNode& node = *builder.open.back();
    node.text = Utf8ToUtf16(builder.texts[builder.open.size() - 1]);
    builder.open.pop_back();
  });
}

// Text, character references, predefined entities and CDATA sections of the open element.
static void Characters(void* userData, const xmlChar* text, int length) {
  Guarded(userData, [&](TreeBuilder& builder) {
    if (builder.open.empty() || length <= 0) return;
    builder.texts[builder.open.size() - 1].append(reinterpret_cast<const char*>(text),
                                                  static_cast<std::size_t>(length));
  });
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
  TreeBuilder builder;
  xmlParserCtxtPtr context = parse.Context();
  context->_private = &builder;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_XINCLUDE or
  // XML_PARSE_HUGE: entities stay unexpanded, nothing is loaded, libxml2's own limits apply.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  parse.Document() = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                       nullptr, nullptr, options);
  context->_private = nullptr;
  if (builder.outOfMemory) return E_OUTOFMEMORY;
  if (builder.refused || !parse.Document() || !context->wellFormed) return E_INVALIDARG;
  parse.Keep();
  if (!builder.root || !builder.open.empty()) return E_INVALIDARG;
  outRoot = std::move(builder.root);
  return S_OK;
}

HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<const XmlNode>& outRoot) {
  std::shared_ptr<XmlNode> root;
  const HRESULT hr = ParseDocument(bytes, root);
  outRoot = std::move(root);
  return hr;
}

}  // namespace ltv::platform::xml
