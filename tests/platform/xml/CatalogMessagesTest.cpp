// The catalog's request messages (SOAP 1.1 envelopes, escaped) and the reading of answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/ComApi.h"
#include "platform/data/IStringList.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/CatalogMessages.h"
#include "platform/xml/IRequestMessage.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"

namespace {

using ltv::platform::ReadResponseMessage;
using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;

// Builds request envelopes through the COM message object and reads answer envelopes back,
// checking escaping, refusals, faults, typed values and the agreement of the UTF-8 and UTF-16
// functions. NewMessage makes a request from a method name and a namespace. Read wraps a body in
// kEnvelope and kEnd, parses it and collects the result and error text. ElementText then looks up
// one value by name among an answer's parameters.
BstrHolder Bstr(std::u16string_view text) {
  return BstrHolder(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}
// A null BSTR counts as empty text. The length comes from SysStringLen, so a null character inside
// the text does not cut it short.
std::u16string Text(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : u""; }

constexpr std::u16string_view kEnvelope =
    u"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>";
constexpr std::u16string_view kEnd = u"</s:Body></s:Envelope>";

Ref<IRequestMessage> NewMessage(std::u16string_view method, std::u16string_view space) {
  Ref<IRequestMessage> message;
  EXPECT_EQ(CoCreateInstance(CLSID_CatalogRequestMessage, nullptr, CLSCTX_ALL,
                             IID_IRequestMessage, message.PutVoid()),
            S_OK);
  EXPECT_EQ(message->put_MethodName(Bstr(method).Get()), S_OK);
  EXPECT_EQ(message->put_Namespace(Bstr(space).Get()), S_OK);
  return message;
}

// The text of answer element `name`, "<missing>" when there is none.
std::u16string ElementText(IResponseMessage* answer, std::u16string_view name) {
  Ref<IXMLSerializeData> data;
  EXPECT_EQ(answer->GetParameters(nullptr, data.Put()), S_OK);
  LONG index = -1;
  // Any result but S_OK counts as missing, so a success code such as S_FALSE does too.
  if (data->Find(Bstr(name).Get(), &index) != S_OK) return u"<missing>";
  BstrHolder text;
  EXPECT_EQ(data->GetString(index, text.Put()), S_OK);
  return Text(text.Get());
}

// An answer read from `body` (the body's content) and its result and error text ("" for none).
struct ReadAnswer {
  Ref<IResponseMessage> answer;
  // Holds a failure code until get_Result writes it, so a read that gave no answer can look
  // neither like success nor like a fault's E_FAIL.
  HRESULT result = E_UNEXPECTED;
  std::u16string error;
};
ReadAnswer Read(std::u16string_view body) {
  ReadAnswer read;
  const std::u16string text = std::u16string(kEnvelope) + std::u16string(body) + std::u16string(kEnd);
  EXPECT_EQ(ReadResponseMessage(Bstr(text).Get(), read.answer.Put()), S_OK);
  if (!read.answer) return read;
  EXPECT_EQ(read.answer->get_Result(&read.result), S_OK);
  Ref<IErrorInfo> error;
  EXPECT_EQ(read.answer->get_ErrorInfo(error.Put()), S_OK);
  if (error) {
    BstrHolder description;
    error->GetDescription(description.Put());
    read.error = Text(description.Get());
  }
  return read;
}

TEST(CatalogMessagesTest, RequestTextsAreEscapedAndReadBack) {
  // Contains the five characters with predefined XML entities, the "]]>" that may not stand raw in
  // text, two letters outside ASCII and a character that takes a surrogate pair in UTF-16.
  const std::u16string tricky = u"A&B <x> \"q\" 'a' ]]> \u00FC\u65E5 \U0001F600";
  auto message = NewMessage(u"GetServiceDescriptionsEx", u"urn:x?a=\"1\"&b=<2>");
  Ref<IXMLSerializeData> parameters;
  ASSERT_EQ(message->get_Parameters(parameters.Put()), S_OK);
  ASSERT_EQ(parameters->WriteString(Bstr(u"FolderName").Get(), Bstr(tricky).Get()), S_OK);
  BstrHolder text;
  ASSERT_EQ(message->get_MessageText(text.Put()), S_OK);
  const std::u16string envelope = Text(text.Get());
  // Left raw, <x> would have become an element of the message instead of part of the value.
  EXPECT_EQ(envelope.find(u"<x>"), std::u16string::npos);
  // The namespace stands in an attribute value, where the double quotes must be escaped too or the
  // first would end it.
  EXPECT_NE(envelope.find(u"xmlns:m=\"urn:x?a=&quot;1&quot;&amp;b=&lt;2&gt;\""),
            std::u16string::npos);
  EXPECT_NE(envelope.find(u"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\""),
            std::u16string::npos);
  // Read as a message, the request gives back its method element's children.
  Ref<IResponseMessage> read;
  ASSERT_EQ(ReadResponseMessage(text.Get(), read.Put()), S_OK);
  EXPECT_EQ(ElementText(read.Get(), u"FolderName"), tricky);
}

TEST(CatalogMessagesTest, MethodNamesMustBeXmlNames) {
  for (const char16_t* method : {u"", u"1st", u"a b", u"x<y"}) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(method));
    BstrHolder text;
    // The name is checked only when the text is built: NewMessage expects S_OK from put_MethodName
    // for these names as well.
    EXPECT_EQ(NewMessage(method, u"urn:x")->get_MessageText(text.Put()), E_INVALIDARG);
    EXPECT_EQ(text.Get(), nullptr);
  }
}

