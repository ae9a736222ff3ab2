// The tag scan against the parser itself: for every UTF-8 document the parser reads whole and
// well formed, the scan finds at least, and (namespace errors aside) exactly, the parser's
// largest number of attributes (namespace declarations included) in one start tag, and of
// namespace declarations in scope.
#include <libxml/encoding.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/xml/XmlTagScan.h"

namespace {

using ltv::platform::xml::TagLimit;
using ltv::platform::xml::TagScanner;

struct Counts {
  std::size_t attributes = 0;
  std::size_t inScope = 0;
  std::vector<std::size_t> open;
  std::size_t most = 0;
  bool stopped = false;
};

Counts& Of(void* context) {
  return *static_cast<Counts*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void Start(void* context, const xmlChar*, const xmlChar*, const xmlChar*, int namespaces,
           const xmlChar**, int attributes, int defaulted, const xmlChar**) {
  Counts& counts = Of(context);
  const auto declared = static_cast<std::size_t>(namespaces);
  counts.attributes =
      std::max(counts.attributes, static_cast<std::size_t>(attributes - defaulted) + declared);
  counts.open.push_back(declared);
  counts.inScope += declared;
  counts.most = std::max(counts.most, counts.inScope);
}

void End(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  Counts& counts = Of(context);
  counts.inScope -= counts.open.back();
  counts.open.pop_back();
}

// As the reader does, the parse stops at a document type declaration.
void Doctype(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  Of(context).stopped = true;
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

TagLimit Scan(std::string_view text, std::size_t attributes, std::size_t namespaces) {
  TagScanner scanner(attributes, namespaces);
  // In pieces, as the parser is handed them, with a cut at every place a small input has.
  const std::size_t piece = text.size() / 3 + 1;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    if (!scanner.Read(text.substr(at, piece))) break;
  }
  return scanner.Passed();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4 || size > (1 << 16)) return 0;
  const xmlCharEncoding detected = xmlDetectCharEncoding(data, 4);
  if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  if (!context) return 0;
  Counts counts;
  context->_private = &counts;
  context->sax->startElementNs = &Start;
  context->sax->endElementNs = &End;
  context->sax->internalSubset = &Doctype;
  const int options =
      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC;
  xmlDocPtr document =
      xmlCtxtReadMemory(context, text.data(), static_cast<int>(size), nullptr, "UTF-8", options);
  const bool whole = context->wellFormed && !counts.stopped;
  // The parser skips, without counting, a declaration it refuses as a namespace error (an empty
  // prefixed one) and the one of the "xml" prefix: there the scan counts one more.
  const bool exact = context->nsWellFormed && text.find("xmlns:xml") == std::string_view::npos;
  if (document) xmlFreeDoc(document);
  xmlFreeParserCtxt(context);
  if (!whole) return 0;
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max() / 2;
  // Sound: one less than the parser's figure does not fit; exact: the figure itself does.
  if (counts.attributes > 0 && Scan(text, counts.attributes - 1, kNone) != TagLimit::kAttributes) {
    std::abort();
  }
  if (counts.most > 0 && Scan(text, kNone, counts.most - 1) != TagLimit::kNamespaces) {
    std::abort();
  }
  // The parser takes a NUL byte after the document element for the end of the input; the scan
  // goes on, and may count more there.
  const std::string_view read = text.substr(0, text.find('\0'));
  if (exact && (Scan(read, counts.attributes, kNone) != TagLimit::kNone ||
                Scan(read, kNone, counts.most) != TagLimit::kNone)) {
    std::abort();
  }
  return 0;
}
