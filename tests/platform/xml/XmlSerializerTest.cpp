// Tests of the XML serializer: round trips of values and objects, closed type table, safety.
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerialize.h"
#include "platform/xml/IXMLSerializeData.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "platform/xml/XmlNamespaceUtil.h"

namespace {

using ltv::platform::persist::BstrHolder;
using ltv::platform::persist::Ref;
using ltv::platform::persist::VariantHolder;

// SetUp registers the Sample factory under this id and maps the type name "Sample" to it. Both are
// needed before a document can be turned back into a Sample.
constexpr CLSID kClsidSample = {
    0x0F50264B, 0xB461, 0x4B03, {0xB8, 0xC4, 0xA7, 0x34, 0xF0, 0xC3, 0x9D, 0x67}};

// The length is passed along because one text case below holds a zero character, where a
// terminated copy would stop early.
BstrHolder Bstr(std::u16string_view text) {
  return BstrHolder(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// Takes the length from the BSTR itself, so text behind an embedded zero is compared too.
std::u16string Text(BSTR text) { return text ? std::u16string(text, SysStringLen(text)) : u""; }

// A model-like class: values, an optional child object and the environment flag it saw.
class Sample final : public ltv::platform::ComponentObject<Sample, IXMLSerialize> {
 public:
  std::u16string text;
  VARIANT_BOOL flag = VARIANT_FALSE;
  LONG integer = 0;
  double real = 0;
  // A counted reference. A Sample that is its own child keeps itself alive until this is reset.
  Ref<IUnknown> child;
  // VT_EMPTY means that there is no value, and Serialize then writes no Value element.
  VariantHolder variant;
  // Set while writing, from the environment flag. Deserialize leaves it alone.
  VARIANT_BOOL splitSeen = VARIANT_FALSE;
  // Filled in both directions, so a test can compare what the object saw on writing with what it
  // saw on reading.
  std::u16string documentNamespace;

  // Records the type name and namespace, then writes the members by name. The result of
  // WriteObject is returned, so a failure deep in a chain of children travels up through each
  // parent.
  HRESULT Serialize(IXMLSerializeData* data) override {
    // Must equal the name in the fixture's type table, or the written document could not be read
    // back.
    data->SetTypeName(Bstr(u"Sample").Get());
    data->SetTypeNamespace(Bstr(ltv::platform::c_xml_ns_quor).Get());
    data->GetEnvironmentFlag(Bstr(u"SplitManifest").Get(), &splitSeen);
    documentNamespace = ltv::platform::XmlNamespaceUtil::GetDocumentNamespace(data);
    BstrHolder value = Bstr(text);
    data->WriteString(Bstr(u"Text").Get(), value.Get());
    data->WriteBoolean(Bstr(u"Flag").Get(), flag);
    data->WriteInteger(Bstr(u"Integer").Get(), integer);
    data->WriteDouble(Bstr(u"Real").Get(), real);
    if (variant.Get().vt != VT_EMPTY) data->WriteVariant(Bstr(u"Value").Get(), variant.Get());
    // Without a child no Child element is written, and on reading the member stays null.
    if (child) return data->WriteObject(Bstr(u"Child").Get(), child.Get());
    return S_OK;
  }
  // Looks up each member by name and then reads it by the index found. A member that is absent
  // keeps its default, while one that is present but cannot be converted ends the call with that
  // failure.
  HRESULT Deserialize(IXMLSerializeData* data) override {
    documentNamespace = ltv::platform::XmlNamespaceUtil::GetDocumentNamespace(data);
    LONG index = -1;
    HRESULT hr = S_OK;
    // The test is for S_OK itself and not for success in general, so a code such as S_FALSE also
    // counts as absent.
    if (data->Find(Bstr(u"Text").Get(), &index) == S_OK) {
      BstrHolder value;
      if (FAILED(hr = data->GetString(index, value.Put()))) return hr;
      text = Text(value.Get());
    }
    // The getter runs after a successful Find, because && stops at the first false operand. Its
    // failure stays in hr for the return below.
    if (data->Find(Bstr(u"Flag").Get(), &index) == S_OK &&
        FAILED(hr = data->GetBoolean(index, &flag))) {
      return hr;
    }
    if (data->Find(Bstr(u"Integer").Get(), &index) == S_OK &&
        FAILED(hr = data->GetInteger(index, &integer))) {
      return hr;
    }
    if (data->Find(Bstr(u"Real").Get(), &index) == S_OK &&
        FAILED(hr = data->GetDouble(index, &real))) {
      return hr;
    }
    if (data->Find(Bstr(u"Value").Get(), &index) == S_OK &&
        FAILED(hr = data->GetVariant(index, variant.Put()))) {
      return hr;
    }
    if (data->Find(Bstr(u"Child").Get(), &index) == S_OK) {
      // Returned directly, so a child whose type is unknown makes the parent fail as well.
      return data->GetObject(index, Bstr(ltv::platform::c_xml_ns_quor).Get(), nullptr, child.Put());
    }
    return S_OK;
  }

 private:
  // The destructor is private, which keeps outside code from deleting a Sample directly or placing
  // one on the stack. The base class needs this friendship to reach it.
  friend class ltv::platform::ComponentObject<Sample, IXMLSerialize>;
  ~Sample() override = default;
};

// Gives a borrowed pointer for direct access to the fields, or null if the object is null or has
// no IXMLSerialize. The cast is unchecked: it holds because the objects passed here that have this
// interface are Samples. Another class with the same interface would be misread.
Sample* AsSample(IUnknown* object) {
  IXMLSerialize* serializable = nullptr;
  if (!object ||
      FAILED(object->QueryInterface(IID_IXMLSerialize, reinterpret_cast<void**>(&serializable)))) {
    return nullptr;
  }
  // Drops the reference that QueryInterface added. The result stays valid as long as the caller's
  // own Ref holds the object.
  serializable->Release();
  return static_cast<Sample*>(serializable);
}

// Objects are held as IUnknown, the form the serializer takes, and AsSample opens them up for
// setting and checking fields.
Ref<IUnknown> NewSample() {
  Ref<IUnknown> sample;
  ltv::platform::CreateComponent<Sample>(IID_IUnknown, sample.PutVoid());
  return sample;
}

template <class I>
Ref<I> Create(const CLSID& clsid) {
  Ref<I> object;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IidOf<I>(), object.PutVoid()), S_OK);
  return object;
}

// Each test gets a fresh fixture, so the class is registered before and revoked after every single
// test. Write and Read are the two halves of a round trip and share nothing but the text that
// passes between them.
class XmlSerializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoRegisterClassObject(kClsidSample, ltv::platform::ComponentFactory<Sample>::Get(),
                                    CLSCTX_INPROC_SERVER, 0, &m_cookie),
              S_OK);
    // The table has this one entry, so any other type name in a document must fail to resolve.
    const ltv::platform::XmlTypeEntry entries[] = {{u"Sample", &kClsidSample}};
    ASSERT_EQ(ltv::platform::CreateXmlTypeTable(entries, 1, m_types.Put()), S_OK);
  }
  void TearDown() override { CoRevokeClassObject(m_cookie); }

  // Writes `object` as a document and gives its text.
  std::u16string Write(IUnknown* object, IUnknown* environment = nullptr) {
    // The order matters: the writer gets its stream before the serializer runs, and the text is
    // taken from the stream once the root object is written.
    auto stream = Create<IXmlStream>(CLSID_XmlStream);
    auto writer = Create<IXmlWriter>(CLSID_XmlWriter);
    auto serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
    auto properties = Create<IPropertySet>(CLSID_PropertySet);
    VARIANT space;
    VariantInit(&space);
    space.vt = VT_BSTR;
    space.bstrVal =
        SysAllocString(ltv::platform::XmlNamespaceUtil::MapVersionToNamespace(5).c_str());
    // Puts the namespace of version 5 into the property set. Sample picks it up as
    // documentNamespace, and the nesting test checks that it arrives there.
    properties->SetProperty(Bstr(ltv::platform::c_xml_doc_ns_property).Get(), space);
    VariantClear(&space);
    EXPECT_EQ(writer->SetOutput(stream.Get()), S_OK);
    // EXPECT is used because this function returns a value. After a failure the caller still gets
    // whatever text the stream gives.
    EXPECT_EQ(serializer->Serialize(writer.Get(), properties.Get(), environment, nullptr, nullptr,
                                    object),
              S_OK);
    BstrHolder text;
    EXPECT_EQ(stream->SaveToText(text.Put()), S_OK);
    return Text(text.Get());
  }

  // Reads a document with the test's type table.
  HRESULT Read(std::u16string_view xml, IUnknown** outObject, bool withTypes = true) {
    auto stream = Create<IXmlStream>(CLSID_XmlStream);
    auto reader = Create<IXmlReader>(CLSID_XmlReader);
    auto serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
    // The first failing step decides the result, so text that is not well formed is turned away
    // before the serializer is asked for an object.
    if (const HRESULT hr = stream->LoadFromText(Bstr(xml).Get()); FAILED(hr)) return hr;
    if (const HRESULT hr = reader->SetInput(stream.Get()); FAILED(hr)) return hr;
    // Without types the resolver is null, which must not open the way to other classes.
    return serializer->Deserialize(reader.Get(), withTypes ? m_types.Get() : nullptr, nullptr,
                                   outObject);
  }

  Ref<IXmlTypeResolver> m_types;
  // Comes from the registration and is the handle that TearDown needs to undo it.
  DWORD m_cookie = 0;
};

