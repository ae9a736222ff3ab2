// RestServerInfo: binding to a connection's REST endpoint and reading the site's version from a
// local test site.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "connection/RestServerInfo.h"
#include "frame/ComObject.h"
#include "platform/core/QuorOSDir.h"
#include "platform/data/IItemInfo.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IMessageChannel.h"
#include "support/AdminTestSupport.h"
#include "support/LocalHttpServer.h"
#include "support/LocalTestSite.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {
namespace {

// A connection that hands out a request object and a working set, as a connected one does.
class ConnectedStub final : public Connection4Stub<ConnectedStub> {
 public:
  static constexpr const OLECHAR* kClassName = u"ConnectedStub";
  ConnectedStub(IUnknown* requester, IPropertySet* properties)
      : m_requester(requester), m_properties(properties) {}

  // Both getters pass on what the constructor was given, so a test that supplies no requester gets
  // a connection without one, which RestServerInfo::Bind refuses with E_FAIL.
  HRESULT get_Requester(IUnknown** out) override { return m_requester.CopyTo(out); }
  HRESULT get_ConnectionProperties(IPropertySet** out) override { return m_properties.CopyTo(out); }

  // The REST URL of a service as the connection composes it: "<restUrl>/<name>/<type>".
  HRESULT GetServiceUrl(LONG kind, BSTR name, BSTR type, BSTR, BSTR* out) override {
    // The stub composes a URL for kind 1 alone. Another kind gets E_NOTIMPL instead of a URL that
    // merely looks right.
    if (kind != 1) return E_NOTIMPL;
    Variant rest;
    // The set must hold "RestURL" as a string, since its bstrVal is read next without a look at
    // the type. The parts are joined as they are, with no escaping: a value ending in
    // "/rest/services" with "Roads" and "MapServer" ends in "/rest/services/Roads/MapServer".
    m_properties->GetProperty(Bstr(u"RestURL").Get(), rest.Put());
    const std::u16string url = std::u16string(rest.bstrVal) + u"/" + name + u"/" + type;
    return Bstr(url).CopyTo(out);
  }

 private:
  // Private, so a stub cannot be a local variable or be deleted directly. ConnectionTo creates it
  // with new and hands it straight to a ComPtr.
  ~ConnectedStub() override = default;
  ComPtr<IUnknown> m_requester;
  ComPtr<IPropertySet> m_properties;
};

// The tests share one server, started before the first and dropped after the last. Two things keep
// them apart: SetUp clears the request log, so counts start at zero, and each test answers under
// path prefixes of its own ("/s", "/v" and "/x", "/f", "/b").
class RestServerInfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<LocalHttpServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override { s_server->ClearLog(); }

  // A connection whose set names the REST URL as the catalog probe writes it ("RestURL").
  static ComPtr<ILTVServerConnection4> Connection(const char* restPath, bool withRequester = true) {
    // A null path turns into an empty URL, which ConnectionTo takes to mean that the set gets no
    // "RestURL".
    return ConnectionTo(restPath ? s_server->Url(restPath) : std::string(), withRequester);
  }

 public:
  // A connection as a REST-only connect leaves it: its working set names "restUrl" (empty:
  // none) and its request object reads that set.
  static ComPtr<ILTVServerConnection4> ConnectionTo(const std::string& restUrl,
                                                    bool withRequester = true) {
    ComPtr<IPropertySet> set = MakeProperties({{u"HTTPTIMEOUT", Int(10)}});
    // Without a URL the property is left out altogether, not stored as an empty string, so a
    // record meets a set that lacks it.
    if (!restUrl.empty()) {
      SetProperty(set.Get(), u"RestURL", Variant::FromString(Bstr::FromUtf8(restUrl).Get()));
    }
    ComPtr<IUnknown> requester;
    // The request object is given the very set the stub hands out. Without one, requester stays
    // null and the stub carries that null to the record.
    if (withRequester) {
      ComPtr<IMessageChannel> channel;
      EXPECT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
      EXPECT_EQ(channel->put_Properties(set.Get()), S_OK);
      requester = channel.TryAs<IUnknown>();
    }
    return ComPtr<ILTVServerConnection4>::Adopt(new ConnectedStub(requester.Get(), set.Get()));
  }

