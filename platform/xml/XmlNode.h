// The element tree that the XML components share, and the text rules of the XML form.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComTypes.h"

namespace ltv::platform::xml {

// One element: local name, namespace, attributes, the concatenated text and the child elements.
// The namespace text is shared by the elements that have it (NULL: none), not held by each.
struct XmlNode {
  std::u16string name;
  std::shared_ptr<const std::u16string> namespaceUri;
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  std::u16string text;
  std::vector<XmlNode> children;

  // The namespace, empty for none.
  const std::u16string& Namespace() const;
  const std::u16string* Attribute(std::u16string_view attributeName) const;
  void SetAttribute(std::u16string_view attributeName, std::u16string value);
};

// Attributes through which an element records its type (IXmlWriter::StartElement).
inline constexpr std::u16string_view kTypeAttribute = u"type";
inline constexpr std::u16string_view kTypeNamespaceAttribute = u"typeNamespace";

// Deepest element nesting a document may have; deeper documents are refused.
inline constexpr int kMaxDepth = 128;
// Largest document text accepted (bytes).
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{256} << 20;
// Most memory a parsed document's tree may take (bytes: elements, names, attributes and texts),
// whatever the document's size: a small text can describe a large tree.
inline constexpr std::size_t kMaxTreeBytes = std::size_t{256} << 20;
// Most attributes, namespace declarations included, one element's start tag may hold: the
// parser's work on a tag grows with the square of their number.
inline constexpr std::size_t kMaxAttributes = 256;
// Most namespace declarations the open elements may hold together: the parser looks up the
// prefix of each element and attribute through all of them.
inline constexpr std::size_t kMaxNamespacesInScope = 1024;

// Sets the tree budget of the documents the calling thread parses from now on (0: kMaxTreeBytes)
// and gives the one it replaces; tests and fuzz targets set a small one to reach a refusal
// without building a full-size tree.
std::size_t SetTreeBudget(std::size_t bytes);

// Parses a document; S_OK and its document element, or E_INVALIDARG for a text that is not a
// well-formed document, has a document type declaration (so no DTD, entity or network access
// can happen), nests deeper than kMaxDepth or is larger than kMaxDocumentBytes. A document whose
// tree would take more than kMaxTreeBytes (or the thread's budget) is refused, before its tree
// grows past that, with E_OUTOFMEMORY and an error object whose text names the limit; so is a
// document with an element of more than kMaxAttributes attributes, or open elements of more than
// kMaxNamespacesInScope namespace declarations, before that element is parsed.
HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<const XmlNode>& outRoot);
// The same, with the tree the caller's own to change.
HRESULT ParseDocument(std::string_view bytes, std::shared_ptr<XmlNode>& outRoot);

// True when every character can be carried by XML 1.0 text (escaped where needed).
bool IsXmlText(std::u16string_view text);
// True for a valid element or attribute name (no namespace prefix).
bool IsXmlName(std::u16string_view name);
// Appends `text` as UTF-8 escaped for element content or, with `attribute`, for a quoted
// attribute value; carriage returns (and in attributes tabs and line feeds) become character
// references so that a parser gives them back.
void AppendEscaped(std::string& out, std::u16string_view text, bool attribute);

// Numbers in the XML form: decimal integers, and the shortest decimal text that reads back to
// the same double/float ("NaN", "INF", "-INF" for the special values). Parsing is strict (the
// whole text, surrounding XML white space allowed) and independent of the locale.
std::u16string FormatInt64(std::int64_t value);
std::u16string FormatDouble(double value);
std::u16string FormatFloat(float value);
std::u16string FormatUInt64(std::uint64_t value);
std::optional<std::int64_t> ParseInt64(std::u16string_view text);
std::optional<std::uint64_t> ParseUInt64(std::u16string_view text);
std::optional<double> ParseDouble(std::u16string_view text);
std::optional<float> ParseFloat(std::u16string_view text);

// Base64 of bytes (RFC 4648, with padding); decoding ignores XML white space and refuses any
// other character.
std::u16string EncodeBase64(const std::uint8_t* bytes, std::size_t count);
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::u16string_view text);

}  // namespace ltv::platform::xml