// The label names the case in failure output, since several of the texts hold characters that do
// not print.
struct TextCase {
  const char* label;
  std::u16string text;
};

TEST_F(XmlSerializerTest, TextsComeBackIdentical) {
  // Each text breaks if written naively. Raw carriage returns are normalised on reading, so
  // "one\r\ntwo\rthree\n" would return as "one\ntwo\nthree\n". The literal characters "&#13;" must
  // not turn into a carriage return. U+0007, zero and a lone surrogate have no legal form in XML
  // 1.0, not even as a character reference, so they need an encoding of the serializer's own. The
  // zero is appended separately because a string built from a literal pointer stops at the first
  // zero.
  const TextCase cases[] = {
      {"empty", u""},
      {"carriage returns and line feeds", u"one\r\ntwo\rthree\n"},
      {"tabs and spaces", u"\t lead and trail \t"},
      {"markup characters", u"a<b>&amp;\"c\"'d' ]]> &#13;"},
      {"unicode", u"Gr\u00FC\u00DFe \u65E5\u672C \U0001F600"},
      {"only white space", u" \r\n\t "},
      {"controls xml cannot carry", std::u16string(u"bell\u0007 nul") + char16_t{0} + u"!"},
      {"unpaired surrogate", std::u16string(u"x") + char16_t{0xD800} + u"y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<IUnknown> object = NewSample();
    AsSample(object.Get())->text = c.text;
    const std::u16string xml = Write(object.Get());
    Ref<IUnknown> back;
    ASSERT_EQ(Read(xml, back.Put()), S_OK);
    // Stops here if no Sample came back, because the next line dereferences it.
    ASSERT_NE(AsSample(back.Get()), nullptr);
    EXPECT_EQ(AsSample(back.Get())->text, c.text);
  }
}

TEST_F(XmlSerializerTest, FlagsIntegersAndDoublesComeBackExactly) {
  struct Values {
    VARIANT_BOOL flag;
    LONG integer;
    double real;
  };
  // VARIANT_TRUE is -1 and VARIANT_FALSE is 0, so 1, 0x7FFF and -2 are flags that a plain true or
  // false would lose: they must return as the same number. The doubles include negative zero, the
  // smallest positive value and infinity, and 0.1, which comes back exactly only if enough digits
  // are written.
  const Values cases[] = {
      {VARIANT_TRUE, 0, 0.1},
      {VARIANT_FALSE, -1, -0.0},
      {1, std::numeric_limits<LONG>::max(), 1e300},
      {static_cast<VARIANT_BOOL>(0x7FFF), std::numeric_limits<LONG>::min(), 5e-324},
      {static_cast<VARIANT_BOOL>(-2), 1000, 1000.0},
      {VARIANT_TRUE, 42, std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.integer);
    Ref<IUnknown> object = NewSample();
    Sample* sample = AsSample(object.Get());
    sample->flag = c.flag;
    sample->integer = c.integer;
    sample->real = c.real;
    Ref<IUnknown> back;
    ASSERT_EQ(Read(Write(object.Get()), back.Put()), S_OK);
    Sample* read = AsSample(back.Get());
    EXPECT_EQ(read->flag, c.flag);
    EXPECT_EQ(read->integer, c.integer);
    // -0.0 == 0.0 is true, so the comparison of the values alone would miss a lost sign.
    EXPECT_EQ(std::signbit(read->real), std::signbit(c.real));
    EXPECT_EQ(read->real, c.real);
  }
}

TEST_F(XmlSerializerTest, DoublesDoNotFollowTheNumericLocale) {
  const char* commaLocale = nullptr;
  // Takes the first locale that the system has. If none is installed, setlocale changes nothing
  // and the test runs with the current locale.
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
    if (std::setlocale(LC_NUMERIC, name)) {
      commaLocale = name;
      break;
    }
  }
  Ref<IUnknown> object = NewSample();
  AsSample(object.Get())->real = 1234.5;
  const std::u16string xml = Write(object.Get());
  // With a decimal comma the text would be "1234,5". The angle brackets make sure that the number
  // is the whole content of the element.
  EXPECT_NE(xml.find(u">1234.5<"), std::u16string::npos)
      << "locale " << (commaLocale ? commaLocale : "C");
  Ref<IUnknown> back;
  EXPECT_EQ(Read(xml, back.Put()), S_OK);
  // The locale belongs to the whole process. It is restored before the ASSERT, which could leave
  // the function and pass the comma on to later tests.
  std::setlocale(LC_NUMERIC, "C");
  ASSERT_NE(AsSample(back.Get()), nullptr);
  EXPECT_EQ(AsSample(back.Get())->real, 1234.5);
}