struct AnswerCase {
  const char* label;
  std::u16string text;
  HRESULT hr;
};

TEST(CatalogMessagesTest, AnswersThatAreNotSoapMessagesAreRefused) {
  // All 300 levels are closed properly, so the depth alone is the reason to refuse this text.
  std::u16string deep = std::u16string(kEnvelope) + u"<R>";
  for (int i = 0; i < 300; ++i) deep += u"<a>";
  for (int i = 0; i < 300; ++i) deep += u"</a>";
  deep += u"</R>" + std::u16string(kEnd);
  // Well-formed XML that is no SOAP 1.1 envelope with content in its body gives the same code as
  // broken XML. Only size gives E_INVALIDARG: at two bytes a character, the x's alone fill
  // kMaxMessageBytes, and the tags around them carry the text past it.
  const AnswerCase cases[] = {
      {"not xml", u"<html><body>Welcome<br></body></html>", E_XML_SYNTAX_ERROR},
      {"empty", u"", E_XML_SYNTAX_ERROR},
      {"xml but no envelope", u"<html><body/></html>", E_XML_SYNTAX_ERROR},
      {"soap 1.2 envelope",
       u"<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><R/></e:Body>"
       u"</e:Envelope>",
       E_XML_SYNTAX_ERROR},
      {"no body", u"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"/>",
       E_XML_SYNTAX_ERROR},
      {"empty body", std::u16string(kEnvelope) + std::u16string(kEnd), E_XML_SYNTAX_ERROR},
      {"document type", u"<!DOCTYPE x [<!ENTITY e \"boom\">]>" + std::u16string(kEnvelope) +
                            u"<R>&e;</R>" + std::u16string(kEnd),
       E_XML_SYNTAX_ERROR},
      {"deeply nested", deep, E_XML_SYNTAX_ERROR},
      {"bytes the declared encoding cannot convert",
       u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>" + std::u16string(kEnvelope) +
           u"<R>\u00ff\u0081 \u00ff</R>" + std::u16string(kEnd),
       E_XML_SYNTAX_ERROR},
      {"oversized", std::u16string(kEnvelope) + u"<R>" +
                        std::u16string(ltv::platform::kMaxMessageBytes / 2, u'x') + u"</R>" +
                        std::u16string(kEnd),
       E_INVALIDARG},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<IResponseMessage> answer;
    // Whatever the parser makes of an answer, nothing of it reaches stderr.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ReadResponseMessage(Bstr(c.text).Get(), answer.Put()), c.hr);
    // Ends the capture in each round, since gtest allows only one capture of stderr at a time.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(answer);
  }
}

TEST(CatalogMessagesTest, FaultsCarryTheirTextAsTheError) {
  const ReadAnswer read = Read(
      u"<s:Fault><faultcode>s:Server</faultcode><faultstring>No &lt;folder&gt;</faultstring>"
      u"</s:Fault>");
  // Reading a fault succeeds, as Read expects S_OK from ReadResponseMessage. The failure shows in
  // get_Result and in the error object, where the escaped text arrives decoded.
  EXPECT_EQ(read.result, E_FAIL);
  EXPECT_EQ(read.error, u"No <folder>");
  // The parts of a fault are not offered as parameters of the answer.
  EXPECT_EQ(ElementText(read.answer.Get(), u"faultstring"), u"<missing>");
}

