// Parsing documents on a thread's kept parser context: what a document gives does not depend
// on the documents the thread parsed before, well formed or not, nor on other threads.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/core/DiagnosticLog.h"
#include "platform/core/String.h"
#include "platform/xml/XmlNode.h"
#include "support/AdminTestSupport.h"
#include "support/LargeDocuments.h"
#include "support/PeakMemory.h"

namespace {

using ltv::platform::Utf16ToUtf8;
using ltv::platform::xml::ParseDocument;
using ltv::platform::xml::XmlNode;

// The parse result and tree as one text: names with their namespace, attributes, text.
void Describe(const XmlNode& node, std::string& out) {
  out += "<{" + Utf16ToUtf8(node.Namespace()) + "}" + Utf16ToUtf8(node.name);
  for (const auto& [key, value] : node.attributes) {
    out += " " + Utf16ToUtf8(key) + "=" + Utf16ToUtf8(value);
  }
  out += ">" + Utf16ToUtf8(node.text);
  for (const XmlNode& child : node.children) Describe(child, out);
  out += "</>";
}
std::string Parsed(const std::string& bytes) {
  std::shared_ptr<const XmlNode> root;
  const HRESULT hr = ParseDocument(bytes, root);
  std::string out = std::to_string(hr) + ":";
  if (root) Describe(*root, out);
  return out;
}
// The result on a thread that has parsed nothing before.
std::string ParsedFresh(const std::string& bytes) {
  std::string out;
  std::thread([&] { out = Parsed(bytes); }).join();
  return out;
}

const std::string kDocuments[] = {
    "<a:x xmlns:a=\"urn:a\" b=\"1\">t<a:y>u</a:y></a:x>",
    "<a:z/>",  // the prefix is bound by no earlier document
    "<a:x xmlns:a=\"urn:a\"><a:y>",  // cut short inside bindings
    "<a:z/>",
    "<!DOCTYPE x [<!ENTITY e \"boom\">]><x>&e;</x>",  // refused at its DTD
    "<x>&e;</x>",
    "<r xmlns=\"urn:d\"><s/></r>",
    "<q><s/></q>",  // no default namespace carried over
    "<x></y>",
    "<x a='1' a='2'/>",
    std::string("<x>\xC3\xA9\xE6\x97\xA5</x>"),
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><x>\xE9</x>",
    "<x>\xE9</x>",
    "not xml",
    "<x/>",
};

TEST(XmlParseTest, EachDocumentGivesWhatAFreshThreadGives) {
  std::vector<std::string> fresh;
  for (const std::string& document : kDocuments) fresh.push_back(ParsedFresh(document));
  // Twice over, so that every document also follows every other.
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < std::size(kDocuments); ++i) {
      SCOPED_TRACE(kDocuments[i]);
      EXPECT_EQ(Parsed(kDocuments[i]), fresh[i]);
    }
  }
  EXPECT_EQ(fresh[1].substr(0, 2), "0:");
  EXPECT_NE(fresh[1].find("<{}a:z>"), std::string::npos);
  EXPECT_NE(fresh[2].substr(0, 2), "0:");
  EXPECT_NE(fresh[4].substr(0, 2), "0:");
}

