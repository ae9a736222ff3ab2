// LTVServerObjectName: URL composition from the connection's URL, path segments kept in place,
// the connection-string form both ways, the stream form at each document version and the XML
// form; LTVServerObjectExtension and its list.
#include <gtest/gtest.h>

#include <string>

#include "CatalogTestSupport.h"
#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectExtension.h"
#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "LTVClient/connection/ILTVServerObjectExtension.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/connection/ILTVServerObjectNameImpl.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IName.h"
#include "connection/LTVServerObjectExtension.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/Persist.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlTypeResolver.h"

namespace ltv::test {
namespace {

// Drives the name object through its public setters and getters, with small helpers that build it
// step by step: a bare name, a name with a connection attached, then a fully filled one that the
// stream and XML tests share. Name, type and parent type are fed in separately, and the result of
// each setter tells how far composing has got: S_FALSE while a part is still awaited, S_OK once
// nothing is. The saved forms are checked by loading them into a fresh object and reading it back.
// Extension objects and their list are tested at the end, with a helper of their own.
ComPtr<ILTVServerObjectName3> NewObjectName() {
  ComPtr<ILTVServerObjectName3> name =
      CreateByClsid<ILTVServerObjectName3>(CLSID_LTVServerObjectName);
  EXPECT_TRUE(name);
  return name;
}

// A connection name whose "URL" is `url` (kind 2), or of kind 3 with `admin`.
ComPtr<ILTVServerConnectionName2> ConnectionNameFor(const char16_t* url, bool admin = false) {
  ComPtr<ILTVServerConnectionName2> name =
      CreateByClsid<ILTVServerConnectionName2>(CLSID_LTVServerConnectionName);
  EXPECT_TRUE(name);
  ComPtr<IPropertySet> set = MakeProperties({});
  // A null `url` leaves the property out altogether instead of setting it empty; the composition
  // test relies on this for its local-network connection.
  if (url) SetProperty(set.Get(), u"URL", Text(url));
  if (admin) SetProperty(set.Get(), u"CONNECTIONMODE", Int(1));
  EXPECT_EQ(name->put_ConnectionProperties(set.Get()), S_OK);
  return name;
}

// Attaches the connection name before any name or type is set, so the setters a test calls
// afterwards already have a connection URL to compose from.
ComPtr<ILTVServerObjectName3> NameOn(const char16_t* url, bool admin = false) {
  ComPtr<ILTVServerObjectName3> name = NewObjectName();
  EXPECT_EQ(name->put_ServerConnectionName(ConnectionNameFor(url, admin).Get()), S_OK);
  return name;
}

// Expects S_OK even where no URL was composed: a missing URL is reported as empty text, not as a
// failure, so tests compare the result with u"".
std::u16string UrlOf(ILTVServerObjectName* name) {
  Bstr url;
  EXPECT_EQ(name->get_URL(url.Put()), S_OK);
  return std::u16string(url.View());
}

// The kind of the name's connection name; -1 when it has none.
LONG ConnectionKindOf(ILTVServerObjectName* name) {
  ComPtr<ILTVServerConnectionName> connection;
  EXPECT_EQ(name->get_ServerConnectionName(connection.Put()), S_OK);
  LONG kind = -1;
  if (connection) {
    EXPECT_EQ(connection->get_ConnectionKind(&kind), S_OK);
  }
  return kind;
}

// One row of the composition table. `lastResult` belongs to whichever setter runs last:
// put_ParentType where the row has a parent type, put_Type otherwise. `url` is the text expected
// afterwards, empty where nothing was composed.
struct ComposeCase {
  const char16_t* connectionUrl;
  const char16_t* name;
  const char16_t* type;
  const char16_t* parentType;
  HRESULT lastResult;
  const char16_t* url;
};

TEST(LTVServerObjectName, ComposesItsUrlFromTheConnectionUrl) {
  const ComposeCase cases[] = {
      {u"http://h/instance/admin", u"Cities", u"MapServer", nullptr, S_OK,
       u"http://h/instance/services/Cities/MapServer"},
      {u"http://h/instance/admin", u"Cities", u"KmlServer", u"MapServer", S_OK,
       u"http://h/instance/services/Cities/MapServer/KmlServer"},
      {u"http://h/instance/rest/services", u"Roads", u"mapserver", nullptr, S_OK,
       u"http://h/instance/services/Roads/mapserver"},
      {u"http://h/instance/rest", u"Roads", u"MapServer", nullptr, S_OK,
       u"http://h/instance/services/Roads/MapServer"},
      {u"http://h/instance/rest/Services", u"Roads", u"MapServer", nullptr, S_OK,
       u"http://h/instance/rest/services/Roads/MapServer"},
      {u"http://h/instance/services", u"Maps/Roads", u"MapServer", nullptr, S_OK,
       u"http://h/instance/services/Maps/Roads/MapServer"},
      // Each name segment is encoded on its own; "/" between folder and name stays.
      {u"http://h/instance/services", u"My Maps/R\u00e9seau?x", u"MapServer", nullptr, S_OK,
       u"http://h/instance/services/My%20Maps/R%C3%A9seau%3Fx/MapServer"},
      {u"http://h/instance/other", u"Roads", u"MapServer", nullptr, E_UNEXPECTED, u""},
      {u"http://h/admin", u"Roads", u"MapServer", nullptr, E_FAIL, u""},
      // A name or type that would move the path is refused and composes nothing.
      {u"http://h/instance/services", u"../admin", u"MapServer", nullptr, E_INVALIDARG, u""},
      {u"http://h/instance/services", u"Maps/.", u"MapServer", nullptr, E_INVALIDARG, u""},
      {u"http://h/instance/services", u"Roads", u"..", u"MapServer", E_INVALIDARG, u""},
      {u"http://h/instance/services", u"Roads", u"Kml/Server", u"MapServer", E_INVALIDARG, u""},
      // An extension type without a parent type waits for it.
      {u"http://h/instance/services", u"Roads", u"KmlServer", nullptr, S_FALSE, u""},
  };
  for (const ComposeCase& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.connectionUrl) + " " + platform::Utf16ToUtf8(c.name) +
                 " " + platform::Utf16ToUtf8(c.type));
    ComPtr<ILTVServerObjectName3> name = NameOn(c.connectionUrl);
    // S_FALSE holds for every row, also for the names refused later such as "../admin": without a
    // type nothing is composed yet, so the name is not judged until the next setter.
    EXPECT_EQ(name->put_Name(Bstr(c.name).Get()), S_FALSE);
    HRESULT last = name->put_Type(Bstr(c.type).Get());
    // Overwrites the result of put_Type, which is not checked for rows with a parent type. For
    // type ".." the refusal expected is therefore the one put_ParentType returns.
    if (c.parentType) last = name->put_ParentType(Bstr(c.parentType).Get());
    EXPECT_EQ(last, c.lastResult);
    EXPECT_EQ(UrlOf(name.Get()), c.url);
  }
}

