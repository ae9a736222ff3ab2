// A linear pass over a document, piece by piece as it is parsed, that counts the attributes of
// each start tag: the parser checks one tag's attributes against each other pair by pair, so a
// single tag of many attributes would cost time that grows with their square.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct _xmlCharEncodingHandler;
struct _xmlBuffer;

namespace ltv::platform::xml {

// The limit a document passes, if any.
enum class TagLimit { kNone, kAttributes, kNamespaces };

// Reads the document's text (UTF-8, or any encoding in which the characters of markup are
// their ASCII bytes and no other byte is one) piece by piece. The count is exact for the part of
// a document that is well formed, which is all the parser reads (it is given nothing more once
// it has met an error); inside a start tag every '=' outside quotes counts, so a malformed tag
// only counts more. Comments, CDATA sections, processing instructions, end tags and quoted
// values are skipped; the scan ends at a document type declaration, past which nothing is parsed.
class TagScanner {
 public:
  // The limits: attributes of one start tag, and namespace declarations of the open elements
  // (the parser looks each element's and attribute's prefix up through all of them).
  TagScanner(std::size_t maxAttributes, std::size_t maxNamespaces)
      : m_maxAttributes(maxAttributes), m_maxNamespaces(maxNamespaces) {}

  // Takes the next piece; false once a limit is passed.
  bool Read(std::string_view text);
  TagLimit Passed() const { return m_passed; }

 private:
  enum class State {
    kText,
    kMarkup,
    kDeclaration,
    kSection,
    kInstruction,
    kEndTag,
    kStartTag,
    kQuoted,
    kDone
  };

  void ReadDeclaration(char c);
  bool ReadStartTag(char c);
  bool IsDeclaration() const;

  std::size_t m_maxAttributes;
  std::size_t m_maxNamespaces;
  State m_state = State::kText;
  std::size_t m_attributes = 0;
  // The tag's namespace declarations, and those of each open element, innermost last.
  std::size_t m_namespaces = 0;
  std::vector<std::size_t> m_open;
  std::size_t m_inScope = 0;
  // The first characters of the tag's last name, and whether it is still being read.
  char m_name[6] = {};
  std::size_t m_nameLength = 0;
  bool m_inName = false;
  // Whether the last character was '/', as before the '>' of an empty element.
  bool m_slash = false;
  // The '-', ']' or '?' seen in a row, as a section or instruction may be closing.
  std::size_t m_run = 0;
  char m_quote = '"';
  char m_closer = '-';
  std::string m_marker;
  TagLimit m_passed = TagLimit::kNone;
};

enum class TagScanStart {
  kReady,
  // The document's encoding is one the parser cannot read either.
  kUnknownEncoding,
  kOutOfMemory,
};

// The scan of one document's bytes as the parser is handed them, in the encoding the parser will
// read them in: the one their first bytes show (UTF-16, UCS-4, EBCDIC), else the one an XML
// declaration names, else UTF-8. The parser must be told to read them so (Encoding(): the
// declared encoding's name, empty when the parser finds the encoding itself, with the
// declaration's own hint ignored), so that both see the same text.
class TagScan {
 public:
  TagScan(std::size_t maxAttributes, std::size_t maxNamespaces)
      : m_scanner(maxAttributes, maxNamespaces) {}
  TagScan(const TagScan&) = delete;
  TagScan& operator=(const TagScan&) = delete;
  ~TagScan();

  // Chooses the encoding from the document's first bytes.
  TagScanStart Start(std::string_view document);
  const std::string& Encoding() const { return m_encoding; }
  // Scans the next piece of the bytes; false when the parser must not be given it (a limit is
  // passed, or memory ran out).
  bool Read(std::string_view piece);
  TagLimit Passed() const { return m_scanner.Passed(); }

 private:
  TagScanner m_scanner;
  std::string m_encoding;
  // The decoder to UTF-8 and its buffers, when the bytes are not UTF-8 themselves.
  _xmlCharEncodingHandler* m_decoder = nullptr;
  _xmlBuffer* m_in = nullptr;
  _xmlBuffer* m_out = nullptr;
  // Past a byte that does not decode the parser reads nothing, and neither does the scan.
  bool m_undecodable = false;
};

}  // namespace ltv::platform::xml