TEST_F(XmlSerializerTest, VariantsKeepTheirType) {
  std::vector<VARIANT> cases(12);
  for (auto& v : cases) VariantInit(&v);
  cases[0].vt = VT_NULL;
  cases[1].vt = VT_I2, cases[1].iVal = -32768;
  cases[2].vt = VT_I4, cases[2].lVal = 7;
  // The smallest 64-bit integer here and the largest unsigned one in the next case do not fit in a
  // LONG, so they need a wider path than WriteInteger.
  cases[3].vt = VT_I8, cases[3].llVal = std::numeric_limits<LONGLONG>::min();
  cases[4].vt = VT_UI8, cases[4].ullVal = std::numeric_limits<ULONGLONG>::max();
  cases[5].vt = VT_R8, cases[5].dblVal = 0.1;
  cases[6].vt = VT_R4, cases[6].fltVal = 0.1f;
  cases[7].vt = VT_BOOL, cases[7].boolVal = VARIANT_TRUE;
  cases[8].vt = VT_DATE, cases[8].date = 45000.25;
  cases[9].vt = VT_BSTR, cases[9].bstrVal = SysAllocString(u"line\r\nbreak");
  cases[10].vt = VT_ARRAY | VT_UI1;
  cases[10].parray = SafeArrayCreateVector(VT_UI1, 0, 3);
  for (LONG i = 0; i < 3; ++i) {
    // Fills the array with 250, 251 and 252, values above the ASCII range.
    BYTE b = static_cast<BYTE>(250 + i);
    SafeArrayPutElement(cases[10].parray, &i, &b);
  }
  cases[11].vt = VT_CY, cases[11].cyVal.int64 = -123456789;
  for (auto& v : cases) {
    SCOPED_TRACE(v.vt);
    Ref<IUnknown> object = NewSample();
    // VariantCopy duplicates the string or array, so v remains an independent original to compare
    // with.
    ASSERT_EQ(VariantCopy(&AsSample(object.Get())->variant.Get(), &v), S_OK);
    Ref<IUnknown> back;
    ASSERT_EQ(Read(Write(object.Get()), back.Put()), S_OK);
    const VARIANT& read = AsSample(back.Get())->variant.Get();
    // For VT_NULL the type is all there is to compare. For the others it decides which field may
    // be read next.
    ASSERT_EQ(read.vt, v.vt);
    // Strings and arrays are held by pointer, and the pointers differ after a round trip, so their
    // contents are compared.
    if (v.vt == VT_BSTR) {
      EXPECT_EQ(Text(read.bstrVal), Text(v.bstrVal));
    } else if (v.vt == (VT_ARRAY | VT_UI1)) {
      ASSERT_EQ(read.parray->rgsabound[0].cElements, 3u);
      EXPECT_EQ(std::memcmp(read.parray->pvData, v.parray->pvData, 3), 0);
    } else if (v.vt == VT_R4) {
      EXPECT_EQ(read.fltVal, v.fltVal);
    } else {
      EXPECT_EQ(read.llVal & 0xFFFFFFFFFFFFLL, v.llVal & 0xFFFFFFFFFFFFLL);
    }
    VariantClear(&v);
  }
}

