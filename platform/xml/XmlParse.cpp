// Parsing a document with libxml2 into the element tree, with no DTD, entity or network access.
#include <libxml/globals.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComponentObject.h"
#include "platform/core/DiagnosticLog.h"
#include "platform/core/String.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/XmlNode.h"
#include "platform/xml/XmlTagScan.h"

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
// entity, nests deeper than kMaxDepth or would make the tree take more than kMaxTreeBytes.
struct TreeBuilder {
  bool refused = false;
  bool outOfMemory = false;
  bool overBudget = false;
  std::size_t budget = kMaxTreeBytes;
  // What the tree and the texts being gathered take, counted before each allocation.
  std::size_t bytes = 0;
  std::shared_ptr<XmlNode> root;
  // The open elements, innermost last; a child is added to its parent only once the parent's
  // earlier children are closed, so these stay valid.
  std::vector<XmlNode*> open;
  // The UTF-8 text of each open element so far, by depth; the buffers are reused.
  std::vector<std::string> texts;
  // The last namespace an element had, as the parser gave it and as the elements share it.
  std::string lastUri;
  std::shared_ptr<const std::u16string> lastNamespace;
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

static thread_local std::size_t t_treeBudget = kMaxTreeBytes;

std::size_t SetTreeBudget(std::size_t bytes) {
  return std::exchange(t_treeBudget, bytes ? bytes : kMaxTreeBytes);
}

// Takes `more` bytes into the tree's count; past the budget the parse stops and is refused,
// before anything is allocated for them.
static bool Admit(void* userData, TreeBuilder& builder, std::size_t more) {
  if (more <= builder.budget - builder.bytes) {
    builder.bytes += more;
    return true;
  }
  builder.overBudget = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(userData));
  return false;
}

// The most a 16-bit string made from `utf8Bytes` bytes of UTF-8 takes.
static std::size_t TextBytes(std::size_t utf8Bytes) {
  return utf8Bytes == 0 ? 0 : (utf8Bytes + 1) * sizeof(char16_t);
}

