// Counting the attributes of each start tag in the bytes handed to the parser.
#include "platform/xml/XmlTagScan.h"

#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <array>
#include <cstring>
#include <utility>

namespace ltv::platform::xml {

// Whether `c` may be part of a name in a start tag: anything but what ends or separates one.
static bool IsNameCharacter(char c) {
  static constexpr auto kNameCharacters = [] {
    std::array<bool, 256> table{};
    table.fill(true);
    for (const char end : std::string_view("\"'=> \t\r\n/")) {
      table[static_cast<unsigned char>(end)] = false;
    }
    return table;
  }();
  return kNameCharacters[static_cast<unsigned char>(c)];
}

bool TagScanner::Read(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (m_state) {
      case State::kText:
      case State::kQuoted: {
        // Most of a document is text and values: jump to what ends them.
        const char wanted = m_state == State::kText ? '<' : m_quote;
        const void* found = std::memchr(text.data() + i, wanted, text.size() - i);
        if (!found) return true;
        i = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        m_state = m_state == State::kText ? State::kMarkup : State::kStartTag;
        break;
      }
      case State::kMarkup:
        m_run = 0;
        m_marker.clear();
        if (c == '!') {
          m_state = State::kDeclaration;
        } else if (c == '?') {
          m_state = State::kInstruction;
        } else if (c == '/') {
          m_state = State::kEndTag;
        } else {
          m_state = State::kStartTag;
          m_attributes = 0;
          m_namespaces = 0;
          m_inName = false;
          m_slash = false;
          --i;
        }
        break;
      case State::kDeclaration:
        ReadDeclaration(c);
        break;
      case State::kSection:
        // A comment ends at "-->", a CDATA section at "]]>".
        if (c == m_closer) {
          ++m_run;
        } else {
          if (c == '>' && m_run >= 2) m_state = State::kText;
          m_run = 0;
        }
        break;
      case State::kInstruction:
        if (c == '>' && m_run > 0) m_state = State::kText;
        m_run = c == '?' ? 1 : 0;
        break;
      case State::kEndTag:
        if (c == '>') {
          m_state = State::kText;
          if (!m_open.empty()) {
            m_inScope -= m_open.back();
            m_open.pop_back();
          }
        }
        break;
      case State::kStartTag: {
        // Names at once; the other characters one by one, until the state changes.
        std::size_t j = i;
        for (; j < text.size() && m_state == State::kStartTag; ++j) {
          const char d = text[j];
          if (!IsNameCharacter(d)) {
            if (!ReadStartTag(d)) return false;
            continue;
          }
          if (!m_inName) m_nameLength = 0;
          m_inName = true;
          m_slash = false;
          if (m_nameLength < sizeof m_name) m_name[m_nameLength++] = d;
        }
        i = j - 1;
        break;
      }
      case State::kDone:
        return m_passed == TagLimit::kNone;
    }
  }
  return true;
}

// One character of a start tag outside its names and quoted values.
bool TagScanner::ReadStartTag(char c) {
  const bool slash = std::exchange(m_slash, c == '/');
  switch (c) {
    case '"':
    case '\'':
      m_quote = c;
      m_state = State::kQuoted;
      return true;
    case '=':
      m_inName = false;
      if (++m_attributes > m_maxAttributes) {
        m_passed = TagLimit::kAttributes;
      } else if (IsDeclaration() && ++m_namespaces + m_inScope > m_maxNamespaces) {
        m_passed = TagLimit::kNamespaces;
      } else {
        return true;
      }
      m_state = State::kDone;
      return false;
    case '>':
      m_state = State::kText;
      // An element that is not empty stays open, its declarations in scope, until its end tag.
      if (!slash) {
        m_open.push_back(m_namespaces);
        m_inScope += m_namespaces;
      }
      return true;
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '/':
      m_inName = false;
      return true;
    default:
      return true;
  }
}

// Whether the name before '=' is "xmlns" or "xmlns:" and a prefix.
bool TagScanner::IsDeclaration() const {
  const std::string_view name(m_name, m_nameLength);
  return name == "xmlns" || name.starts_with("xmlns:");
}