TEST_F(XmlSerializerTest, NestedObjectsAndEnvironmentReachTheObjects) {
  Ref<IUnknown> outer = NewSample();
  Ref<IUnknown> inner = NewSample();
  AsSample(inner.Get())->text = u"inner";
  // Both references point to the same object, so the checks through inner see what happened while
  // outer was written.
  AsSample(outer.Get())->child = inner;
  auto environment = Create<IXMLSerializerEnvironment>(CLSID_ManifestSerializerContext);
  ASSERT_EQ(environment->SetEnvironmentFlag(Bstr(u"SplitManifest").Get(), VARIANT_TRUE), S_OK);
  const std::u16string xml = Write(outer.Get(), environment.Get());
  // Both levels must see the flag, which shows that the environment is passed on through
  // WriteObject and does not stop at the root.
  EXPECT_EQ(AsSample(outer.Get())->splitSeen, VARIANT_TRUE);
  EXPECT_EQ(AsSample(inner.Get())->splitSeen, VARIANT_TRUE);
  EXPECT_EQ(AsSample(inner.Get())->documentNamespace,
            ltv::platform::XmlNamespaceUtil::MapVersionToNamespace(5));

  Ref<IUnknown> back;
  ASSERT_EQ(Read(xml, back.Put()), S_OK);
  Sample* read = AsSample(back.Get());
  ASSERT_NE(AsSample(read->child.Get()), nullptr);
  EXPECT_EQ(AsSample(read->child.Get())->text, u"inner");
  // Read passes no property set, so this namespace has to come from the document.
  EXPECT_EQ(read->documentNamespace, ltv::platform::XmlNamespaceUtil::MapVersionToNamespace(5));

  // The name differs in case from the one that Sample asks for. The new value still arrives, so
  // flag names are matched without regard to case.
  ASSERT_EQ(environment->SetEnvironmentFlag(Bstr(u"splitmanifest").Get(), VARIANT_FALSE), S_OK);
  // Run for its effect on splitSeen, which was true before. The text is not needed.
  Write(outer.Get(), environment.Get());
  EXPECT_EQ(AsSample(inner.Get())->splitSeen, VARIANT_FALSE);
}

