// Tests of the XML stream, writer and reader: documents written call by call and walked back.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComApi.h"
#include "platform/data/IStream.h"
#include "platform/data/PersistHolders.h"
#include "platform/data/StreamComponents.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"

namespace {

using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;

// The explicit length keeps embedded zeros in the string. In a call such as `Bstr(x).Get()` the
// holder is a temporary that lives until the end of the full statement, so a pointer needed for
// longer calls for a named holder.
BstrHolder Bstr(std::u16string_view text) {
  return BstrHolder(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// A null BSTR counts as the empty string, so both compare equal to u"".
std::u16string Text(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : u""; }

// IidOf<I>() ties the requested interface id to the pointer type that receives it. The check is
// EXPECT, because ASSERT macros need a function that returns void, so a failed creation is
// reported and the test runs on.
template <class I>
Ref<I> Create(const CLSID& clsid) {
  Ref<I> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()), S_OK);
  return object;
}

std::u16string Name(IXmlReader* reader) {
  BstrHolder name;
  EXPECT_EQ(reader->GetName(name.Put()), S_OK);
  return Text(name.Get());
}

std::u16string ElementText(IXmlReader* reader) {
  BstrHolder text;
  EXPECT_EQ(reader->GetText(text.Put()), S_OK);
  return Text(text.Get());
}

// Writes a leaf element and then a line break into the parent. The break makes white space between
// siblings, which the reader has to pass over when it moves from element to element.
void Element(IXmlWriter* writer, std::u16string_view name, std::u16string_view text) {
  writer->StartElement(Bstr(name).Get(), nullptr, nullptr, nullptr, 0);
  writer->WriteText(Bstr(text).Get());
  writer->EndElement();
  writer->WriteLineBreak();
}

TEST(XmlReaderTest, WrittenDocumentReadsBackThroughAFile) {
  // XML parsers turn a raw CR LF into a single LF, so an exact match after reading shows that the
  // carriage return was written in escaped form. The other characters cover a tab, markup and
  // quotes.
  const std::u16string description = u"first\r\nsecond\tthird & <fourth> \"q\"";
  auto stream = Create<IXmlStream>(CLSID_XmlStream);
  auto writer = Create<IXmlWriter>(CLSID_XmlWriter);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  ASSERT_EQ(
      writer->StartElement(Bstr(u"ServerObjectConfiguration").Get(), nullptr, nullptr, nullptr, 0),
      S_OK);
  writer->WriteLineBreak();
  // Indentation is ordinary text inside the root. EnterElement below must still land on
  // Description and not on this text.
  writer->WriteText(Bstr(u"\t").Get());
  Element(writer.Get(), u"Description", description);
  writer->WriteText(Bstr(u"\t").Get());
  writer->StartElement(Bstr(u"Properties").Get(), nullptr, nullptr, nullptr, 0);
  Element(writer.Get(), u"Empty", u"");
  writer->StartElement(Bstr(u"MinInstances").Get(), nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(writer->WriteInteger(-5), S_OK);
  writer->EndElement();
  writer->EndElement();
  // Closes the root. Root, Properties and MinInstances are opened here by hand, so three
  // EndElement calls must follow outside the Element helper.
  ASSERT_EQ(writer->EndElement(), S_OK);

  const std::string path = ::testing::TempDir() + "xml_reader_test.xml";
  // Widens byte by byte, which gives the right path as long as the temporary folder's name is
  // ASCII.
  const std::u16string widePath(path.begin(), path.end());
  ASSERT_EQ(stream->SaveToFile(Bstr(widePath).Get()), S_OK);
  auto loaded = Create<IXmlStream>(CLSID_XmlStream);
  ASSERT_EQ(loaded->LoadFromFile(Bstr(widePath).Get()), S_OK);
  // The path is gone before the reader is attached, so the walk below rests on what LoadFromFile
  // took in.
  std::remove(path.c_str());

  auto reader = Create<IXmlReader>(CLSID_XmlReader);
  ASSERT_EQ(reader->SetInput(loaded.Get()), S_OK);
  // After SetInput the reader already stands on the root element.
  EXPECT_EQ(Name(reader.Get()), u"ServerObjectConfiguration");
  ASSERT_EQ(reader->EnterElement(), S_OK);
  EXPECT_EQ(Name(reader.Get()), u"Description");
  EXPECT_EQ(ElementText(reader.Get()), description);
  // Reading the name and text did not move the reader, so this step leads from Description
  // straight to Properties.
  ASSERT_EQ(reader->MoveToNextSibling(), S_OK);
  EXPECT_EQ(Name(reader.Get()), u"Properties");
  VARIANT_BOOL hasChildren = VARIANT_FALSE;
  ASSERT_EQ(reader->HasChildElements(&hasChildren), S_OK);
  EXPECT_EQ(hasChildren, VARIANT_TRUE);
  ASSERT_EQ(reader->EnterElement(), S_OK);
  EXPECT_EQ(ElementText(reader.Get()), u"");
  EXPECT_EQ(reader->EnterElement(), E_FAIL);  // no children: no move
  // Reaching MinInstances from here proves that the refused EnterElement left the reader on Empty.
  ASSERT_EQ(reader->MoveToNextSibling(), S_OK);
  LONG value = 0;
  EXPECT_EQ(reader->GetInteger(&value), S_OK);
  EXPECT_EQ(value, -5);
  // S_FALSE marks the last sibling, and the reader stays where it was, as the name check shows.
  EXPECT_EQ(reader->MoveToNextSibling(), S_FALSE);
  EXPECT_EQ(Name(reader.Get()), u"MinInstances");
  // Goes back to the parent, Properties, which is itself the last child of the root. One more step
  // up reaches the root, where a further LeaveElement fails without moving.
  ASSERT_EQ(reader->LeaveElement(), S_OK);
  EXPECT_EQ(reader->MoveToNextSibling(), S_FALSE);
  ASSERT_EQ(reader->LeaveElement(), S_OK);
  EXPECT_EQ(reader->LeaveElement(), E_FAIL);
  EXPECT_EQ(Name(reader.Get()), u"ServerObjectConfiguration");
}

// Callers ignore the writer's results, so a refused call must not break the document.
TEST(XmlReaderTest, RefusedWriterCallsKeepTheDocumentWellFormed) {
  auto stream = Create<IXmlStream>(CLSID_XmlStream);
  auto writer = Create<IXmlWriter>(CLSID_XmlWriter);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  ASSERT_EQ(writer->StartElement(Bstr(u"Root").Get(), nullptr, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(writer->StartElement(Bstr(u"not a name").Get(), nullptr, nullptr, nullptr, 0),
            E_INVALIDARG);
  EXPECT_TRUE(FAILED(writer->WriteText(Bstr(u"dropped").Get())));
  // The refused element still needs its end call. If this call closed Root instead, Kept would no
  // longer become a child of Root and the reading below would fail.
  EXPECT_EQ(writer->EndElement(), S_OK);
  // U+0007 is a character that XML 1.0 does not allow in a document.
  const std::u16string bell(1, char16_t{7});
  writer->StartElement(Bstr(u"Kept").Get(), nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(writer->WriteText(Bstr(bell).Get()), E_INVALIDARG);
  EXPECT_EQ(writer->WriteAttribute(Bstr(u"xmlns").Get(), Bstr(u"x").Get()), E_INVALIDARG);
  writer->EndElement();
  writer->EndElement();
  // Root is closed by now, and a document has one root element.
  EXPECT_EQ(writer->StartElement(Bstr(u"Second").Get(), nullptr, nullptr, nullptr, 0),
            E_UNEXPECTED);

  auto reader = Create<IXmlReader>(CLSID_XmlReader);
  ASSERT_EQ(reader->SetInput(stream.Get()), S_OK);
  ASSERT_EQ(reader->EnterElement(), S_OK);
  EXPECT_EQ(Name(reader.Get()), u"Kept");
  // Kept has no sibling, so neither the refused element nor its text left an element behind.
  EXPECT_EQ(reader->MoveToNextSibling(), S_FALSE);
}

TEST(XmlReaderTest, ReadsAnyByteStreamAndRefusesWhatIsNoDocument) {
  auto bytes = Create<IStream>(CLSID_MemoryStream);
  // The bytes C3 A9 are the UTF-8 form of U+00E9: two bytes in the stream must come back as one
  // UTF-16 unit.
  const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a><b>\xC3\xA9</b></a>";
  ASSERT_EQ(bytes->Write(xml.data(), static_cast<ULONG>(xml.size()), nullptr), S_OK);
  // Write leaves the position at the end of the stream, so without this step the reader would
  // start behind the document.
  ASSERT_EQ(bytes->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  auto reader = Create<IXmlReader>(CLSID_XmlReader);
  ASSERT_EQ(reader->SetInput(bytes.Get()), S_OK);
  ASSERT_EQ(reader->EnterElement(), S_OK);
  EXPECT_EQ(ElementText(reader.Get()), u"\u00E9");

  auto stream = Create<IXmlStream>(CLSID_XmlStream);
  // In order: nothing at all, text without an element, tags that do not match, and two roots.
  const std::u16string refused[] = {u"", u"plain text", u"<a><b></a>", u"<a/><b/>"};
  for (const auto& text : refused) {
    EXPECT_EQ(stream->LoadFromText(Bstr(text).Get()), E_INVALIDARG);
    // After a refused load the stream must not hand the reader a document either.
    EXPECT_TRUE(FAILED(reader->SetInput(stream.Get())));
  }
  // A missing file has its own code, so callers can tell it from content that is no document.
  EXPECT_EQ(stream->LoadFromFile(Bstr(u"/nonexistent/folder/file.xml").Get()), STG_E_FILENOTFOUND);
}

}  // namespace