// An existing URL is not recomposed when a part changes, so code that renames an object has to
// clear the URL first.
TEST(LTVServerObjectName, ComposesOnlyOnceAndOnlyForInternetConnections) {
  // No connection name, and a local-network connection (no "URL"): never a URL, and S_OK.
  ComPtr<ILTVServerObjectName3> alone = NewObjectName();
  EXPECT_EQ(alone->put_Name(Bstr(u"Cities").Get()), S_OK);
  EXPECT_EQ(alone->put_Type(Bstr(u"MapServer").Get()), S_OK);
  EXPECT_EQ(UrlOf(alone.Get()), u"");
  ComPtr<ILTVServerObjectName3> lan = NameOn(nullptr);
  EXPECT_EQ(lan->put_Name(Bstr(u"Cities").Get()), S_OK);
  EXPECT_EQ(lan->put_Type(Bstr(u"MapServer").Get()), S_OK);
  EXPECT_EQ(UrlOf(lan.Get()), u"");
  // Administration connections compose as well; a later name change keeps the URL.
  ComPtr<ILTVServerObjectName3> name = NameOn(u"https://h/a/admin", true);
  // The type comes before the name here: either order works, and S_FALSE now means that the name
  // is the missing part.
  EXPECT_EQ(name->put_Type(Bstr(u"MapServer").Get()), S_FALSE);
  EXPECT_EQ(name->put_Name(Bstr(u"Cities").Get()), S_OK);
  // S_OK although the URL still says Cities: the setter stores the new name without touching the
  // URL composed from the old one.
  EXPECT_EQ(name->put_Name(Bstr(u"Towns").Get()), S_OK);
  EXPECT_EQ(UrlOf(name.Get()), u"https://h/a/services/Cities/MapServer");
  EXPECT_EQ(name->put_URL(nullptr), E_INVALIDARG);
  // Null is refused, but an empty text clears the URL and composes it again at once from the
  // current parts, which is why Towns appears only now.
  EXPECT_EQ(name->put_URL(Bstr(u"").Get()), S_OK);
  EXPECT_EQ(UrlOf(name.Get()), u"https://h/a/services/Towns/MapServer");
}