 protected:
  static inline std::unique_ptr<LocalHttpServer> s_server;
};

TEST_F(RestServerInfoTest, BindsAndReadsTheVersionOnce) {
  // The answer is registered with a trailing slash although the connection's URL has none: the
  // record is expected to ask for "/s/rest/" when it is bound to "/s/rest".
  s_server->Answer("/s/rest/", 200, R"({"currentVersion":10.91,"folders":[]})");
  ComPtr<ILTVServerConnection4> connection = Connection("/s/rest");
  RestServerInfo record;
  ASSERT_EQ(record.Bind(connection.Get()), S_OK);
  EXPECT_TRUE(record.Bound());
  double version = 0;
  ASSERT_EQ(record.GetCurrentVersion(&version), S_OK);
  // Exact comparison of doubles works here because the JSON text 10.91 and the literal 10.91 are
  // rounded to the same nearest double.
  EXPECT_EQ(version, 10.91);
  const auto requests = s_server->RequestsTo("/s/rest/");
  // One request covers both calls: Bind fetches the document, and GetCurrentVersion answers from
  // what Bind has read. A second entry would mean that the version is fetched again.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Field("f"), "json");
  EXPECT_EQ(record.GetCurrentVersion(nullptr), E_POINTER);
}

TEST_F(RestServerInfoTest, RefusesWhatItCannotBindTo) {
  s_server->Answer("/v/rest/", 200, R"({"folders":[]})");
  RestServerInfo record;
  // Three refusals that need no network: no connection, a set without "RestURL", and a connection
  // without a request object.
  EXPECT_EQ(record.Bind(nullptr), E_FAIL);
  EXPECT_EQ(record.Bind(Connection(nullptr).Get()), E_FAIL);
  EXPECT_EQ(record.Bind(Connection("/v/rest", false).Get()), E_FAIL);
  // Checked before the next Bind, which does send a request. Moved further down, this check would
  // fail.
  EXPECT_TRUE(s_server->Requests().empty());
  // A site that names no version leaves the record unbound.
  EXPECT_TRUE(FAILED(record.Bind(Connection("/v/rest").Get())));
  EXPECT_FALSE(record.Bound());
  s_server->Answer("/x/rest/", 404, R"({"error":{"code":404}})");
  // The same record is tried again after a failed Bind, so this also shows that one failure
  // followed by another still leaves it unbound.
  EXPECT_TRUE(FAILED(record.Bind(Connection("/x/rest").Get())));
  EXPECT_FALSE(record.Bound());
}

TEST_F(RestServerInfoTest, FolderListLeavesOutRootAndEmptyNames) {
  s_server->Answer("/f/rest/services/", 200,
                   R"({"currentVersion":11,"folders":["/","","Maps","Utilities"]})");
  // The connection outlives its record, as the record's owner does.
  ComPtr<ILTVServerConnection4> connection = Connection("/f/rest/services");
  RestServerInfo record;
  ASSERT_EQ(record.Bind(connection.Get()), S_OK);
  ComPtr<IEnumBSTR> folders;
  ASSERT_EQ(record.GetFolders(nullptr, folders.Put()), S_OK);
  std::vector<std::u16string> names;
  // One Bstr serves the whole loop: each Next writes the following name into it, so the text is
  // copied into names before the next turn.
  Bstr name;
  while (folders->Next(name.Put()) == S_OK) names.emplace_back(name.View());
  // Four entries come in and two go out. The two that remain keep the order of the answer.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Maps", u"Utilities"}));
  // A null result pointer gives E_FAIL here, while GetCurrentVersion and GetServices answer the
  // same mistake with E_POINTER.
  EXPECT_EQ(record.GetFolders(nullptr, nullptr), E_FAIL);
}