TEST(CatalogMessagesTest, SchemaTypesOfValuesDoNotHideTheirTexts) {
  // The xsd prefix is declared nowhere. To the XML parser it is just part of an attribute's value,
  // so the message still parses.
  const ReadAnswer read = Read(
      u"<m:R xmlns:m=\"urn:x\"><V xsi:type=\"xsd:string\">10.3</V>"
      u"<B xsi:type=\"xsd:boolean\">true</B></m:R>");
  EXPECT_EQ(read.result, S_OK);
  EXPECT_EQ(read.error, u"");
  const Ref<IResponseMessage>& answer = read.answer;
  EXPECT_EQ(ElementText(answer.Get(), u"V"), u"10.3");
  Ref<IXMLSerializeData> data;
  ASSERT_EQ(answer->GetParameters(nullptr, data.Put()), S_OK);
  VARIANT_BOOL flag = VARIANT_FALSE;
  // Parameters are numbered from 0 in document order, so 1 is B.
  ASSERT_EQ(data->GetBoolean(1, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  // Objects are created only through the table given: none here.
  Ref<IUnknown> object;
  EXPECT_EQ(data->GetObject(0, nullptr, Bstr(u"ArrayOfString").Get(), object.Put()),
            REGDB_E_CLASSNOTREG);
}

TEST(CatalogMessagesTest, StringListsReadTheArrayOfStringForm) {
  const Ref<IResponseMessage> answer =
      Read(u"<R><Folders xsi:type=\"tns:ArrayOfString\" xmlns:tns=\"urn:x\">"
           u"<String>Hydro</String><String>A &amp; B</String></Folders></R>")
          .answer;
  ASSERT_TRUE(answer);
  // The entry and the GetObject call below name the type without a prefix, while the answer writes
  // tns:ArrayOfString.
  const ltv::platform::XmlTypeEntry entries[] = {{u"ArrayOfString", &CLSID_StringList}};
  Ref<IXmlTypeResolver> types;
  ASSERT_EQ(ltv::platform::CreateXmlTypeTable(entries, 1, types.Put()), S_OK);
  Ref<IXMLSerializeData> data;
  // The type table goes in with GetParameters, and GetObject on the returned data then uses it to
  // find the class to create.
  ASSERT_EQ(answer->GetParameters(types.Get(), data.Put()), S_OK);
  Ref<IUnknown> object;
  ASSERT_EQ(data->GetObject(0, nullptr, Bstr(u"ArrayOfString").Get(), object.Put()), S_OK);
  Ref<IStringList> list;
  ASSERT_EQ(object->QueryInterface(IID_IStringList, list.PutVoid()), S_OK);
  LONG count = 0;
  ASSERT_EQ(list->Count(&count), S_OK);
  ASSERT_EQ(count, 2);
  BstrHolder second;
  // Elements count from 0, so 1 is the second string, with its &amp; read back as "&".
  ASSERT_EQ(list->Element(1, second.Put()), S_OK);
  EXPECT_EQ(Text(second.Get()), u"A & B");
}

// The request component sends a catalog message as UTF-8 and reads the answer's bytes as they
// came: the same text and the same answer as through the UTF-16 forms.
TEST(CatalogMessagesTest, Utf8FormsGiveWhatTheUtf16FormsGive) {
  const std::u16string lone = u"half " + std::u16string(1, 0xD800) + u" pair";
  const struct {
    const char16_t* method;
    const char16_t* space;
    std::u16string value;  // empty: no parameter
  } kMessages[] = {
      {u"GetMessageVersion", u"urn:x", u""},
      {u"GetFolders", u"", u"plain"},
      {u"Find", u"urn:x?a=\"1\"&b=<2>", u"A&B <x> \u00FC\u65E5 \U0001F600\r\n\t"},
      {u"Find", u"urn:y", lone},
  };
  for (const auto& m : kMessages) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(m.method));
    auto message = NewMessage(m.method, m.space);
    if (!m.value.empty()) {
      Ref<IXMLSerializeData> parameters;
      ASSERT_EQ(message->get_Parameters(parameters.Put()), S_OK);
      ASSERT_EQ(parameters->WriteString(Bstr(u"Name").Get(), Bstr(m.value).Get()), S_OK);
    }
    BstrHolder wide;
    ASSERT_EQ(message->get_MessageText(wide.Put()), S_OK);
    std::string narrow;
    ASSERT_EQ(ltv::platform::CatalogMessageUtf8(message.Get(), narrow), S_OK);
    // The wide text, converted, is the measure for the bytes, so the two builders have to agree on
    // escaping, line ends and the lone surrogate.
    EXPECT_EQ(narrow, ltv::platform::Utf16ToUtf8(Text(wide.Get())));
  }
  std::string refused;
  // The byte form refuses a bad method name with the same code as get_MessageText.
  EXPECT_EQ(ltv::platform::CatalogMessageUtf8(NewMessage(u"a b", u"").Get(), refused),
            E_INVALIDARG);

  const std::string head = ltv::platform::Utf16ToUtf8(kEnvelope) + "<m:R xmlns:m=\"urn:x\"><V>";
  const std::string tail = "</V></m:R>" + ltv::platform::Utf16ToUtf8(kEnd);
  // Two valid texts come first, then bytes that UTF-8 does not allow: a stray byte, a three-byte
  // sequence cut after two, an encoded surrogate and an overlong form. The rest are a declared
  // ISO-8859-1, an unclosed tag, a fault with a bad byte, an empty answer and one that is not XML.
  const std::string kAnswers[] = {
      head + "plain" + tail,
      head + "caf\xC3\xA9 \xF0\x9F\x98\x80" + tail,
      head + "bad \xFF byte" + tail,
      head + "cut \xE6\x97" + tail,
      head + "surrogate \xED\xA0\x80" + tail,
      head + "overlong \xC0\xAF" + tail,
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + "\xE9" + tail,
      head + "<unclosed>" + tail,
      ltv::platform::Utf16ToUtf8(kEnvelope) +
          "<s:Fault><faultstring>bad \xFE</faultstring></s:Fault>" +
          ltv::platform::Utf16ToUtf8(kEnd),
      "",
      "not xml \x80",
  };
  for (const std::string& bytes : kAnswers) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    Ref<IResponseMessage> fromWide;
    // The wide side converts the bytes as UTF-8 whatever encoding they declare. The byte form must
    // therefore come to the same result for the ISO-8859-1 answer and for broken bytes.
    const HRESULT wideHr =
        ReadResponseMessage(Bstr(ltv::platform::Utf8ToUtf16(bytes)).Get(), fromWide.Put());
    Ref<IResponseMessage> fromBytes;
    ASSERT_EQ(ltv::platform::ReadResponseMessageUtf8(bytes, fromBytes.Put()), wideHr);
    // The negations compare only whether there is an answer, not the two pointers, which belong to
    // separate objects.
    ASSERT_EQ(!fromBytes, !fromWide);
    if (!fromWide) continue;
    HRESULT wideResult = S_OK, bytesResult = S_OK;
    ASSERT_EQ(fromWide->get_Result(&wideResult), S_OK);
    ASSERT_EQ(fromBytes->get_Result(&bytesResult), S_OK);
    EXPECT_EQ(bytesResult, wideResult);
    // A successful answer has a value V to compare. The fault with the bad byte goes the other
    // way, where the error descriptions must match, including whatever the bad byte became.
    if (SUCCEEDED(wideResult)) {
      EXPECT_EQ(ElementText(fromBytes.Get(), u"V"), ElementText(fromWide.Get(), u"V"));
    } else {
      Ref<IErrorInfo> wideError, bytesError;
      ASSERT_EQ(fromWide->get_ErrorInfo(wideError.Put()), S_OK);
      ASSERT_EQ(fromBytes->get_ErrorInfo(bytesError.Put()), S_OK);
      BstrHolder wideText, bytesText;
      wideError->GetDescription(wideText.Put());
      bytesError->GetDescription(bytesText.Put());
      EXPECT_EQ(Text(bytesText.Get()), Text(wideText.Get()));
    }
  }
  // At one byte a character this is little more than half of kMaxMessageBytes, yet it is refused
  // like the wide text of the same length, which fits a limit counted in UTF-16.
  const std::string oversized =
      head + std::string(ltv::platform::kMaxMessageBytes / 2, 'x') + tail;
  Ref<IResponseMessage> none;
  EXPECT_EQ(ltv::platform::ReadResponseMessageUtf8(oversized, none.Put()), E_INVALIDARG);
}

}  // namespace