// Writes a complete name to a connection string, then reads it into a new object that has no
// connection of its own.
TEST(LTVServerObjectName, ConnectionStringBothWays) {
  ComPtr<ILTVServerObjectName3> name = NameOn(u"https://h/a/rest/services");
  Bstr text;
  // With a connection but neither name nor type there is nothing to write, and the call fails
  // instead of giving a partial string.
  EXPECT_EQ(name->get_ConnectString(text.Put()), E_FAIL);
  ASSERT_EQ(name->put_Name(Bstr(u"Maps/Roads").Get()), S_FALSE);
  ASSERT_EQ(name->put_Type(Bstr(u"KmlServer").Get()), S_FALSE);
  ASSERT_EQ(name->put_ParentType(Bstr(u"MapServer").Get()), S_OK);
  ASSERT_EQ(name->get_ConnectString(text.Put()), S_OK);
  const std::u16string written(text.View());
  const std::u16string tail =
      u";SONAME=Maps/Roads;SOTYPE=KmlServer;SOEPARENTTYPE=MapServer;"
      u"SERVICEURL=https://h/a/services/Maps/Roads/MapServer/KmlServer";
  // Guards the subtraction on the next line: for a shorter text the unsigned difference would wrap
  // round and substr would throw.
  ASSERT_GE(written.size(), tail.size());
  // Only the end of the string is compared exactly, so the test does not depend on how the
  // connection's own properties are written in front of it.
  EXPECT_EQ(written.substr(written.size() - tail.size()), tail);
  EXPECT_NE(written.find(u"https://h/a/rest/services"), std::u16string::npos);

  ComPtr<ILTVServerObjectName3> read = NewObjectName();
  ASSERT_EQ(read->put_ConnectString(text.Get()), S_OK);
  Bstr field;
  EXPECT_EQ(read->get_Name(field.Put()), S_OK);
  EXPECT_EQ(field.View(), u"Maps/Roads");
  EXPECT_EQ(read->get_ParentType(field.Put()), S_OK);
  EXPECT_EQ(field.View(), u"MapServer");
  EXPECT_EQ(UrlOf(read.Get()), u"https://h/a/services/Maps/Roads/MapServer/KmlServer");
  // The new object started without a connection name, so kind 2 shows that one was built from the
  // string.
  EXPECT_EQ(ConnectionKindOf(read.Get()), 2);

  // An extension type without a parent: refused, but the texts read stay set.
  ComPtr<ILTVServerObjectName3> bad = NewObjectName();
  // The failure is not rolled back: after E_INVALIDARG the object already holds the new type, so a
  // caller should not take it for unchanged.
  EXPECT_EQ(bad->put_ConnectString(Bstr(u"SONAME=Roads;SOTYPE=KmlServer").Get()), E_INVALIDARG);
  EXPECT_EQ(bad->get_Type(field.Put()), S_OK);
  EXPECT_EQ(field.View(), u"KmlServer");
  EXPECT_EQ(UrlOf(bad.Get()), u"");
  EXPECT_EQ(bad->put_ConnectString(Bstr(u"").Get()), E_INVALIDARG);
}

// `documentVersion` is set on the stream before saving; `streamVersion` is the number expected at
// its start. The flags tell which later fields that version holds.
struct StreamCase {
  LONG documentVersion;
  SHORT streamVersion;
  bool carriesParentAndCapabilities;
  bool carriesDescription;
};