TEST_F(RestServerInfoTest, OneBadServiceEntryFailsTheList) {
  s_server->Answer("/b/rest/services/", 200,
                   R"({"currentVersion":11,"services":[{"name":"A","type":"MapServer"},)"
                   R"({"type":"MapServer"}]})");
  RestServerInfo unbound;
  ComPtr<IEnumServerObjectConfigurationInfo> list;
  // A record that was not bound has no connection to ask, and says so with E_FAIL, leaving the
  // list empty for the checks below.
  EXPECT_EQ(unbound.GetServices(nullptr, list.Put()), E_FAIL);
  ComPtr<ILTVServerConnection4> connection = Connection("/b/rest/services");
  RestServerInfo record;
  ASSERT_EQ(record.Bind(connection.Get()), S_OK);
  // The first entry is complete, but the second has no "name". The whole call fails and the list
  // stays null, so a caller does not mistake a part of the services for all of them.
  EXPECT_EQ(record.GetServices(nullptr, list.Put()), E_FAIL);
  EXPECT_FALSE(list);
  EXPECT_EQ(record.GetServices(nullptr, nullptr), E_POINTER);
  // A folder that would leave the services path is not requested.
  s_server->ClearLog();
  // Joined to the services path, ".." would lead from "/b/rest/services" up to "/b/rest". The name
  // is refused with E_INVALIDARG before a request goes out, which the empty log confirms.
  EXPECT_EQ(record.GetServices(Bstr(u"..").Get(), list.Put()), E_INVALIDARG);
  EXPECT_TRUE(s_server->Requests().empty());
}

// Temporary files the record leaves behind, by extension.
std::size_t TemporaryFiles(const char* extension) {
  // The folder is asked of the platform layer, not named here, so the count follows TMPDIR when a
  // fixture redirects it.
  platform::String folder;
  EXPECT_EQ(platform::QuorOSDir::GetTempPathW(folder), S_OK);
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.ToUtf8())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 matches at the very start only, so it is a prefix test: "ltv1.png"
    // counts for ".png", while "xltv1.png" and "ltv1.xml" do not. The extension is compared with
    // its dot and in its exact case.
    if (name.rfind("ltv", 0) == 0 && entry.path().extension() == extension) ++count;
  }
  return count;
}

std::u16string EntryText(IServerObjectConfigurationInfo* entry, bool url) {
  Bstr text;
  // The name comes from the entry's own interface, but the URL has to be read through
  // IServerObjectConfigurationInfoImpl. The result of TryAs is used at once, so url may be true
  // only for entries that implement it.
  if (url) {
    EXPECT_EQ(TryAs<IServerObjectConfigurationInfoImpl>(entry)->get_URL(text.Put()), S_OK);
  } else {
    EXPECT_EQ(entry->get_Name(text.Put()), S_OK);
  }
  return std::u16string(text.View());
}

// The REST catalog of the local test site, read the way a REST-only connection reads it.
class RestCatalogTest : public ::testing::Test {
 protected:
  // Three services cover the three ways a URL is chosen: Roads has none of its own, Maps/Cities
  // has one on this site, and Maps/Lure has one on a foreign host. Roads sits in the root and the
  // others in the folder "Maps", which is also what makes that folder appear in the listing.
  void SetUp() override {
    m_site.AddService("", {"Roads", "MapServer", "", "", "Map,Query", ""});
    m_site.AddService("Maps", {"Maps/Cities", "MapServer",
                               m_site.Url("/rest/services/Maps/Cities/MapServer"), "", "", ""});
    m_site.AddService("Maps",
                      {"Maps/Lure", "FeatureServer",
                       "http://elsewhere.invalid/rest/services/Lure/FeatureServer", "", "", ""});
  }
  // The record bound to a connection whose "restUrl" is the site's URL followed by `restPath`.
  void Bind(const char* restPath) {
    // The connection is kept in a member, not a local, because the record goes on using it after
    // this helper returns.
    m_connection = RestServerInfoTest::ConnectionTo(m_site.Url(restPath));
    ASSERT_EQ(m_record.Bind(m_connection.Get()), S_OK);
  }