// After "<!": "--" opens a comment and "[CDATA[" a CDATA section; anything else is a document
// type declaration, which stops the parse, or an error, after which the parser reads nothing.
void TagScanner::ReadDeclaration(char c) {
  static constexpr std::string_view kComment = "--";
  static constexpr std::string_view kCData = "[CDATA[";
  m_marker += c;
  if (m_marker == kComment || m_marker == kCData) {
    m_closer = m_marker == kComment ? '-' : ']';
    m_state = State::kSection;
  } else if (!kComment.starts_with(m_marker) && !kCData.starts_with(m_marker)) {
    m_state = State::kDone;
  }
}

namespace {

bool SameName(std::string_view a, const char* b) {
  return a.size() == std::strlen(b) &&
         xmlStrncasecmp(reinterpret_cast<const xmlChar*>(a.data()),
                        reinterpret_cast<const xmlChar*>(b), static_cast<int>(a.size())) == 0;
}

// The encoding an XML declaration at the very start names, empty for none.
std::string_view DeclaredEncoding(std::string_view bytes) {
  if (!bytes.starts_with("<?xml")) return {};
  std::string_view declaration = bytes.substr(0, bytes.find("?>"));
  const std::size_t key = declaration.find("encoding");
  if (key == std::string_view::npos) return {};
  declaration.remove_prefix(key + 8);
  const auto skipBlanks = [&declaration] {
    while (!declaration.empty() &&
           std::string_view(" \t\r\n").find(declaration.front()) != std::string_view::npos) {
      declaration.remove_prefix(1);
    }
  };
  skipBlanks();
  if (!declaration.starts_with('=')) return {};
  declaration.remove_prefix(1);
  skipBlanks();
  if (declaration.empty() || (declaration.front() != '"' && declaration.front() != '\'')) {
    return {};
  }
  const std::size_t end = declaration.find(declaration.front(), 1);
  return end == std::string_view::npos ? std::string_view() : declaration.substr(1, end - 1);
}

}  // namespace

TagScan::~TagScan() {
  if (m_in) xmlBufferFree(m_in);
  if (m_out) xmlBufferFree(m_out);
  if (m_decoder) xmlCharEncCloseFunc(m_decoder);
}

TagScanStart TagScan::Start(std::string_view document) {
  // The parser's own detection, from the first four bytes.
  const xmlCharEncoding detected =
      document.size() >= 4
          ? xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(document.data()), 4)
          : XML_CHAR_ENCODING_NONE;
  if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8) {
    m_decoder = xmlGetCharEncodingHandler(detected);
    if (!m_decoder) return TagScanStart::kUnknownEncoding;
  } else if (!document.starts_with("\xEF\xBB\xBF")) {
    const std::string_view declared = DeclaredEncoding(document);
    if (declared.empty() || SameName(declared, "UTF-8") || SameName(declared, "UTF8")) {
      return TagScanStart::kReady;
    }
    m_encoding = declared;
    m_decoder = xmlFindCharEncodingHandler(m_encoding.c_str());
    if (!m_decoder) return TagScanStart::kUnknownEncoding;
  }
  if (!m_decoder) return TagScanStart::kReady;
  m_in = xmlBufferCreate();
  m_out = xmlBufferCreate();
  return m_in && m_out ? TagScanStart::kReady : TagScanStart::kOutOfMemory;
}

bool TagScan::Read(std::string_view piece) {
  if (!m_decoder) return m_scanner.Read(piece);
  if (m_undecodable) return true;
  if (xmlBufferAdd(m_in, reinterpret_cast<const xmlChar*>(piece.data()),
                   static_cast<int>(piece.size())) != 0) {
    return false;
  }
  while (xmlBufferLength(m_in) > 0) {
    const int before = xmlBufferLength(m_in);
    const int result = xmlCharEncInFunc(m_decoder, m_out, m_in);
    const bool fits = m_scanner.Read({reinterpret_cast<const char*>(xmlBufferContent(m_out)),
                                      static_cast<std::size_t>(xmlBufferLength(m_out))});
    xmlBufferEmpty(m_out);
    if (!fits) return false;
    m_undecodable = result == -2;
    // A character cut by the piece's end waits for the next piece.
    if (m_undecodable || xmlBufferLength(m_in) == before) break;
  }
  return true;
}

}  // namespace ltv::platform::xml