TEST_F(XmlSerializerTest, GetIntegerRefusesTextThatIsNoInteger) {
  struct Case {
    std::u16string text;
    bool accepted;
    LONG value;
  };
  // White space around the number and a leading plus are accepted, but the rest must be ASCII
  // digits in the range of a LONG. 2147483648 is one above the maximum and -2147483649 one below
  // the minimum. U+FF11 is a digit in Unicode, yet it is refused. In refused rows the value is not
  // looked at.
  const Case cases[] = {
      {u"17", true, 17},         {u"-2147483648", true, std::numeric_limits<LONG>::min()},
      {u" 42\n", true, 42},      {u"+7", true, 7},
      {u"", false, 0},           {u"abc", false, 0},
      {u"12abc", false, 0},      {u"1.5", false, 0},
      {u"1e3", false, 0},        {u"0x10", false, 0},
      {u"2147483648", false, 0}, {u"-2147483649", false, 0},
      {u"+-1", false, 0},        {u"4 2", false, 0},
      {u"\uFF11", false, 0},
  };
  for (const auto& c : cases) {
    // A label for failure output. Narrowing cuts U+FF11 down to 0x11, which does not affect the
    // document built below.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    const std::u16string xml =
        u"<Sample type=\"Sample\"><Integer>" + c.text + u"</Integer></Sample>";
    Ref<IUnknown> back;
    const HRESULT hr = Read(xml, back.Put());
    if (c.accepted) {
      ASSERT_EQ(hr, S_OK);
      EXPECT_EQ(AsSample(back.Get())->integer, c.value);
    } else {
      // The failure of GetInteger passes through Sample::Deserialize, and the half-filled object
      // is not handed out.
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(back.Get(), nullptr);
    }
  }
}

