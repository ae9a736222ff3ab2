// LTVServerConnectionName: kind, mode and server type, the persistence rule, the stream form at
// each document version, the XML form and the connection string.
#include <gtest/gtest.h>

#include <string>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/frame/IXMLVersionSupport.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

// Checks the object that describes a connection: what it derives from its properties, what it lets
// out when saved and what it accepts when loaded. The helpers create a name, give it properties
// and send it through a memory stream or the XML serializer, and the tests then look at the name
// that was read back. PropertiesOf hands out the name's own set, so several tests write to it
// directly to change a name after its properties were put. Loading starts at the stream's current
// position, so a stream must be rewound after writing. The last test hands a name to a connection
// and asks for it back.
ComPtr<ILTVServerConnectionName3> NewName() {
  ComPtr<ILTVServerConnectionName3> name =
      CreateByClsid<ILTVServerConnectionName3>(CLSID_LTVServerConnectionName);
  EXPECT_TRUE(name);
  return name;
}

// The set made here is a temporary that goes away after the call; the name works on a copy of it.
ComPtr<ILTVServerConnectionName3> NameWith(std::initializer_list<Property> properties) {
  ComPtr<ILTVServerConnectionName3> name = NewName();
  EXPECT_EQ(name->put_ConnectionProperties(MakeProperties(properties).Get()), S_OK);
  return name;
}

// Returns the name's own set, so writing to the result changes the name. The pointer is null with
// S_OK after a connection string was refused.
ComPtr<IPropertySet> PropertiesOf(ILTVServerConnectionName* name) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(name->get_ConnectionProperties(set.Put()), S_OK);
  return set;
}

// Returns a marker text on failure, so the comparison in the calling test fails and shows the
// reason in its output.
std::u16string Decrypted(const Variant& value) {
  platform::Encrypt encrypt;
  Bstr clear;
  if (FAILED(encrypt.DecryptString(value, clear.Put()))) return u"<not decryptable>";
  return std::u16string(clear.View());
}

// Saves `name` into a stream of `documentVersion`; the stream is rewound.
ComPtr<IStream> Saved(IUnknown* name, LONG documentVersion, HRESULT expected = S_OK) {
  ComPtr<IStream> stream;
  EXPECT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  // The document version belongs to the stream and must be set before Save, which chooses its
  // format by it.
  EXPECT_EQ(platform::BqStreamSetDocumentVersion(stream.Get(), documentVersion), S_OK);
  EXPECT_EQ(TryAs<IPersistStream>(name)->Save(stream.Get(), TRUE), expected);
  // Save leaves the position at the end; without this, Load would find nothing to read.
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  return stream;
}

// Returns the name even if Load did not give the expected result. The stream has to stand at the
// start of the saved form.
ComPtr<ILTVServerConnectionName3> Loaded(IStream* stream, HRESULT expected = S_OK) {
  ComPtr<ILTVServerConnectionName3> name = NewName();
  EXPECT_EQ(name.TryAs<IPersistStream>()->Load(stream), expected);
  return name;
}

// The display name is held apart from the property set, which is why it can be missing from a form
// that carries all the properties.
std::u16string DisplayName(IUnknown* name) {
  Bstr text;
  EXPECT_EQ(TryAs<IName>(name)->GetNameString(text.Put()), S_OK);
  return std::u16string(text.View());
}