// Saves `object` into a new memory stream. The document version must be on the stream before Save,
// which chooses its form by it. The stream is rewound at the end, so the caller can read from the
// version number on.
ComPtr<IStream> SavedAt(IUnknown* object, LONG documentVersion) {
  ComPtr<IStream> stream;
  EXPECT_EQ(platform::CreateMemoryStream(stream.Put()), S_OK);
  EXPECT_EQ(platform::BqStreamSetDocumentVersion(stream.Get(), documentVersion), S_OK);
  EXPECT_EQ(TryAs<IPersistStream>(object)->Save(stream.Get(), TRUE), S_OK);
  stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  return stream;
}

ComPtr<ILTVServerObjectName3> FilledName() {
  ComPtr<ILTVServerObjectName3> name = NameOn(u"https://h/a/rest");
  EXPECT_EQ(name->put_Name(Bstr(u"Roads").Get()), S_FALSE);
  EXPECT_EQ(name->put_Type(Bstr(u"MapServer").Get()), S_OK);
  EXPECT_EQ(name->put_ParentType(Bstr(u"Parent").Get()), S_OK);
  EXPECT_EQ(name->put_Capabilities(Bstr(u"Map,Query").Get()), S_OK);
  EXPECT_EQ(name->put_Description(Bstr(u"The roads").Get()), S_OK);
  return name;
}