TEST_F(XmlSerializerTest, UnknownTypeNamesCreateNothing) {
  // An unlisted root type comes first. The other two have a valid root and fail at the child,
  // named once by a class id in braces and once by the name of a class that does exist.
  const std::u16string documents[] = {
      u"<Other type=\"Other\"/>",
      // The recorded type of a child is no way around the table either.
      u"<Sample type=\"Sample\"><Child type=\"{588E5A11-D09B-11D1-AA7C-00C04FA33A15}\"/></Sample>",
      u"<Sample type=\"Sample\"><Child type=\"PropertySet\"/></Sample>",
  };
  for (const auto& xml : documents) {
    Ref<IUnknown> back;
    // The code is the same at the root and at a child, and a child that fails leaves the caller
    // without the outer object too.
    EXPECT_EQ(Read(xml, back.Put()), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(back.Get(), nullptr);
  }
  Ref<IUnknown> back;
  // The Sample class is registered at this point, yet without a table its name leads nowhere.
  EXPECT_EQ(Read(u"<Sample type=\"Sample\"/>", back.Put(), /*withTypes=*/false),
            REGDB_E_CLASSNOTREG);
}

TEST_F(XmlSerializerTest, ObjectWithoutXmlFormIsRefused) {
  auto serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  auto writer = Create<IXmlWriter>(CLSID_XmlWriter);
  auto stream = Create<IXmlStream>(CLSID_XmlStream);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  // The stream doubles as the object to write: a real component that does not offer IXMLSerialize.
  // A null object gets a different code.
  EXPECT_EQ(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, stream.Get()),
            E_NOINTERFACE);
  EXPECT_EQ(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, nullptr),
            E_POINTER);
}

// Deep object cycles end with a failure instead of exhausting the stack.
TEST_F(XmlSerializerTest, ObjectCycleFailsCleanly) {
  Ref<IUnknown> a = NewSample();
  // Writing the child calls Serialize on the same object again, so without a depth limit the
  // recursion would not end.
  AsSample(a.Get())->child = a;
  auto serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  auto writer = Create<IXmlWriter>(CLSID_XmlWriter);
  auto stream = Create<IXmlStream>(CLSID_XmlStream);
  ASSERT_EQ(writer->SetOutput(stream.Get()), S_OK);
  EXPECT_TRUE(
      FAILED(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, a.Get())));
  AsSample(a.Get())->child.Reset();  // break the cycle so that the object is freed
}