TEST(LTVServerConnectionName, NewNameHasItsInitialState) {
  ComPtr<ILTVServerConnectionName3> name = NewName();
  // The outputs start with values other than the expected ones, so a getter that wrote nothing
  // would be noticed.
  LONG kind = 0;
  LONG mode = -1;
  LONG type = -1;
  EXPECT_EQ(name->get_ConnectionKind(&kind), S_OK);
  EXPECT_EQ(name->get_ConnectionMode(&mode), S_OK);
  EXPECT_EQ(name->get_ServerType(&type), S_OK);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(type, 0);
  VARIANT_BOOL portal = VARIANT_TRUE;
  EXPECT_EQ(name.TryAs<ILTVServerConnectionNameImpl>()->get_IsPortal(&portal), S_OK);
  EXPECT_EQ(portal, VARIANT_FALSE);
  Bstr progId;
  EXPECT_EQ(name->get_FactoryProgID(progId.Put()), S_OK);
  EXPECT_EQ(progId.View(), u"quorOrbClient.LTVServerConnectionFactory");
  VARIANT_BOOL supported = VARIANT_TRUE;
  auto versions = name.TryAs<IDocumentVersionSupport>();
  // Versions 0 and 1 lie on either side of the limit. The stream test below shows the same border:
  // document version 0 gets a stream version of its own.
  EXPECT_EQ(versions->IsSupportedAtVersion(0, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  EXPECT_EQ(versions->IsSupportedAtVersion(1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_TRUE);
  Bstr ns;
  EXPECT_EQ(name.TryAs<IXMLVersionSupport>()->MinNamespaceSupported(ns.Put()), S_OK);
  EXPECT_EQ(ns.View(), u"urn:ltvclient:document:10.0");
}

struct KindCase {
  const char* what;
  // An initializer_list only refers to its array. That array lives as long as the table
  // initialised in place, so a copy of a case must not outlive the table.
  std::initializer_list<Property> properties;
  LONG kind;
  LONG mode;
  LONG type;
};

TEST(LTVServerConnectionName, DerivesKindModeAndServerType) {
  // The rows show an order of precedence. Any CONNECTIONMODE gives kind 3, even one that is not a
  // number, whose mode is then read as 0. Without a mode, a URL that is text gives kind 2. What
  // remains gives kind 1, such as a machine alone or a URL holding the number 3.
  const KindCase cases[] = {
      {"url only", {{u"URL", Text(u"https://h/a")}}, 2, 0, 0},
      {"machine without url", {{u"MACHINE", Text(u"box")}}, 1, 0, 0},
      {"url that is not text", {{u"URL", Int(3)}}, 1, 0, 0},
      {"consumer mode", {{u"URL", Text(u"https://h/a")}, {u"CONNECTIONMODE", Int(0)}}, 3, 0, 0},
      {"mode that is not a number", {{u"CONNECTIONMODE", Text(u"admin")}}, 3, 0, 0},
      {"admin of a portal",
       {{u"URL", Text(u"https://h/a")}, {u"CONNECTIONMODE", Int(1)}, {u"SERVERTYPE", Int(3)}},
       3, 1, 3},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ILTVServerConnectionName3> name = NameWith(c.properties);
    LONG kind = 0;
    LONG mode = 0;
    LONG type = 0;
    EXPECT_EQ(name->get_ConnectionKind(&kind), S_OK);
    EXPECT_EQ(name->get_ConnectionMode(&mode), S_OK);
    EXPECT_EQ(name->get_ServerType(&type), S_OK);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(type, c.type);
  }
  // With a mode and no server type the type stays what it was.
  ComPtr<ILTVServerConnectionName3> name = NewName();
  // A new name has type 0, so a different type is put first; otherwise a reset by the next call
  // could not be seen.
  ASSERT_EQ(name->put_ServerType(2), S_OK);
  ASSERT_EQ(name->put_ConnectionProperties(MakeProperties({{u"CONNECTIONMODE", Int(2)}}).Get()),
            S_OK);
  LONG type = 0;
  EXPECT_EQ(name->get_ServerType(&type), S_OK);
  EXPECT_EQ(type, 2);
}

// A new name works on an empty set of its own, the same one on every question.
TEST(LTVServerConnectionName, NewNameHasItsOwnEmptySet) {
  ComPtr<ILTVServerConnectionName3> name = NewName();
  ComPtr<IPropertySet> set = PropertiesOf(name.Get());
  ASSERT_TRUE(set);
  LONG count = -1;
  EXPECT_EQ(set->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);
  LONG kind = 0;
  EXPECT_EQ(name->get_ConnectionKind(&kind), S_OK);
  EXPECT_EQ(kind, 2);
  // The set was fetched before this call and is read after it, so put_ServerType has to write
  // SERVERTYPE into the existing set and may not replace the set.
  ASSERT_EQ(name->put_ServerType(3), S_OK);
  EXPECT_EQ(PropertiesOf(name.Get()).Get(), set.Get());
  Variant type;
  ASSERT_EQ(set->GetProperty(Bstr(u"SERVERTYPE").Get(), type.Put()), S_OK);
  EXPECT_EQ(type.lVal, 3);
}

TEST(LTVServerConnectionName, KeepsACopyButHandsOutItsOwnSet) {
  ComPtr<IPropertySet> given = MakeProperties({{u"URL", Text(u"https://h/a")}});
  ComPtr<ILTVServerConnectionName3> name = NewName();
  ASSERT_EQ(name->put_ConnectionProperties(given.Get()), S_OK);
  // Changes the caller's set after it was handed over; the name must not notice.
  SetProperty(given.Get(), u"USER", Text(u"later"));
  EXPECT_FALSE(HasProperty(PropertiesOf(name.Get()).Get(), u"USER"));
  // Writes through one fetched pointer and reads through another, which works only if both lead to
  // the name's own set.
  SetProperty(PropertiesOf(name.Get()).Get(), u"USER", Text(u"own"));
  EXPECT_TRUE(HasProperty(PropertiesOf(name.Get()).Get(), u"USER"));
  EXPECT_EQ(name->put_ConnectionProperties(nullptr), E_POINTER);
}

struct PersistCase {
  const char* what;
  std::initializer_list<Property> properties;
  // Stands for USER, DOMAIN and PASSWORD together; they are kept or dropped as a group.
  bool keepsCredentials;
  // Stands for TOKENSERVICEURL and SINGLESIGNONCREDACQATTEMPTED.
  bool keepsTokenUrl;
};

TEST(LTVServerConnectionName, PersistsCredentialsOnlyWhereAsked) {
  // Credentials are saved only for a URL connection whose HIDEUSERPROPERTY is present and false; a
  // missing flag counts as hidden. For a machine without a URL, false is not enough to keep them,
  // but there the token service values stay.
  const PersistCase cases[] = {
      {"internet without hide flag", {{u"URL", Text(u"https://h/a")}}, false, false},
      {"internet, hide false", {{u"URL", Text(u"https://h/a")}, {u"HIDEUSERPROPERTY", Bool(false)}},
       true, false},
      {"internet, hide true", {{u"URL", Text(u"https://h/a")}, {u"HIDEUSERPROPERTY", Bool(true)}},
       false, false},
      {"local network, hide false", {{u"MACHINE", Text(u"box")}, {u"HIDEUSERPROPERTY", Bool(false)}},
       false, true},
  };
  for (const PersistCase& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ILTVServerConnectionName3> name = NameWith(c.properties);
    // All rows get the same five values straight into the name's own set, so only the properties
    // of the row decide what is saved.
    ComPtr<IPropertySet> own = PropertiesOf(name.Get());
    SetProperty(own.Get(), u"USER", Text(u"ann"));
    SetProperty(own.Get(), u"PASSWORD", Text(u"s3cret"));
    SetProperty(own.Get(), u"DOMAIN", Text(u"corp"));
    SetProperty(own.Get(), u"TOKENSERVICEURL", Text(u"https://h/tokens"));
    SetProperty(own.Get(), u"SINGLESIGNONCREDACQATTEMPTED", Bool(true));
    // The stream and the loaded name are temporaries that end with this statement; the set lives
    // on through the reference held in read.
    ComPtr<IPropertySet> read = PropertiesOf(Loaded(Saved(name.Get(), 5).Get()).Get());
    EXPECT_EQ(HasProperty(read.Get(), u"USER"), c.keepsCredentials);
    EXPECT_EQ(HasProperty(read.Get(), u"DOMAIN"), c.keepsCredentials);
    Variant password;
    EXPECT_EQ(HasProperty(read.Get(), u"PASSWORD", &password), c.keepsCredentials);
    if (c.keepsCredentials) {
      // The password went in as a string and comes back as a byte array, so it was encrypted on
      // its way to the stream and Load does not decrypt it.
      EXPECT_EQ(password.vt, VT_ARRAY | VT_UI1);
      EXPECT_EQ(Decrypted(password), u"s3cret");
    }
    EXPECT_EQ(HasProperty(read.Get(), u"TOKENSERVICEURL"), c.keepsTokenUrl);
    EXPECT_EQ(HasProperty(read.Get(), u"SINGLESIGNONCREDACQATTEMPTED"), c.keepsTokenUrl);
    // The name's own set keeps what it had.
    Variant ownPassword;
    EXPECT_TRUE(HasProperty(own.Get(), u"PASSWORD", &ownPassword));
    // Still a string, so Save encrypted a copy and not the name's own value.
    EXPECT_EQ(ownPassword.vt, VT_BSTR);
  }
}

TEST(LTVServerConnectionName, CertificatePinNeitherLeavesNorEnters) {
  ComPtr<ILTVServerConnectionName3> name =
      NameWith({{u"URL", Text(u"https://h/a")}, {u"SSLVERIFYPEER", Bool(false)},
                {u"SSLPINNEDCERTIFICATE", Text(u"https://h:443 ab12")}});
  // This check alone cannot tell whether Save or Load dropped the pin, which is why the second
  // half writes a stream by hand.
  EXPECT_FALSE(HasProperty(PropertiesOf(Loaded(Saved(name.Get(), 5).Get()).Get()).Get(),
                           u"SSLPINNEDCERTIFICATE"));
  // A stream written by someone else with a pin in its set loads without it.
  ComPtr<IStream> stream;
  ASSERT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  // Stream version 1 is this number followed directly by the property set, without a display name.
  ASSERT_EQ(platform::StreamWriteInt16(stream.Get(), 1), S_OK);
  // Saves the set itself and not the name, so the filter in the name's Save has no part in what is
  // written.
  ASSERT_EQ(platform::SaveObject(PropertiesOf(name.Get()).Get(), stream.Get(), TRUE), S_OK);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  ComPtr<IPropertySet> read = PropertiesOf(Loaded(stream.Get()).Get());
  // Shows that the set was really read; an empty set would pass the next check as well.
  EXPECT_TRUE(HasProperty(read.Get(), u"URL"));
  EXPECT_FALSE(HasProperty(read.Get(), u"SSLPINNEDCERTIFICATE"));
}

// Saving changes the name here. The first Save keeps USER although no hide flag allows it, writes
// HIDEUSERPROPERTY as true and removes IGNOREHIDE from the name's own set. The second Save of the
// same name therefore drops USER, so the two saves cannot change places.
TEST(LTVServerConnectionName, IgnoreHideActsOnOneSaveOnly) {
  ComPtr<ILTVServerConnectionName3> name =
      NameWith({{u"URL", Text(u"https://h/a")}, {u"USER", Text(u"ann")},
                {u"IGNOREHIDE", Bool(true)}});
  ComPtr<IPropertySet> first = PropertiesOf(Loaded(Saved(name.Get(), 5).Get()).Get());
  Variant hide;
  EXPECT_TRUE(HasProperty(first.Get(), u"USER"));
  ASSERT_TRUE(HasProperty(first.Get(), u"HIDEUSERPROPERTY", &hide));
  EXPECT_EQ(hide.boolVal, VARIANT_TRUE);
  EXPECT_FALSE(HasProperty(PropertiesOf(name.Get()).Get(), u"IGNOREHIDE"));
  ComPtr<IPropertySet> second = PropertiesOf(Loaded(Saved(name.Get(), 5).Get()).Get());
  EXPECT_FALSE(HasProperty(second.Get(), u"USER"));
}

struct VersionCase {
  LONG documentVersion;
  // The 16-bit number at the very start of the stream.
  SHORT streamVersion;
  bool carriesDisplayName;
};

TEST(LTVServerConnectionName, StreamVersionByDocumentVersionAndRoundTrips) {
  // Document version 0 gives stream version -1, versions 1 to 4 give 1, and from 5 on it is 2, the
  // first that carries the display name. The rows for 4 and 5 hold that border.
  const VersionCase cases[] = {{0, -1, false}, {1, 1, false}, {4, 1, false},
                               {5, 2, true},   {8, 2, true}};
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.documentVersion);
    // A URL with HIDEUSERPROPERTY false is what lets USER and PASSWORD into the stream; without
    // the flag the password check at the end would fail.
    ComPtr<ILTVServerConnectionName3> name =
        NameWith({{u"URL", Text(u"https://h/a")}, {u"CONNECTIONMODE", Int(1)},
                  {u"SERVERTYPE", Int(1)}, {u"HIDEUSERPROPERTY", Bool(false)},
                  {u"USER", Text(u"ann")}, {u"PASSWORD", Text(u"s3cret")}});
    ASSERT_EQ(name.TryAs<IName>()->SetNameString(Bstr(u"My site").Get()), S_OK);
    ComPtr<IStream> stream = Saved(name.Get(), c.documentVersion);
    SHORT version = 0;
    ASSERT_EQ(platform::StreamReadInt16(stream.Get(), &version), S_OK);
    EXPECT_EQ(version, c.streamVersion);
    // Reading the version moved the position past it, and Load has to read that number again.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ComPtr<ILTVServerConnectionName3> read = NewName();
    // Gives the reading name a display name of its own. Stream version 1 has none, so "before"
    // must survive the load and not turn into an empty text.
    ASSERT_EQ(read.TryAs<IName>()->SetNameString(Bstr(u"before").Get()), S_OK);
    ASSERT_EQ(read.TryAs<IPersistStream>()->Load(stream.Get()), S_OK);
    EXPECT_EQ(DisplayName(read.Get()), c.carriesDisplayName ? u"My site" : u"before");
    LONG kind = 0;
    LONG type = 0;
    EXPECT_EQ(read->get_ConnectionKind(&kind), S_OK);
    EXPECT_EQ(read->get_ServerType(&type), S_OK);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(type, 1);
    // Every version keeps the password, encrypted.
    Variant password;
    ASSERT_TRUE(HasProperty(PropertiesOf(read.Get()).Get(), u"PASSWORD", &password));
    EXPECT_EQ(password.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(Decrypted(password), u"s3cret");
  }
}

TEST(LTVServerConnectionName, RefusesANewerStreamAndKeepsItsState) {
  ComPtr<IStream> stream;
  ASSERT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  // One above the highest stream version, 2, and nothing follows it, so Load has to refuse on the
  // number alone.
  ASSERT_EQ(platform::StreamWriteInt16(stream.Get(), 3), S_OK);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  ComPtr<ILTVServerConnectionName3> name = NameWith({{u"URL", Text(u"https://h/a")}});
  EXPECT_EQ(name.TryAs<IPersistStream>()->Load(stream.Get()), E_FAIL);
  // The refusal comes before any state is replaced, unlike the cut stream below, which costs the
  // name its properties.
  EXPECT_TRUE(HasProperty(PropertiesOf(name.Get()).Get(), u"URL"));
  // A stream whose set is cut short fails and leaves no properties.
  ComPtr<IStream> saved = Saved(name.Get(), 5);
  ULONGLONG size = 0;
  // Counts from the current position; Saved has rewound the stream, so this is its full size.
  ASSERT_EQ(platform::StreamBytesLeft(saved.Get(), &size), S_OK);
  ComPtr<IStream> cut;
  ASSERT_EQ(platform::CreateMemoryStream(cut.Put()), S_OK);
  ULARGE_INTEGER half{size / 2};
  // Keeps the first half: of 400 bytes the first 200 are copied. The version number is intact, and
  // the load fails only later, inside the set.
  ASSERT_EQ(saved->CopyTo(cut.Get(), half, nullptr, nullptr), S_OK);
  cut->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  EXPECT_TRUE(FAILED(name.TryAs<IPersistStream>()->Load(cut.Get())));
  LONG kind = 0;
  // With no set left the kind cannot be derived, so the getter fails and does not fall back to the
  // 2 of a new name.
  EXPECT_EQ(name->get_ConnectionKind(&kind), E_FAIL);
}

// The writer must be connected to the stream before Serialize runs, and the text can be taken only
// afterwards.
std::u16string WriteXml(IUnknown* object) {
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlWriter> writer;
  ComPtr<IXmlSerializer> serializer;
  EXPECT_EQ(BqCreateInstance(CLSID_XmlStream, stream.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlWriter, writer.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlSerializer, serializer.Put()), S_OK);
  EXPECT_EQ(writer->SetOutput(stream.Get()), S_OK);
  EXPECT_EQ(serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, object), S_OK);
  Bstr text;
  EXPECT_EQ(stream->SaveToText(text.Put()), S_OK);
  return std::u16string(text.View());
}

ComPtr<ILTVServerConnectionName3> ReadXml(const std::u16string& xml) {
  // Tells the reader which class to create for a type name in the XML. Both entries are needed
  // because the name contains a PropertySet, and the count passed below must follow the table.
  const platform::XmlTypeEntry types[] = {
      {u"LTVServerConnectionName", &CLSID_LTVServerConnectionName},
      {u"PropertySet", &CLSID_PropertySet}};
  ComPtr<IXmlTypeResolver> resolver;
  EXPECT_EQ(platform::CreateXmlTypeTable(types, 2, resolver.Put()), S_OK);
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlReader> reader;
  ComPtr<IXmlSerializer> serializer;
  EXPECT_EQ(BqCreateInstance(CLSID_XmlStream, stream.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlReader, reader.Put()), S_OK);
  EXPECT_EQ(BqCreateInstance(CLSID_XmlSerializer, serializer.Put()), S_OK);
  EXPECT_EQ(stream->LoadFromText(Bstr(xml).Get()), S_OK);
  EXPECT_EQ(reader->SetInput(stream.Get()), S_OK);
  ComPtr<IUnknown> object;
  EXPECT_EQ(serializer->Deserialize(reader.Get(), resolver.Get(), nullptr, object.Put()), S_OK);
  // Null if nothing was read, so callers must test the result before using it.
  return object ? object.TryAs<ILTVServerConnectionName3>() : nullptr;
}

TEST(LTVServerConnectionName, XmlFormCarriesThePropertiesButNotTheDisplayName) {
  ComPtr<ILTVServerConnectionName3> name =
      NameWith({{u"URL", Text(u"https://h/a")}, {u"CONNECTIONMODE", Int(2)},
                {u"HIDEUSERPROPERTY", Bool(false)}, {u"USER", Text(u"ann")},
                {u"PASSWORD", Text(u"s3cret")}, {u"SSLPINNEDCERTIFICATE", Text(u"https://h ab")}});
  ASSERT_EQ(name.TryAs<IName>()->SetNameString(Bstr(u"My site").Get()), S_OK);
  const std::u16string xml = WriteXml(name.Get());
  EXPECT_EQ(xml.find(u"SSLPINNEDCERTIFICATE"), std::u16string::npos);
  // The other searches expect to find nothing and would also pass on an empty text; this one shows
  // that the properties were written.
  EXPECT_NE(xml.find(u"ConnectionProperties"), std::u16string::npos);
  EXPECT_EQ(xml.find(u"s3cret"), std::u16string::npos);
  EXPECT_EQ(xml.find(u"My site"), std::u16string::npos);
  ComPtr<ILTVServerConnectionName3> read = ReadXml(xml);
  ASSERT_TRUE(read);
  // The reading object is new and the XML has no display name to give it, so it stays empty.
  EXPECT_EQ(DisplayName(read.Get()), u"");
  LONG kind = 0;
  LONG mode = 0;
  EXPECT_EQ(read->get_ConnectionKind(&kind), S_OK);
  EXPECT_EQ(read->get_ConnectionMode(&mode), S_OK);
  EXPECT_EQ(kind, 3);
  EXPECT_EQ(mode, 2);
  Variant password;
  ASSERT_TRUE(HasProperty(PropertiesOf(read.Get()).Get(), u"PASSWORD", &password));
  EXPECT_EQ(Decrypted(password), u"s3cret");
}

TEST(LTVServerConnectionName, ConnectionStringInAndOut) {
  ComPtr<ILTVServerConnectionName3> name =
      NameWith({{u"URL", Text(u"https://h/a")}, {u"CONNECTIONMODE", Int(1)}});
  Bstr text;
  ASSERT_EQ(name->get_ConnectionString(text.Put()), S_OK);
  // The mode 1 is written as the name of its constant, URL appears under the key SERVERURL, and
  // the mode comes first although it was given second.
  EXPECT_EQ(text.View(), u"CONNECTIONMODE=quorLTVConnectionModeAdmin;SERVERURL=https://h/a");
  ComPtr<ILTVServerConnectionName3> other = NewName();
  ASSERT_EQ(other->put_ConnectionString(Bstr(u"MACHINE=box").Get()), S_OK);
  LONG kind = 0;
  EXPECT_EQ(other->get_ConnectionKind(&kind), S_OK);
  EXPECT_EQ(kind, 1);
  // A refused string does not leave the earlier state in place: MACHINE=box is gone afterwards.
  // The kind getter then fails, while get_ConnectionProperties still returns S_OK with a null set,
  // so a caller has to test the pointer too.
  EXPECT_EQ(other->put_ConnectionString(Bstr(u"ENCRYPTED_PASSWORD=garbage").Get()), E_FAIL);
  EXPECT_EQ(other->get_ConnectionKind(&kind), E_FAIL);
  ComPtr<IPropertySet> none;
  EXPECT_EQ(other->get_ConnectionProperties(none.Put()), S_OK);
  EXPECT_FALSE(none);
}

TEST(LTVServerConnectionName, FlagsAndPortalAnswer) {
  ComPtr<ILTVServerConnectionName3> name = NameWith({{u"URL", Text(u"https://h/a")}});
  auto impl = name.TryAs<ILTVServerConnectionNameImpl>();
  VARIANT_BOOL value = VARIANT_TRUE;
  EXPECT_EQ(impl->get_SaveUsernamePassword(&value), S_OK);
  EXPECT_EQ(value, VARIANT_FALSE);
  EXPECT_EQ(impl->put_SaveUsernamePassword(VARIANT_TRUE), S_OK);
  EXPECT_EQ(impl->get_SaveUsernamePassword(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
  // A text is not converted to a boolean: the getter fails until the put below replaces the value
  // with a real one.
  SetProperty(PropertiesOf(name.Get()).Get(), u"ALLOWINSECURETOKENURL", Text(u"yes"));
  EXPECT_EQ(impl->get_AllowInsecureTokenUrl(&value), E_FAIL);
  EXPECT_EQ(impl->put_AllowInsecureTokenUrl(VARIANT_TRUE), S_OK);
  EXPECT_EQ(impl->get_AllowInsecureTokenUrl(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
  // Only VARIANT_TRUE, which is -1, switches the answer on; the plain 1 given here reads back as
  // false.
  EXPECT_EQ(impl->put_IsPortal(1), S_OK);
  EXPECT_EQ(impl->get_IsPortal(&value), S_OK);
  EXPECT_EQ(value, VARIANT_FALSE);
  EXPECT_EQ(impl->put_IsPortal(VARIANT_TRUE), S_OK);
  EXPECT_EQ(impl->get_IsPortal(&value), S_OK);
  EXPECT_EQ(value, VARIANT_TRUE);
}

TEST(LTVServerConnectionName, ConnectionKeepsOnlyAConnectionNameAsItsNameObject) {
  ComPtr<ILTVServerConnection> connection;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<IName> held;
  EXPECT_EQ(connection->get_NameObject(held.Put()), S_OK);
  EXPECT_FALSE(held);
  ComPtr<ILTVServerConnectionName3> name = NewName();
  EXPECT_EQ(connection->putref_NameObject(name.Get()), S_OK);
  EXPECT_EQ(connection->get_NameObject(held.Put()), S_OK);
  // Both sides are IName pointers, since pointers to different interfaces of one object need not
  // be equal.
  EXPECT_EQ(held.Get(), name.TryAs<IName>().Get());
  ComPtr<IPropertySet> notAName = MakeProperties({});
  // An object that is not a connection name is accepted with S_OK but not kept, and it also pushes
  // out the name held before.
  EXPECT_EQ(connection->putref_NameObject(notAName.Get()), S_OK);
  EXPECT_EQ(connection->get_NameObject(held.Put()), S_OK);
  EXPECT_FALSE(held);
  // Puts the name back first, so that the null in the next call has something to remove.
  EXPECT_EQ(connection->putref_NameObject(name.Get()), S_OK);
  EXPECT_EQ(connection->putref_NameObject(nullptr), S_OK);
  EXPECT_EQ(connection->get_NameObject(held.Put()), S_OK);
  EXPECT_FALSE(held);
  EXPECT_EQ(connection->get_NameObject(nullptr), E_POINTER);
}

}  // namespace
}  // namespace ltv::test