TEST(XmlParseTest, ManyNamesAndThreadsKeepResultsApart) {
  std::string many = "<r>";
  for (int i = 0; i < 5000; ++i) many += "<n" + std::to_string(i) + "/>";
  many += "</r>";
  const std::string manyFresh = ParsedFresh(many);
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (std::size_t t = 0; t < mismatches.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string own = "<t" + std::to_string(t) + " i=\"" + std::to_string(i) + "\"/>";
        if (Parsed(own) != "0:<{}t" + std::to_string(t) + " i=" + std::to_string(i) + "></>")
          ++mismatches[t];
        if (i % 10 == 0 && Parsed(many) != manyFresh) ++mismatches[t];
        if (Parsed(kDocuments[2]).substr(0, 2) == "0:") ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < mismatches.size(); ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

}  // namespace

namespace {

std::vector<std::string> g_diagnostics;

void KeepDiagnostic(std::string_view library, std::string_view message) {
  g_diagnostics.push_back(std::string(library) + ": " + std::string(message));
}

// libxml2 reports bytes it cannot convert through its error channels, which the parser's
// options do not silence: they reach the diagnostic log, never the host's stderr.
TEST(XmlParseTest, ConversionErrorsGoToTheDiagnosticLogNotToStderr) {
  g_diagnostics.clear();
  const auto previous = ltv::platform::SetDiagnosticSink(&KeepDiagnostic);
  const std::string documents[] = {
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x81\x20\xff\xff</a>",
      "<?xml version=\"1.0\" encoding=\"EUC-JP\"?><a>\x8e\xff</a>",
  };
  for (const std::string& document : documents) {
    ::testing::internal::CaptureStderr();
    const std::string result = Parsed(document);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(result.rfind(std::to_string(E_INVALIDARG) + ":", 0), 0u) << result;
  }
  ltv::platform::SetDiagnosticSink(previous);
  ASSERT_FALSE(g_diagnostics.empty());
  EXPECT_NE(g_diagnostics.front().find("libxml2: input conversion failed"), std::string::npos)
      << ::testing::PrintToString(g_diagnostics);
}

// What the tree holds for each way a document can spell its names, values and text.
TEST(XmlParseTest, TheTreeHoldsTheDocumentsNamesValuesAndText) {
  const std::string deepest = [] {
    std::string text;
    for (int i = 0; i < ltv::platform::xml::kMaxDepth; ++i) text += "<d>";
    for (int i = 0; i < ltv::platform::xml::kMaxDepth; ++i) text += "</d>";
    return text;
  }();
  const struct {
    const char* what;
    std::string document;
    std::string expected;
  } kCases[] = {
      {"ampersands in attributes", "<x a=\"&amp;\" b=\"&#38;&#x26;\" c=\"&amp;#38;\"/>",
       "0:<{}x a=& b=&& c=&#38;></>"},
      {"attribute white space", "<x a=\"1\t2\n3\" b=\"&#9;&#10;&#13;\"/>",
       "0:<{}x a=1 2 3 b=\t\n\r></>"},
      {"text pieces in order", "<x>a&amp;<![CDATA[<b>&amp;]]><!--c-->&#x10000;<?p q?>z</x>",
       "0:<{}x>a&<b>&amp;\xF0\x90\x80\x80z</>"},
      {"text around children", "<x>a<y>b</y>c</x>", "0:<{}x>ac<{}y>b</></>"},
      {"namespaces", "<p:x xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:a=\"1\"><y/></p:x>",
       "0:<{urn:p}x a=1><{urn:d}y></></>"},
      {"unbound prefixes", "<p:x q:a=\"1\"/>", "0:<{}p:x q:a=1></>"},
      {"an undeclared entity", "<x>&e;</x>", "-2147024809:"},
      {"the deepest nesting", deepest, "0:" + [] {
         std::string text;
         for (int i = 0; i < ltv::platform::xml::kMaxDepth; ++i) text += "<{}d>";
         for (int i = 0; i < ltv::platform::xml::kMaxDepth; ++i) text += "</>";
         return text;
       }()},
      {"one level deeper", "<e>" + deepest + "</e>", "-2147024809:"},
  };
  for (const auto& testCase : kCases) {
    EXPECT_EQ(Parsed(testCase.document), testCase.expected) << testCase.what;
  }
}

// The parser context a thread keeps between documents holds none of the last document: after a
// large document is parsed and let go, the memory in use is what it was before.
TEST(XmlParseTest, TheKeptContextHoldsNothingOfTheLastDocument) {
  std::string large = "<?xml version=\"1.0\"?><root>";
  while (large.size() < (std::size_t{4} << 20)) large += "<item name=\"n\">some text</item>";
  large += "</root>";
  std::shared_ptr<const ltv::platform::xml::XmlNode> root;
  ASSERT_EQ(ParseDocument("<?xml version=\"1.0\"?><warm/>", root), S_OK);
  root.reset();
  const ltv::test::PeakMemory memory;
  ASSERT_EQ(ParseDocument(large, root), S_OK);
  root.reset();
  EXPECT_LT(memory.Held(), std::size_t{256} << 10) << "held " << memory.Held() << " bytes";
}

// Four bytes of text make an element of the tree, so a document well under the byte cap could
// take gigabytes. The parse stops once the tree reaches its budget, before memory grows past it
// and at once, whatever the document's size up to the cap (a small budget keeps the test quick;
// the service-definition tests read such a document under the full budget).
TEST(XmlParseTest, ADocumentWhoseTreeWouldPassTheBudgetIsRefusedBeforeMemoryGrows) {
  using ltv::platform::xml::kMaxDocumentBytes;
  using ltv::platform::xml::SetTreeBudget;
  constexpr std::size_t kBudget = std::size_t{8} << 20;
  for (const std::size_t bytes : {std::size_t{64} << 20, kMaxDocumentBytes}) {
    SCOPED_TRACE(bytes);
    const std::string document = ltv::test::ManyEmptyElements(bytes);
    std::shared_ptr<const XmlNode> root;
    SetErrorInfo(0, nullptr);
    SetTreeBudget(kBudget);
    const auto start = std::chrono::steady_clock::now();
    const ltv::test::PeakMemory memory;
    const HRESULT hr = ParseDocument(document, root);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    SetTreeBudget(0);
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    EXPECT_LT(took.count(), 2.0);
    // The tree's budget and the parser's own few buffers and names.
    if (ltv::test::PeakMemory::Available()) {
      EXPECT_LE(memory.Peak(), kBudget + (1 << 20));
    }
    EXPECT_FALSE(root);
    EXPECT_EQ(ltv::test::TakeThreadError().description,
              u"The XML document is too large to read: its element tree would take more than "
              u"8 MiB of memory.");
  }
}

// A start tag of `count` attributes, namespace declarations among them; `extra` goes inside
// the tag after them (a value with markup characters, say).
std::string Tag(std::size_t count, std::size_t namespaces = 0, const std::string& extra = "") {
  std::string tag = "<e";
  for (std::size_t i = 0; i < count; ++i) {
    tag += i < namespaces ? " xmlns:p" : " a";
    tag += std::to_string(i) + "=\"v\"";
  }
  return tag + extra + "/>";
}

std::u16string TooManyText() {
  return u"The XML document is too large to read: one of its elements has more than " +
         ltv::platform::Utf8ToUtf16(std::to_string(ltv::platform::xml::kMaxAttributes)) +
         u" attributes.";
}

// A document and what its parse gives; a refusal (E_OUTOFMEMORY) carries `refusal` as its text.
struct LimitCase {
  const char* name;
  std::string document;
  HRESULT expected;
};
void ExpectEach(std::span<const LimitCase> cases, const std::u16string& refusal) {
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::shared_ptr<const XmlNode> root;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(ParseDocument(c.document, root), c.expected);
    if (c.expected == E_OUTOFMEMORY) {
      EXPECT_EQ(ltv::test::TakeThreadError().description, refusal);
    }
  }
}

// The parser checks a tag's attributes against each other pair by pair: one tag of 50,000 takes
// it many seconds. Such a tag is refused before the parse, at once.
TEST(XmlParseTest, ATagOfFiftyThousandAttributesIsRefusedAtOnce) {
  const std::string document = "<r>" + Tag(50000) + "</r>";
  std::shared_ptr<const XmlNode> root;
  SetErrorInfo(0, nullptr);
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr = ParseDocument(document, root);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_LT(took.count(), 2.0);
  EXPECT_FALSE(root);
  EXPECT_EQ(ltv::test::TakeThreadError().description, TooManyText());
}

// What counts as a start tag's attribute: markup characters in comments, CDATA sections,
// processing instructions, texts and quoted values do not, and the count goes on after each.
TEST(XmlParseTest, OnlyTheAttributesOfStartTagsCount) {
  constexpr std::size_t kMax = ltv::platform::xml::kMaxAttributes;
  const std::string over = Tag(kMax + 1);
  const std::string markup(3 * kMax, '=');
  const std::string inside = "<x " + markup + " y=\"\" '>' \">\" ";
  const LimitCase cases[] = {
      {"at the limit", "<r>" + Tag(kMax) + "</r>", S_OK},
      {"one over", "<r>" + over + "</r>", E_OUTOFMEMORY},
      {"the document element over", over, E_OUTOFMEMORY},
      {"namespace declarations count", "<r>" + Tag(kMax + 1, 10) + "</r>", E_OUTOFMEMORY},
      {"only declarations", "<r>" + Tag(kMax + 1, kMax + 1) + "</r>", E_OUTOFMEMORY},
      {"'=' and '>' in quoted values",
       "<r>" + Tag(kMax - 2, 0, " b=\"" + markup + ">'\" c='" + markup + ">\"'") + "</r>", S_OK},
      {"a quoted '>' does not end the tag", "<r>" + Tag(kMax, 0, " b='>' c=\">\" d=\"\"") + "</r>",
       E_OUTOFMEMORY},
      {"text", "<r>" + markup + "<s>" + markup + "</s>" + markup + "</r>", S_OK},
      {"a comment", "<r><!--" + inside + "--></r>", S_OK},
      {"a comment that starts with '>'", "<r><!-->" + inside + "--></r>", S_OK},
      {"after a comment", "<r><!-- " + markup + " -->" + over + "</r>", E_OUTOFMEMORY},
      {"a CDATA section", "<r><![CDATA[" + inside + "]]></r>", S_OK},
      {"after a CDATA section", "<r><![CDATA[" + markup + "]]]>" + over + "</r>", E_OUTOFMEMORY},
      {"a processing instruction", "<?pi " + inside + "?><r><?pi " + inside + "?></r>", S_OK},
      {"after a processing instruction", "<r><?pi " + markup + " ?>" + over + "</r>",
       E_OUTOFMEMORY},
      {"the XML declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + over, E_OUTOFMEMORY},
      {"after end tags", "<r><s></s ><s/></r\n>" + over, E_OUTOFMEMORY},
      {"after a document type declaration, nothing is read",
       "<!DOCTYPE r [<!ATTLIST r a CDATA '1'>]>" + over, E_INVALIDARG},
  };
  ExpectEach(cases, TooManyText());
}

// The parser looks up each element's and attribute's prefix through the namespace declarations
// of all open elements, so their number together is bounded too; an element's declarations go
// out of scope at its end.
TEST(XmlParseTest, TheNamespaceDeclarationsInScopeAreBounded) {
  constexpr std::size_t kMax = ltv::platform::xml::kMaxNamespacesInScope;
  const auto open = [](std::size_t count) {
    const std::string tag = Tag(count, count);
    return tag.substr(0, tag.size() - 2) + ">";
  };
  const std::string quarter = open(kMax / 4);
  const std::string four = quarter + quarter + quarter + quarter;
  const std::string closeFour = "</e></e></e></e>";
  const LimitCase cases[] = {
      {"at the limit", "<r>" + four + "<s/>" + closeFour + "</r>", S_OK},
      {"one over", "<r>" + four + "<s xmlns=\"urn:s\"/>" + closeFour + "</r>", E_OUTOFMEMORY},
      {"one over, the outermost element's", "<r xmlns:t=\"urn:t\">" + four + closeFour + "</r>",
       E_OUTOFMEMORY},
      {"closed elements", "<r>" + four + closeFour + four + closeFour + "</r>", S_OK},
      {"empty elements",
       "<r>" + Tag(kMax / 4, kMax / 4) + Tag(kMax / 4, kMax / 4) + Tag(kMax / 4, kMax / 4) +
           Tag(kMax / 4, kMax / 4) + four + closeFour + "</r>",
       S_OK},
      {"names like a declaration's",
       "<r>" + four + "<s xmlnsx=\"1\" xmlns_=\"2\" xmlns.=\"3\"/>" + closeFour + "</r>", S_OK},
  };
  ExpectEach(cases, u"The XML document is too large to read: its open elements declare more than " +
                        ltv::platform::Utf8ToUtf16(std::to_string(kMax)) + u" namespaces.");
}

// The bytes of `text` (ASCII) in UTF-16, little or big endian.
std::string Utf16(const std::string& text, bool bigEndian) {
  std::string bytes;
  for (const char c : text) {
    bytes += bigEndian ? '\0' : c;
    bytes += bigEndian ? c : '\0';
  }
  return bytes;
}

// A document in another encoding is scanned as the parser reads it: in UTF-16 (known by its
// byte order mark or by how "<?" looks) and in the encoding its declaration names.
TEST(XmlParseTest, TagsAreCountedInTheDocumentsEncoding) {
  constexpr std::size_t kMax = ltv::platform::xml::kMaxAttributes;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
  for (const bool bigEndian : {false, true}) {
    for (const bool mark : {false, true}) {
      SCOPED_TRACE(std::to_string(bigEndian) + std::to_string(mark));
      const std::string bom = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
      std::shared_ptr<const XmlNode> root;
      EXPECT_EQ(
          ParseDocument(bom + Utf16(declaration + "<r>" + Tag(kMax) + "</r>", bigEndian), root),
          S_OK);
      ASSERT_TRUE(root);
      EXPECT_EQ(root->children.at(0).attributes.size(), kMax);
      SetErrorInfo(0, nullptr);
      EXPECT_EQ(
          ParseDocument(bom + Utf16(declaration + "<r>" + Tag(kMax + 1) + "</r>", bigEndian), root),
          E_OUTOFMEMORY);
      EXPECT_EQ(ltv::test::TakeThreadError().description, TooManyText());
    }
  }
  // In ISO-8859-1 the byte 0xE9 is one letter, read as the parser reads it.
  const std::string latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
  std::shared_ptr<const XmlNode> root;
  ASSERT_EQ(ParseDocument(latin + "<r>\xE9</r>", root), S_OK);
  EXPECT_EQ(root->text, u"\u00E9");
  EXPECT_EQ(ParseDocument(latin + "<r>\xE9" + Tag(kMax + 1) + "</r>", root), E_OUTOFMEMORY);
  EXPECT_EQ(ParseDocument("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>", root),
            E_INVALIDARG);
}

// A malformed tag ends at its first error, and the parser would then read what follows as
// text: the tag the scan took for a quoted value would be parsed, its 150,000 attributes checked
// pair by pair for many seconds. It goes no further than its error.
TEST(XmlParseTest, AMalformedDocumentIsNotReadPastItsFirstError) {
  const std::string document = "<r><a b c=\"" + Tag(150000) + "\"/></r>";
  std::shared_ptr<const XmlNode> root;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ParseDocument(document, root), E_INVALIDARG);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took.count(), 2.0);
}

}  // namespace