  // The library's temporary files go to a folder of the test's own, so that counting them sees no
  // other test's (tests run in parallel).
  TempEnvironmentFolder m_temporaryFolder{"TMPDIR", "ltv-rest-catalog"};
  // Members are built in this order and destroyed in reverse. The temporary folder therefore
  // exists before the site and the record are made, and outlasts both.
  LocalTestSite m_site;
  // Has to stay above m_record: being declared first, it is destroyed last, so the connection is
  // still there while the record goes away.
  ComPtr<ILTVServerConnection4> m_connection;
  RestServerInfo m_record;
};

TEST_F(RestCatalogTest, ListsFoldersAndServicesOfTheSite) {
  Bind("/rest/services");
  ComPtr<IEnumBSTR> folders;
  ASSERT_EQ(m_record.GetFolders(nullptr, folders.Put()), S_OK);
  Bstr folder;
  ASSERT_EQ(folders->Next(folder.Put()), S_OK);
  EXPECT_EQ(folder.View(), u"Maps");
  // S_FALSE marks the end of the enumeration, so "Maps" is the one folder even though two services
  // live in it.
  EXPECT_EQ(folders->Next(folder.Put()), S_FALSE);

  ComPtr<IEnumServerObjectConfigurationInfo> root;
  // A null folder stands for the root. The two services in "Maps" are not mixed in, hence a count
  // of 1.
  ASSERT_EQ(m_record.GetServices(nullptr, root.Put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(root->Count(&count), S_OK);
  ASSERT_EQ(count, 1);
  ComPtr<IServerObjectConfigurationInfo> entry;
  ASSERT_EQ(root->Next(entry.Put()), S_OK);
  EXPECT_EQ(EntryText(entry.Get(), false), u"Roads");
  // Without its own "url" the entry gets the connection's REST URL of the service.
  EXPECT_EQ(EntryText(entry.Get(), true),
            Bstr::FromUtf8(m_site.Url("/rest/services/Roads/MapServer")).View());
  ComPtr<IVDPServerObjectConfigurationInfo> listEntry =
      entry.TryAs<IVDPServerObjectConfigurationInfo>();
  EXPECT_TRUE(listEntry);
  ComPtr<IUnknown> info;
  // The capabilities are not on the entry itself: they are reached through get_Info, whose object
  // is a property set holding them under "WebCapabilities" as the same comma-separated text the
  // site was given.
  ASSERT_EQ(entry.TryAs<IServerObjectConfigurationInfo2>()->get_Info(info.Put()), S_OK);
  ComPtr<IPropertySet> set = info.TryAs<IPropertySet>();
  ASSERT_TRUE(set);
  Variant capabilities;
  ASSERT_EQ(set->GetProperty(Bstr(u"WebCapabilities").Get(), capabilities.Put()), S_OK);
  ASSERT_EQ(capabilities.vt, VT_BSTR);
  EXPECT_EQ(std::u16string(capabilities.bstrVal), u"Map,Query");

  ComPtr<IEnumServerObjectConfigurationInfo> maps;
  ASSERT_EQ(m_record.GetServices(Bstr(u"Maps").Get(), maps.Put()), S_OK);
  ASSERT_EQ(maps->Next(entry.Put()), S_OK);
  EXPECT_EQ(EntryText(entry.Get(), true),
            Bstr::FromUtf8(m_site.Url("/rest/services/Maps/Cities/MapServer")).View());
  // A URL on another host is not taken over.
  ASSERT_EQ(maps->Next(entry.Put()), S_OK);
  EXPECT_EQ(EntryText(entry.Get(), true),
            Bstr::FromUtf8(m_site.Url("/rest/services/Maps/Lure/FeatureServer")).View());
  // Both entries, with their URLs, came out of a single request for the folder. Working out or
  // rejecting a URL costs no further request for it.
  EXPECT_EQ(m_site.Server().RequestsTo("/rest/services/Maps").size(), 1u);
}

TEST_F(RestCatalogTest, ItemInformationWithItsThumbnailForBothRestUrlForms) {
  m_site.SetServiceInfo("Roads", "MapServer", "iteminfo", 200,
                        R"({"title":"Roads","tags":["a","b"],"thumbnail":"thumbnail/thumb.png"})");
  // The item information names "thumbnail/thumb.png", and the picture is served below "iteminfo/":
  // the relative path is resolved against the item information. The body is just six bytes, the
  // start of a PNG signature, so a thumbnail counts as present without a complete image. The
  // explicit length states exactly how many bytes are sent.
  m_site.SetServiceInfo("Roads", "MapServer", "iteminfo/thumbnail/thumb.png", 200,
                        std::string("\x89PNG\r\n", 6), "image/png");
  const std::size_t before = TemporaryFiles(".png");
  // A "RestURL" may end in "/rest/services" or in "/rest". Both rounds expect the same request
  // paths, so the record has to make up for the missing part. The log is cleared in each round to
  // keep the counts of one separate.
  for (const char* restPath : {"/rest/services", "/rest"}) {
    SCOPED_TRACE(restPath);
    m_site.ClearLog();
    RestServerInfo record;
    ComPtr<ILTVServerConnection4> connection =
        RestServerInfoTest::ConnectionTo(m_site.Url(restPath));
    ASSERT_EQ(record.Bind(connection.Get()), S_OK);
    ComPtr<IItemInfo> info;
    ASSERT_EQ(
        record.GetItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr, info.Put()),
        S_OK);
    ASSERT_TRUE(info);
    Bstr text;
    EXPECT_EQ(info->get_Title(text.Put()), S_OK);
    EXPECT_EQ(text.View(), u"Roads");
    EXPECT_EQ(info->get_Tags(text.Put()), S_OK);
    // The JSON array ["a","b"] is handed out as one string, joined with a comma and no space.
    EXPECT_EQ(text.View(), u"a,b");
    // Starts with the opposite of the expected value, so a getter that wrote nothing would be
    // caught.
    VARIANT_BOOL has = VARIANT_FALSE;
    EXPECT_EQ(info->get_HasThumbnail(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    const auto asked =
        m_site.Server().RequestsTo(m_site.ServiceInfoPath("Roads", "MapServer", "iteminfo"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Field("f"), "json");
    EXPECT_EQ(m_site.Server()
                  .RequestsTo(
                      m_site.ServiceInfoPath("Roads", "MapServer", "iteminfo/thumbnail/thumb.png"))
                  .size(),
              1u);
  }
  // Compared after the loop, when the record and the item information of each round have been
  // released. A downloaded thumbnail must not leave its file behind.
  EXPECT_EQ(TemporaryFiles(".png"), before);
}

TEST_F(RestCatalogTest, ItemInformationWithoutAUsableThumbnail) {
  Bind("/rest/services");
  struct Case {
    const char* answer;
    HRESULT thumbnailResult;
  };
  const Case cases[] = {{R"({"title":"T"})", S_OK},
                        {R"({"title":"T","thumbnail":"../../../admin/x.png"})", E_INVALIDARG},
                        {R"({"title":"T","thumbnail":"thumbnail/missing.png"})", E_FAIL}};
  // A missing, misplaced or unobtainable thumbnail costs no more than the thumbnail. For every
  // case GetItemInfo still returns S_OK and an object, which merely reports that it has none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    m_site.SetServiceInfo("Roads", "MapServer", "iteminfo", 200, c.answer);
    m_site.ClearLog();
    ComPtr<IItemInfo> info;
    ASSERT_EQ(
        m_record.GetItemInfo(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr, info.Put()),
        S_OK);
    ASSERT_TRUE(info);
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(info->get_HasThumbnail(&has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    // Only the item information itself and, for a path below it, the thumbnail were asked.
    for (const RecordedRequest& request : m_site.Server().Requests()) {
      // A result of 0 from find means that the path starts with this text. The second case names
      // "../../../admin/x.png"; if that were followed, the request would leave this prefix and the
      // check would fail.
      EXPECT_EQ(request.path.find("/rest/services/Roads/MapServer/info/iteminfo"), 0u)
          << request.path;
    }
  }
  ComPtr<IItemInfo> none;
  // A service name that climbs out of its place gives E_INVALIDARG, as a bad folder does in
  // GetServices, whereas an empty name gives E_FAIL.
  EXPECT_EQ(
      m_record.GetItemInfo(Bstr(u"Roads/..").Get(), Bstr(u"MapServer").Get(), nullptr, none.Put()),
      E_INVALIDARG);
  EXPECT_EQ(m_record.GetItemInfo(Bstr(u"").Get(), Bstr(u"MapServer").Get(), nullptr, none.Put()),
            E_FAIL);
}

TEST_F(RestCatalogTest, MetadataIsReadOrTheFailureReturned) {
  Bind("/rest/services");
  const std::size_t before = TemporaryFiles(".xml");
  m_site.SetServiceInfo("Roads", "MapServer", "metadata", 200,
                        "<?xml version=\"1.0\"?><metadata><title>Roads</title></metadata>",
                        "text/xml");
  ComPtr<IPropertySet> metadata;
  ASSERT_EQ(
      m_record.GetMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr, metadata.Put()),
      S_OK);
  ASSERT_TRUE(metadata);
  ComPtr<IPersistStreamInit> document = metadata.TryAs<IPersistStreamInit>();
  ASSERT_TRUE(document);
  ULARGE_INTEGER size{};
  EXPECT_EQ(document->GetSizeMax(&size), S_OK);
  // The size is asked through the persistence interface of the set. More than 20 bytes means that
  // the document's content arrived and not just an empty shell.
  EXPECT_GT(size.QuadPart, 20u);

  struct Case {
    int status;
    const char* body;
  };
  // A missing document and an answer that is no XML document are failures, not empty metadata.
  for (const Case& c : {Case{404, R"({"error":{"code":404}})"}, Case{200, "<html><p>oops"}}) {
    SCOPED_TRACE(c.status);
    m_site.SetServiceInfo("Roads", "MapServer", "metadata", c.status, c.body, "text/html");
    ComPtr<IPropertySet> failed;
    // The two cases fail at different points: the first by its status 404, the second with status
    // 200 because the unclosed tags do not parse. In both the result pointer stays null.
    EXPECT_TRUE(FAILED(m_record.GetMetadata(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr,
                                            failed.Put())));
    EXPECT_FALSE(failed);
  }
  // The metadata set read first is still held at this point, so the count also shows that it does
  // not keep a temporary file while it is in use.
  EXPECT_EQ(TemporaryFiles(".xml"), before);
}

TEST(RestServerInfo, ThumbnailExtensionIsShortAndPlain) {
  // Each pair is a path and the extension expected from it. The extension keeps its case and ends
  // at the first character that does not belong: "?" in "t.JPEG?x=1", "/" in "a.b/c", the accented
  // letter in the last pair. It holds at most eight characters after the dot, so the twelve of
  // "abcdefghijkl" are cut to "abcdefgh". A dot followed directly by "/" gives no extension, which
  // keeps path parts out of it.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"thumbnail/thumbnail.png", u".png"},
      {u"t.JPEG?x=1", u".JPEG"},
      {u"noextension", u""},
      {u"a.b/c", u".b"},
      {u"x.abcdefghijkl", u".abcdefgh"},
      {u"x./../etc", u""},
      {u"x.p\u00e9g", u".p"}};
  for (const auto& [path, extension] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(path));
    EXPECT_EQ(ShortFileExtension(path), extension);
  }
}

}  // namespace
}  // namespace ltv::test
