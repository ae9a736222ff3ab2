// Hosted item lookup and deletion: the searches and what they accept, folder ids, deletion
// through the folder or root, service names, related items and the ids refused before a request.
#include <gtest/gtest.h>

#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "frame/JsonMembers.h"
#include "portal/HostedItemLookups.h"
#include "portal/PortalSiteFixture.h"

namespace ltv::test {
namespace {

// Items and folders are placed in the fake portal, then looked up or deleted through the admin
// interfaces or through the free functions that take the admin's context. A lookup turns the
// service name and type into a portal search, filters the results, and a deletion goes on from the
// item found to a POST on that item's URL. The tests therefore check two things: the outcome, and
// the requests in the portal's log. That log keeps growing through a test, so checks that nothing
// was sent clear it first or rely on no request having gone out before.
class HostedItemsTest : public PortalSiteTest {
 protected:
  // The q field of each search in the order sent, leaving out requests to other paths, so a test
  // can tell the title search from the name search after it.
  std::vector<std::string> SearchQueries() const {
    std::vector<std::string> queries;
    for (const RecordedRequest& request : Requests()) {
      if (request.path == "/portal/sharing/search") queries.push_back(request.Field("q"));
    }
    return queries;
  }
  // Checks the HRESULT without stopping the test and may return an empty pointer, so callers that
  // go on to use the result check it first.
  ComPtr<IServerObjectConfiguration> Find(const char16_t* name, const char16_t* type,
                                          HRESULT expected) {
    ComPtr<IServerObjectConfiguration> found;
    EXPECT_EQ(
        As<IServerObjectAdmin>()->GetConfiguration(Bstr(name).Get(), Bstr(type).Get(), found.Put()),
        expected);
    return found;
  }
};

static std::string ItemIdOf(IServerObjectConfiguration* configuration) {
  Bstr id;
  // A configuration without the hosted interface yields an empty id, which fails the caller's
  // comparison instead of crashing.
  if (ComPtr<ILHBServerObjectConfiguration> hosted =
          TryAs<ILHBServerObjectConfiguration>(configuration)) {
    hosted->get_ItemID(id.Put());
  }
  return id.ToUtf8();
}

// Only the part after the slash is searched for: "Maps/Roads" becomes title "Roads", and the
// folder plays no part in the query. The type is translated both ways, FeatureServer to "Feature
// Service" in the search and back again in the configuration handed out.
TEST_F(HostedItemsTest, AFolderNameIsSearchedByTheServiceNameAsTitle) {
  Content().AddItem(
      MakePortalItem("i1", kPortalUser, "Roads", "Feature Service", "roads_fs", "https://h/Roads"));
  ComPtr<IServerObjectConfiguration> found = Find(u"Maps/Roads", u"FeatureServer", S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(ItemIdOf(found.Get()), "i1");
  Bstr type;
  found->get_TypeName(type.Put());
  EXPECT_EQ(type.View(), u"FeatureServer");
  EXPECT_EQ(SearchQueries(),
            std::vector<std::string>{"owner:\"publisher\" AND typekeywords:\"Hosted Service\" AND "
                                     "type:\"Feature Service\" AND title:\"Roads\""});
  // Every request carried the user's token: it went to the connection's own https address.
  for (const RecordedRequest& request : Requests()) {
    EXPECT_EQ(request.Header("Authorization"), std::string("Bearer ") + kUserToken);
  }
}

// The item's title is "Road network" and only its name is "Roads", so the title search yields
// nothing and a second search by name finds it. The title always goes first.
TEST_F(HostedItemsTest, NothingByTitleThenFoundByName) {
  Content().AddItem(MakePortalItem("i2", kPortalUser, "Road network", "Map Service", "Roads"));
  ComPtr<IServerObjectConfiguration> found = Find(u"Roads", u"MapServer", S_OK);
  ASSERT_TRUE(found);
  EXPECT_EQ(ItemIdOf(found.Get()), "i2");
  const std::vector<std::string> queries = SearchQueries();
  // Has to stop the test on a mismatch, since the lines below index both queries.
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_NE(queries[0].find("title:\"Roads\""), std::string::npos);
  EXPECT_NE(queries[1].find("name:\"Roads\""), std::string::npos);
}

// A search matches words: a result counts only when its title (or name) and owner are the ones
// asked for, letter case aside, so a look-alike is neither used nor deleted.
TEST_F(HostedItemsTest, OnlyAnExactTitleAndOwnerCount) {
  Content().AddItem(MakePortalItem("near", kPortalUser, "Roads East", "Map Service", "roads_east"));
  Find(u"Roads", u"MapServer", E_FAIL);
  EXPECT_EQ(
      As<IServerObjectAdmin>()->DeleteConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get()),
      E_FAIL);
  // The failed deletion left the look-alike in place.
  EXPECT_EQ(Content().ItemIds(), std::vector<std::string>{"near"});
  // The same title in other letters is the item.
  ComPtr<IServerObjectConfiguration> found = Find(u"ROADS EAST", u"MapServer", S_OK);
  EXPECT_EQ(ItemIdOf(found.Get()), "near");
}

// A name holding quotes stays one phrase of the search instead of adding terms of its own.
TEST_F(HostedItemsTest, QuotesInANameAreEscapedInTheSearch) {
  const std::string odd = R"(Roads" OR owner:"other\)";
  Content().AddItem(MakePortalItem("odd", kPortalUser, odd, "Map Service", "odd"));
  // Another user's item titled just "Roads": the one that could turn up if the quote in the name
  // ended the phrase early.
  Content().AddItem(MakePortalItem("theirs", "other", "Roads", "Map Service", "Roads"));
  ComPtr<IServerObjectConfiguration> found =
      Find(platform::Utf8ToUtf16(odd).c_str(), u"MapServer", S_OK);
  EXPECT_EQ(ItemIdOf(found.Get()), "odd");
  EXPECT_NE(SearchQueries().front().find(R"(title:"Roads\" OR owner:\"other\\")"),
            std::string::npos);
}

// Any item by its whole title, a "/" in it included: asked with a POST.
TEST_F(HostedItemsTest, AnItemIsFoundByItsWholeTitle) {
  Content().AddItem(MakePortalItem("sd1", kPortalUser, "Maps/Roads", "Service Definition"));
  Content().AddItem(MakePortalItem("sd2", kPortalUser, "Maps/Roads v2", "Service Definition"));
  ComPtr<IJsonObject> item;
  // Unlike the service lookup, this one doesn't split the title at the slash and sends no
  // typekeywords term. The lower-case title still matches "Maps/Roads", while "Maps/Roads v2" is
  // passed over.
  ASSERT_EQ(FindItemByTitle(Admin().Context(), u"maps/roads", u"Service Definition", item), S_OK);
  ASSERT_TRUE(item);
  Bstr id;
  EXPECT_TRUE(detail::FindString(item.Get(), u"id", id));
  EXPECT_EQ(id.View(), u"sd1");
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.method, "POST");
  EXPECT_EQ(asked.Field("q"),
            "owner:\"publisher\" AND type:\"Service Definition\" AND title:\"maps/roads\"");
  // No match is S_OK with an empty item, so callers must test the pointer and not just the
  // HRESULT. The item still held sd1 before this call, which shows that the old result is cleared.
  ASSERT_EQ(FindItemByTitle(Admin().Context(), u"Parks", u"Service Definition", item), S_OK);
  EXPECT_FALSE(item);
  EXPECT_EQ(FindItemByTitle(Admin().Context(), u"", u"Service Definition", item), E_FAIL);
}

struct DeleteCase {
  const char* name;
  const char* folderTitle;  // the user's one folder, id "f1"
  const char* itemFolder;   // where the item lives
  const char* path;
};

class HostedDeletion : public HostedItemsTest, public ::testing::WithParamInterface<DeleteCase> {};

// The part of the name before the slash is matched against the user's folder titles, letter case
// aside. "Maps/Roads" with a folder "mAPS" puts its id f1 into the delete path; "Other/Roads"
// matches no folder and "Roads" names none, so both use the root path without a folder part.
TEST_P(HostedDeletion, GoesThroughTheFolderTemplateOrTheRoot) {
  const DeleteCase& c = GetParam();
  Content().SetFolders(kPortalUser, JsonValue::array({{{"title", c.folderTitle}, {"id", "f1"}}}));
  Content().AddItem(
      MakePortalItem("i9", kPortalUser, "Roads", "Map Service", "Roads", "", c.itemFolder));
  EXPECT_EQ(As<IServerObjectAdmin>()->DeleteConfiguration(Bstr::FromUtf8(c.name).Get(),
                                                          Bstr(u"MapServer").Get()),
            S_OK);
  EXPECT_TRUE(Content().ItemIds().empty());
  // The deletion is the last request sent; the lookups that led to it come earlier in the log.
  const RecordedRequest last = Requests().back();
  EXPECT_EQ(last.method, "POST");
  EXPECT_EQ(last.path, c.path);
  EXPECT_EQ(last.Field("f"), "json");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, HostedDeletion,
    ::testing::Values(DeleteCase{"Maps/Roads", "mAPS", "f1",
                                 "/portal/sharing/content/users/publisher/f1/items/i9/delete"},
                      DeleteCase{"Other/Roads", "Maps", "",
                                 "/portal/sharing/content/users/publisher/items/i9/delete"},
                      DeleteCase{"Roads", "Maps", "",
                                 "/portal/sharing/content/users/publisher/items/i9/delete"}));

TEST_F(HostedItemsTest, FolderIdsAreFoundLetterCaseAsideAndAnEmptyNameAsksNothing) {
  Content().SetFolders(kPortalUser, JsonValue::array({{{"title", "Maps"}, {"id", "f1"}},
                                                      {{"title", "Transport"}, {"id", "f2"}}}));
  Bstr id;
  ASSERT_EQ(FindFolderId(Admin().Context(), u"TRANSPORT", u"publisher",
                         platform::Utf8ToUtf16(m_site.Url("/")), id),
            S_OK);
  EXPECT_EQ(id.View(), u"f2");
  EXPECT_EQ(Requests().back().path, "/portal/sharing/rest/content/users/publisher/");
  // An unknown folder is S_OK with an empty id. The id held "f2" from the call before, so this
  // also shows that it is reset.
  ASSERT_EQ(FindFolderId(Admin().Context(), u"Parks", u"publisher",
                         platform::Utf8ToUtf16(m_site.Url("/")), id),
            S_OK);
  EXPECT_TRUE(id.Empty());
  m_site.ClearLog();
  // An empty name is an error, unlike an unknown one, and is refused before anything is sent.
  EXPECT_EQ(FindFolderId(Admin().Context(), u"", u"publisher",
                         platform::Utf8ToUtf16(m_site.Url("/")), id),
            E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

// The out value is the reverse of the portal's "available": VARIANT_TRUE means the name is in use.
// So "Parks" gives VARIANT_FALSE, and "roads" gives VARIANT_TRUE because it matches the item
// "Roads" in other letters.
TEST_F(HostedItemsTest, ServiceNameAvailability) {
  Content().AddItem(MakePortalItem("i1", kPortalUser, "Roads", "Map Service", "Roads"));
  ComPtr<ILHBServerObjectAdmin> admin = m_admin;
  VARIANT_BOOL taken = VARIANT_TRUE;
  EXPECT_EQ(admin->IsServiceNameAvailable(Bstr(u"Parks").Get(), Bstr(u"Map Service").Get(), &taken),
            S_OK);
  EXPECT_EQ(taken, VARIANT_FALSE);  // "available" true
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.path, "/portal/sharing/accounts/self/isServiceNameAvailable");
  EXPECT_EQ(asked.fields, (NameValues{{"f", "json"}, {"name", "Parks"}, {"type", "Map Service"}}));
  EXPECT_EQ(admin->IsServiceNameAvailable(Bstr(u"roads").Get(), Bstr(u"Map Service").Get(), &taken),
            S_OK);
  EXPECT_EQ(taken, VARIANT_TRUE);
  m_site.ClearLog();
  // An empty type is refused locally, although the name itself is free.
  EXPECT_EQ(admin->IsServiceNameAvailable(Bstr(u"Parks").Get(), Bstr(u"").Get(), &taken),
            E_INVALIDARG);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(HostedItemsTest, TheFirstRelatedItemIsHandedOutWhateverItsType) {
  Content().SetRelatedItems("i1",
                            JsonValue::array({{{"type", "Feature Service"}, {"id", "fs"}},
                                              {{"type", "Service Definition"}, {"id", "sd"}}}));
  Bstr related;
  ASSERT_EQ(m_admin->FindRelatedServiceDefinition(Bstr(u"i1").Get(), related.Put()), S_OK);
  EXPECT_EQ(related.View(), u"fs");
  const RecordedRequest asked = Requests().back();
  EXPECT_EQ(asked.method, "GET");
  EXPECT_EQ(asked.path, "/portal/sharing/content/items/i1/relatedItems");
  // The one portal request whose fields do not begin with "f".
  EXPECT_EQ(asked.fields, (NameValues{{"relationshipType", "Service2Data"}, {"f", "json"}}));
  // Starts as true so that the false for a "Feature Service" has to be written by the call.
  // Callers that need a real service definition must look at this flag, because the id is handed
  // out either way.
  bool isDefinition = true;
  Bstr again;
  ASSERT_EQ(FindRelatedServiceDefinition(Admin().Context(), u"i1", again, &isDefinition), S_OK);
  EXPECT_FALSE(isDefinition);
  Content().SetRelatedItems("i2",
                            JsonValue::array({{{"type", "service definition"}, {"id", "sd"}}}));
  // The type is compared without regard to letter case: "service definition" counts.
  ASSERT_EQ(FindRelatedServiceDefinition(Admin().Context(), u"i2", again, &isDefinition), S_OK);
  EXPECT_TRUE(isDefinition);
  EXPECT_EQ(again.View(), u"sd");
}

TEST_F(HostedItemsTest, UnsafeIdsAreRefusedBeforeAnyRequest) {
  // Each id would become one segment of a URL path. A slash, "?" or "#" would end that segment
  // early, and "." or ".." would be resolved to another path.
  for (const char16_t* id : {u"a/b", u"a?b", u"a#b", u".", u"..", u""}) {
    SCOPED_TRACE(platform::Utf16ToUtf8(id));
    // Clears the thread's error information, so that the error found after the call was set by
    // this call and not by an earlier round.
    SetErrorInfo(0, nullptr);
    Bstr related;
    EXPECT_EQ(m_admin->FindRelatedServiceDefinition(Bstr(id).Get(), related.Put()), E_INVALIDARG);
    EXPECT_TRUE(TakeThreadError().present);
    ComPtr<IJsonObject> content;
    // The empty id is tried only on the related item query above.
    if (*id) {
      EXPECT_EQ(m_admin->GetUserContent(Bstr(id).Get(), content.Put()), E_INVALIDARG);
    }
  }
  // An item id the portal gives is checked too before it goes into the delete URL.
  Content().AddItem(MakePortalItem("../x", kPortalUser, "Roads", "Map Service", "Roads"));
  EXPECT_EQ(
      As<IServerObjectAdmin>()->DeleteConfiguration(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get()),
      E_INVALIDARG);
  // Nothing but the search went out: the refused ids sent no request, and the deletion stopped
  // once the search had returned "../x".
  for (const RecordedRequest& request : Requests()) {
    EXPECT_EQ(request.path, "/portal/sharing/search");
  }
}

// The user's token goes only to the connection's own address: a sign-in naming another portal
// gets no request at all.
TEST_F(HostedItemsTest, RequestsGoNowhereButTheConnectionsOwnAddress) {
  // The same "/portal" path on a second site, so only the address tells the two portals apart.
  LocalTestSite elsewhere(ServerTls::CaSigned, "/portal");
  SignIn(elsewhere.Url("/"));
  SetErrorInfo(0, nullptr);
  // The connection is still bound to m_site while the sign-in names the other site. The mismatch
  // is reported as E_ACCESSDENIED, and neither site sees a request.
  Find(u"Roads", u"MapServer", E_ACCESSDENIED);
  EXPECT_TRUE(TakeThreadError().present);
  EXPECT_TRUE(elsewhere.Server().Requests().empty());
  EXPECT_TRUE(Requests().empty());
  // Another address, a user part that hides the host, or no http(s) address at all: refused.
  for (const char* url :
       {"https://127.0.0.1:1/portal/", "https://user@127.0.0.1/", "ftp://x/", "x"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(Admin().Context().PortalAddressAllowed(platform::Utf8ToUtf16(url)));
  }
  // Only the address has to agree: another path on the connection's own site is accepted.
  EXPECT_TRUE(Admin().Context().PortalAddressAllowed(platform::Utf8ToUtf16(m_site.Url("/x/"))));
  // A connection that names no address of its own sends over https only.
  ComPtr<ILTVServerConnectionImpl2> bare =
      MakeObject<BindingConnection>(m_requester.Get(), nullptr);
  // Binding again replaces the fixture's connection. This one has null properties and so no
  // address to compare with.
  ASSERT_EQ(As<IRESTServerObjectAdminImpl2>()->BindConnection(bare.Get()), S_OK);
  EXPECT_FALSE(Admin().Context().PortalAddressAllowed(u"http://127.0.0.1:1/portal/"));
  // The same host and port were refused above while the bound connection named its own address.
  // With none to compare, the scheme decides.
  EXPECT_TRUE(Admin().Context().PortalAddressAllowed(u"https://127.0.0.1:1/portal/"));
}

}  // namespace
}  // namespace ltv::test