std::u16string Repeat(std::u16string_view piece, int count) {
  std::u16string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

TEST_F(XmlSerializerTest, HostileDocumentsAreRefusedQuickly) {
  // Each entity holds ten of the one before: lol1 is 10 copies of "lol" and lol9 is 10^9, about
  // three billion characters if expanded.
  const std::u16string laughs =
      u"<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
      u"<!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">"
      u"<!ENTITY lol2 \"&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;&lol1;\">"
      u"<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">"
      u"<!ENTITY lol4 \"&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;&lol3;\">"
      u"<!ENTITY lol5 \"&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;&lol4;\">"
      u"<!ENTITY lol6 \"&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;&lol5;\">"
      u"<!ENTITY lol7 \"&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;&lol6;\">"
      u"<!ENTITY lol8 \"&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;&lol7;\">"
      u"<!ENTITY lol9 \"&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;&lol8;\">]>"
      u"<Sample type=\"Sample\"><Text>&lol9;</Text></Sample>";
  // Deep enough to exhaust the stack of a parser that recurses once per level without a limit.
  const std::u16string deep =
      u"<Sample type=\"Sample\">" + Repeat(u"<a>", 100000) + Repeat(u"</a>", 100000) + u"</Sample>";
  // 200 levels below the root would be harmless to parse, so this refusal shows that a fixed depth
  // limit applies.
  const std::u16string justTooDeep =
      u"<Sample type=\"Sample\">" + Repeat(u"<a>", 200) + Repeat(u"</a>", 200) + u"</Sample>";
  // Any document type declaration is refused, even a harmless one.
  const std::u16string doctype = u"<!DOCTYPE Sample><Sample type=\"Sample\"/>";
  for (const std::u16string* xml : {&laughs, &deep, &justTooDeep, &doctype}) {
    const auto start = std::chrono::steady_clock::now();
    Ref<IUnknown> back;
    EXPECT_EQ(Read(*xml, back.Put()), E_INVALIDARG);
    EXPECT_EQ(back.Get(), nullptr);
    // The time covers loading and parsing as well. A parser that expanded the entities first and
    // refused afterwards would give the right code but could fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  }
}

TEST_F(XmlSerializerTest, ExternalEntityIsNeverExpanded) {
  const std::string secretPath = ::testing::TempDir() + "xml_secret.txt";
  // The file exists and is readable, so the refusal below cannot come from a missing file.
  std::FILE* file = std::fopen(secretPath.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("SECRET", file);
  std::fclose(file);
  const std::u16string path(secretPath.begin(), secretPath.end());
  const std::u16string xml =
      u"<?xml version=\"1.0\"?><!DOCTYPE Sample [<!ENTITY x SYSTEM \"file://" + path +
      u"\">]><Sample type=\"Sample\"><Text>&x;</Text></Sample>";
  Ref<IUnknown> back;
  // The document has to fail as a whole. Success with an empty Text would not be enough.
  EXPECT_EQ(Read(xml, back.Put()), E_INVALIDARG);
  EXPECT_EQ(back.Get(), nullptr);
  // An undeclared entity is an error too, never a lookup.
  EXPECT_EQ(Read(u"<Sample type=\"Sample\"><Text>&x;</Text></Sample>", back.Put()), E_INVALIDARG);
  std::remove(secretPath.c_str());
}

TEST(XmlNamespaceUtilTest, EachVersionHasItsOwnNamespace) {
  using ltv::platform::XmlNamespaceUtil;
  for (LONG version = 1; version <= XmlNamespaceUtil::kNewestVersion; ++version) {
    SCOPED_TRACE(version);
    const auto space = XmlNamespaceUtil::MapVersionToNamespace(version);
    // The way back from the text must give the same number. This also rules out that two versions
    // in the range share a namespace, since one text can map back to just one version.
    EXPECT_EQ(XmlNamespaceUtil::MapStringToServerVersion(space.c_str()), version);
    if (version > 1) {
      EXPECT_NE(space, XmlNamespaceUtil::MapVersionToNamespace(version - 1));
    }
  }
  // E_FAIL is negative, so it cannot be mistaken for a version number.
  EXPECT_EQ(XmlNamespaceUtil::MapStringToServerVersion(u"no version"), E_FAIL);
  // The BSTR constant must carry a proper length, since Text reads it through SysStringLen.
  EXPECT_EQ(Text(ltv::platform::c_bstr_xml_ns_quor), ltv::platform::c_xml_ns_quor);
  // The number in the constant's name is not the version number: version 5 maps to the namespace
  // ending in 10 here.
  EXPECT_EQ(XmlNamespaceUtil::MapVersionToNamespace(5), ltv::platform::c_xml_ns_quor_10);
}

}  // namespace