// The stream version follows the document version up to 3 and stays there, so document version 8
// still writes 3. Parent type and capabilities start at version 2, the description at 3.
TEST(LTVServerObjectName, StreamFormFollowsTheDocumentVersion) {
  const StreamCase cases[] = {
      {1, 1, false, false}, {2, 2, true, false}, {3, 3, true, true}, {8, 3, true, true}};
  for (const StreamCase& c : cases) {
    SCOPED_TRACE(c.documentVersion);
    ComPtr<IStream> stream = SavedAt(FilledName().Get(), c.documentVersion);
    SHORT version = 0;
    ASSERT_EQ(platform::StreamReadInt16(stream.Get(), &version), S_OK);
    EXPECT_EQ(version, c.streamVersion);
    // The version was read only to check it. Load reads it again itself, so the stream has to go
    // back to its start.
    stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
    ComPtr<ILTVServerObjectName3> read = NewObjectName();
    // A value set beforehand tells "not in the stream" from "read as empty": a version 1 stream
    // has no capabilities, and loading it must leave "kept" alone.
    ASSERT_EQ(read->put_Capabilities(Bstr(u"kept").Get()), S_OK);
    ASSERT_EQ(read.TryAs<IPersistStream>()->Load(stream.Get()), S_OK);
    // S_OK from IsDirty means changed, so a freshly loaded name counts as unsaved.
    EXPECT_EQ(read.TryAs<IPersistStream>()->IsDirty(), S_OK);
    Bstr text;
    EXPECT_EQ(read->get_Name(text.Put()), S_OK);
    EXPECT_EQ(text.View(), u"Roads");
    EXPECT_EQ(UrlOf(read.Get()), u"https://h/a/services/Roads/MapServer");
    EXPECT_EQ(read->get_Capabilities(text.Put()), S_OK);
    EXPECT_EQ(text.View(), c.carriesParentAndCapabilities ? u"Map,Query" : u"kept");
    EXPECT_EQ(read->get_Description(text.Put()), S_OK);
    // For versions 1 and 2 the description is empty because the new object never had one.
    EXPECT_EQ(text.View(), c.carriesDescription ? u"The roads" : u"");
    ComPtr<ILTVServerConnectionName> connection;
    ASSERT_EQ(read->get_ServerConnectionName(connection.Put()), S_OK);
    EXPECT_TRUE(connection);
  }
  // A stream of version 4 is refused.
  ComPtr<IStream> newer;
  ASSERT_EQ(platform::CreateMemoryStream(newer.Put()), S_OK);
  ASSERT_EQ(platform::StreamWriteInt16(newer.Get(), 4), S_OK);
  newer->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(NewObjectName().TryAs<IPersistStream>()->Load(newer.Get()), E_FAIL);
  // Starts as the opposite of the first expected answer, so the call has to write VARIANT_FALSE
  // itself; version 0 is the one refused and 1 the first supported.
  VARIANT_BOOL supported = VARIANT_TRUE;
  auto versions = NewObjectName().TryAs<IDocumentVersionSupport>();
  EXPECT_EQ(versions->IsSupportedAtVersion(0, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_FALSE);
  EXPECT_EQ(versions->IsSupportedAtVersion(1, &supported), S_OK);
  EXPECT_EQ(supported, VARIANT_TRUE);
}

// Searches the text for element names only, not for their order or nesting; the reading half then
// checks the values.
TEST(LTVServerObjectName, XmlFormRoundTrips) {
  const std::u16string xml = WriteDocument(FilledName().Get(), 8);
  for (const char16_t* element :
       {u"ServerObjectName", u"ServerObjectType", u"ServerObjectURL", u"ServerConnectionName",
        u"ParentObjectType", u"Capabilities", u"Description"}) {
    EXPECT_NE(xml.find(element), std::u16string::npos) << platform::Utf16ToUtf8(element);
  }
  // A document's own types: the name, its connection name and that one's property set.
  const platform::XmlTypeEntry types[] = {
      {u"LTVServerObjectName", &CLSID_LTVServerObjectName},
      {u"LTVServerConnectionName", &CLSID_LTVServerConnectionName},
      {u"PropertySet", &CLSID_PropertySet}};
  ComPtr<IXmlTypeResolver> resolver;
  // The resolver maps the type names found in the document to class ids, so each nested object
  // needs its entry, and the count must match the array.
  ASSERT_EQ(platform::CreateXmlTypeTable(types, 3, resolver.Put()), S_OK);
  ComPtr<IXmlStream> stream;
  ComPtr<IXmlReader> reader;
  ComPtr<IXmlSerializer> serializer;
  ASSERT_EQ(BqCreateInstance(CLSID_XmlStream, stream.Put()), S_OK);
  ASSERT_EQ(BqCreateInstance(CLSID_XmlReader, reader.Put()), S_OK);
  ASSERT_EQ(BqCreateInstance(CLSID_XmlSerializer, serializer.Put()), S_OK);
  // The parts are chained in order: text into the stream, stream into the reader, and the reader
  // into Deserialize, which creates the object itself.
  ASSERT_EQ(stream->LoadFromText(Bstr(xml).Get()), S_OK);
  ASSERT_EQ(reader->SetInput(stream.Get()), S_OK);
  ComPtr<IUnknown> object;
  ASSERT_EQ(serializer->Deserialize(reader.Get(), resolver.Get(), nullptr, object.Put()), S_OK);
  ComPtr<ILTVServerObjectName3> read = object.TryAs<ILTVServerObjectName3>();
  ASSERT_TRUE(read);
  Bstr text;
  EXPECT_EQ(read->get_Description(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"The roads");
  EXPECT_EQ(UrlOf(read.Get()), u"https://h/a/services/Roads/MapServer");
  // Kind 2 is possible only if the nested connection name came back too, along with the property
  // set that holds its URL.
  EXPECT_EQ(ConnectionKindOf(read.Get()), 2);
}

// The status fields sit behind a second interface of the same object, reached by query.
TEST(LTVServerObjectName, StatusFieldsAndNameString) {
  ComPtr<ILTVServerObjectName3> name = NewObjectName();
  ComPtr<ILTVServerObjectNameImpl> impl = name.TryAs<ILTVServerObjectNameImpl>();
  ASSERT_TRUE(impl);
  ASSERT_EQ(impl->put_HasStatus(VARIANT_TRUE), S_OK);
  ASSERT_EQ(impl->put_RealTimeState(2), S_OK);
  ASSERT_EQ(impl->put_FreeInstances(3), S_OK);
  VARIANT_BOOL has = VARIANT_FALSE;
  LONG value = 0;
  EXPECT_EQ(impl->get_HasStatus(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  EXPECT_EQ(impl->get_RealTimeState(&value), S_OK);
  EXPECT_EQ(value, 2);
  EXPECT_EQ(impl->get_FreeInstances(&value), S_OK);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(impl->get_BusyInstances(nullptr), E_POINTER);
  EXPECT_EQ(name.TryAs<IName>()->SetNameString(nullptr), E_POINTER);
  EXPECT_EQ(name->put_Capabilities(nullptr), E_POINTER);
  // Null gives different codes by setter: E_INVALIDARG here, E_POINTER for the capabilities and
  // the connection name.
  EXPECT_EQ(name->put_ParentType(nullptr), E_INVALIDARG);
  EXPECT_EQ(name->put_ServerConnectionName(nullptr), E_POINTER);
}

// Makes an extension with only its type name set, so the tag and the server object's name and type
// are still unset.
ComPtr<ILTVServerObjectExtension> Extension(const char16_t* type) {
  ComPtr<ILTVServerObjectExtension> extension =
      CreateByClsid<ILTVServerObjectExtension>(CLSID_LTVServerObjectExtension);
  EXPECT_TRUE(extension);
  EXPECT_EQ(extension->put_TypeName(Bstr(type).Get()), S_OK);
  return extension;
}

TEST(LTVServerObjectExtension, SettersRefuseNullAndGettersCopy) {
  ComPtr<ILTVServerObjectExtension> extension = Extension(u"KmlServer");
  EXPECT_EQ(extension->put_TypeName(nullptr), E_INVALIDARG);
  EXPECT_EQ(extension->put_ServerObjectName(nullptr), E_INVALIDARG);
  EXPECT_EQ(extension->put_ServerObjectType(nullptr), E_INVALIDARG);
  EXPECT_EQ(extension->put_Tag(nullptr), E_POINTER);
  Bstr text(u"junk");
  // The tag was never set, since the null above was refused. Reading it still succeeds and gives a
  // null text.
  EXPECT_EQ(extension->get_Tag(text.Put()), S_OK);
  EXPECT_EQ(text.Get(), nullptr);
  EXPECT_EQ(extension->get_TypeName(text.Put()), S_OK);
  EXPECT_EQ(text.View(), u"KmlServer");
  EXPECT_EQ(extension->get_ServerObjectName(nullptr), E_POINTER);
}

TEST(LTVServerObjectExtension, ListWalksAgainAfterReset) {
  ComPtr<ILTVEnumServerObjectExtension> created =
      CreateByClsid<ILTVEnumServerObjectExtension>(CLSID_LTVEnumServerObjectExtension);
  ASSERT_TRUE(created);
  // A marker address that is never dereferenced. It is a raw pointer because a ComPtr would try to
  // release it, and it shows that Next leaves the caller's pointer alone at the end of the list.
  ILTVServerObjectExtension* untouched = reinterpret_cast<ILTVServerObjectExtension*>(0x1);
  EXPECT_EQ(created->Next(&untouched), S_FALSE);
  EXPECT_EQ(untouched, reinterpret_cast<ILTVServerObjectExtension*>(0x1));
  EXPECT_EQ(created->Next(nullptr), E_POINTER);

  // Made directly rather than by class id, because the test fills the list through Add, which it
  // reaches on the class by the cast below.
  ComPtr<ILTVEnumServerObjectExtension> list = MakeObject<LTVEnumServerObjectExtension>();
  auto* impl = static_cast<LTVEnumServerObjectExtension*>(list.Get());
  ComPtr<ILTVServerObjectExtension> first = Extension(u"KmlServer");
  ComPtr<ILTVServerObjectExtension> second = Extension(u"WMSServer");
  ASSERT_EQ(impl->Add(first.Get()), S_OK);
  ASSERT_EQ(impl->Add(second.Get()), S_OK);
  EXPECT_EQ(impl->Add(nullptr), E_POINTER);
  // The second walk must give the same two objects in the same order, which it can do only if
  // Reset returned the list to its start.
  for (int walk = 0; walk < 2; ++walk) {
    SCOPED_TRACE(walk);
    ComPtr<ILTVServerObjectExtension> item;
    ASSERT_EQ(list->Next(item.Put()), S_OK);
    EXPECT_EQ(item.Get(), first.Get());
    ASSERT_EQ(list->Next(item.Put()), S_OK);
    EXPECT_EQ(item.Get(), second.Get());
    EXPECT_EQ(list->Next(item.Put()), S_FALSE);
    EXPECT_EQ(list->Reset(), S_OK);
  }
}

}  // namespace
}  // namespace ltv::test