static std::size_t NameBytes(const xmlChar* localName, const xmlChar* prefix) {
  return TextBytes(Utf8(localName).size() + Utf8(prefix).size() + 1);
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

// A new child of the innermost open element, its siblings' room grown (and counted) as needed.
static XmlNode* AddChild(void* userData, TreeBuilder& builder) {
  std::vector<XmlNode>& siblings = builder.open.back()->children;
  if (siblings.size() == siblings.capacity()) {
    // Room for a few children at once: most elements with children have several. While the
    // siblings move, the old room and the new are both held.
    const std::size_t room = siblings.empty() ? kFirstChildren : 2 * siblings.capacity();
    if (!Admit(userData, builder, room * sizeof(XmlNode))) return nullptr;
    const std::size_t before = siblings.capacity();
    siblings.reserve(room);
    builder.bytes -= before * sizeof(XmlNode);
  }
  return &siblings.emplace_back();
}

// The shared text of namespace `uri`: the last element's when it is the same.
static std::shared_ptr<const std::u16string> SharedNamespace(void* userData, TreeBuilder& builder,
                                                             const xmlChar* uri) {
  if (!uri) return nullptr;
  const std::string_view text = Utf8(uri);
  if (!builder.lastNamespace || builder.lastUri != text) {
    if (!Admit(userData, builder, 2 * text.size() + TextBytes(text.size()) + 64)) return nullptr;
    builder.lastNamespace = std::make_shared<const std::u16string>(Utf8ToUtf16(text));
    builder.lastUri = text;
  }
  return builder.lastNamespace;
}

static void StartElement(void* userData, const xmlChar* localName, const xmlChar* prefix,
                         const xmlChar* uri, int, const xmlChar**, int attributeCount, int,
                         const xmlChar** attributes) {
  Guarded(userData, [&](TreeBuilder& builder) {
    const std::size_t depth = builder.open.size() + 1;
    if (depth > static_cast<std::size_t>(kMaxDepth)) return Refuse(userData);
    XmlNode* node = nullptr;
    if (builder.open.empty()) {
      if (!Admit(userData, builder, sizeof(XmlNode) + 64)) return;
      builder.root = std::make_shared<XmlNode>();
      node = builder.root.get();
    } else if (!(node = AddChild(userData, builder))) {
      return;
    }
    const auto count = static_cast<std::size_t>(attributeCount);
    // Five entries per attribute: local name, prefix, namespace, value start and value end.
    std::size_t more = NameBytes(localName, prefix) + count * sizeof(node->attributes[0]);
    for (std::size_t i = 0; i < count; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      more += NameBytes(attribute[0], attribute[1]) +
              TextBytes(static_cast<std::size_t>(attribute[4] - attribute[3]));
    }
    if (!Admit(userData, builder, more)) return;
    node->name = Name(localName, prefix, uri);
    if (uri && !(node->namespaceUri = SharedNamespace(userData, builder, uri))) return;
    node->attributes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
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
    const std::string& text = builder.texts[builder.open.size() - 1];
    if (!Admit(userData, builder, TextBytes(text.size()))) return;
    node.text = Utf8ToUtf16(text);
    builder.open.pop_back();
  });
}

// Text, character references, predefined entities and CDATA sections of the open element.
static void Characters(void* userData, const xmlChar* text, int length) {
  Guarded(userData, [&](TreeBuilder& builder) {
    if (builder.open.empty() || length <= 0) return;
    std::string& gathered = builder.texts[builder.open.size() - 1];
    const std::size_t needed = gathered.size() + static_cast<std::size_t>(length);
    if (needed > gathered.capacity()) {
      // The buffer grows as a string would; while its text moves, the old room is held too.
      const std::size_t room = std::max(needed, 2 * gathered.capacity());
      if (!Admit(userData, builder, room)) return;
      const std::size_t before = gathered.capacity();
      gathered.reserve(room);
      builder.bytes -= before;
    }
    gathered.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  });
}

// What the parser has left to read of the document, and the scan of what it was handed.
struct Input {
  std::string_view rest;
  xmlParserCtxtPtr parser;
  TagScan& scan;
};

// The most the parser is handed at once. Once it has met an error, it is handed nothing more:
// it would go on reading a malformed document to its end, and no longer as the scan did.
static constexpr std::size_t kMaxPiece = std::size_t{16} << 10;

// Hands the parser the next piece of the document, once scanned, without a copy of the whole.
static int ReadPiece(void* context, char* buffer, int length) {
  auto& input = *static_cast<Input*>(context);
  if (!input.parser->wellFormed) return 0;
  const std::size_t count =
      std::min({input.rest.size(), static_cast<std::size_t>(std::max(length, 0)), kMaxPiece});
  if (!input.scan.Read(input.rest.substr(0, count))) return 0;
  std::copy_n(input.rest.data(), count, buffer);
  input.rest.remove_prefix(count);
  return static_cast<int>(count);
}

static HRESULT ReportLimitPassed(TagLimit limit) {
  const std::u16string text =
      limit == TagLimit::kAttributes
          ? u"The XML document is too large to read: one of its elements has more than " +
                Utf8ToUtf16(std::to_string(kMaxAttributes)) + u" attributes."
          : u"The XML document is too large to read: its open elements declare more than " +
                Utf8ToUtf16(std::to_string(kMaxNamespacesInScope)) + u" namespaces.";
  return ReportComponentError(E_OUTOFMEMORY, IID_IXmlStream, u"XmlStream", text.c_str());
}

static HRESULT ReportTreeTooLarge(std::size_t budget) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const std::string limit = budget % kMiB == 0 ? std::to_string(budget / kMiB) + " MiB"
                                               : std::to_string(budget) + " bytes";
  const std::u16string text =
      u"The XML document is too large to read: its element tree would take more than " +
      Utf8ToUtf16(limit) + u" of memory.";
  return ReportComponentError(E_OUTOFMEMORY, IID_IXmlStream, u"XmlStream", text.c_str());
}

HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<XmlNode>& outRoot) {
  outRoot.reset();
  if (bytes.empty() || bytes.size() > kMaxDocumentBytes || bytes.size() > INT_MAX) {
    return E_INVALIDARG;
  }
  static const bool s_initialized = (xmlInitParser(), true);
  (void)s_initialized;
  const RoutedErrors routed;
  TagScan scan(kMaxAttributes, kMaxNamespacesInScope);
  switch (scan.Start(bytes)) {
    case TagScanStart::kReady:
      break;
    case TagScanStart::kUnknownEncoding:
      return E_INVALIDARG;
    case TagScanStart::kOutOfMemory:
      return E_OUTOFMEMORY;
  }
  Parse parse;
  if (!parse.Context()) return E_OUTOFMEMORY;
  TreeBuilder builder;
  builder.budget = t_treeBudget;
  xmlParserCtxtPtr context = parse.Context();
  context->_private = &builder;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_XINCLUDE or
  // XML_PARSE_HUGE: entities stay unexpanded, nothing is loaded, libxml2's own limits apply.
  // The encoding is the one the scan read the document in, the declaration's hint ignored.
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  // The parser reads the bytes piece by piece, as from a file, instead of taking a copy of them.
  Input input{bytes, context, scan};
  const std::string& encoding = scan.Encoding();
  parse.Document() = xmlCtxtReadIO(context, &ReadPiece, nullptr, &input, nullptr,
                                   encoding.empty() ? nullptr : encoding.c_str(), options);
  context->_private = nullptr;
  if (builder.outOfMemory) return E_OUTOFMEMORY;
  if (scan.Passed() != TagLimit::kNone) return ReportLimitPassed(scan.Passed());
  if (builder.overBudget) return ReportTreeTooLarge(builder.budget);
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
