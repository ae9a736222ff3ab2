// Sharing of portal items: reading the access level and groups, the share and stop-sharing
// fields, and an item that is only shared when its title and owner are the user's.
#include <gtest/gtest.h>

#include "LTVClient/portal/ILHBSharingOptions.h"
#include "platform/data/IStringList.h"
#include "portal/PortalSiteFixture.h"
#include "support/PortalItemsModule.h"

namespace ltv::test {
namespace {

// Checks how the admin object reads and changes the sharing of portal items, using a test portal
// that records requests and keeps each item's sharing state. Setup gives the user one item, Roads,
// which the service calls must find by name and type before they can read or share it. ShareItems
// skips that lookup and takes item ids as text. Tests filter the recorded requests by path below
// the user's content and compare their form fields, clearing the log where earlier requests would
// disturb a count.
class SharingTest : public PortalSiteTest {
 protected:
  void SetUp() override {
    PortalSiteTest::SetUp();
    Content().AddItem(MakePortalItem("item1", kPortalUser, "Roads", "Map Service", "Roads"));
  }
  PortalItemsModule& Items() { return m_site.Module<PortalItemsModule>(); }
  // The requests to `suffix` below the user's content, in order.
  std::vector<RecordedRequest> SentTo(const std::string& suffix) const {
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : Requests()) {
      if (request.path == "/portal/sharing/content/users/publisher/" + suffix) {
        found.push_back(request);
      }
    }
    return found;
  }
  static ComPtr<IStringList> List(std::initializer_list<const char16_t*> texts) {
    ComPtr<IStringList> list;
    EXPECT_EQ(BqCreateInstance(CLSID_StringList, list.Put()), S_OK);
    for (const char16_t* text : texts) list->Add(Bstr(text).Get());
    return list;
  }
  // A null list leaves that property unset, which differs from setting an empty list; the tests
  // use both forms.
  static ComPtr<ILHBSharingOptions> Options(LONG level, ComPtr<IStringList> groups,
                                            ComPtr<IStringList> leave) {
    ComPtr<ILHBSharingOptions> options;
    EXPECT_EQ(BqCreateInstance(CLSID_LHBSharingOptions, options.Put()), S_OK);
    options->put_Access(level);
    if (groups) options->putref_SharedGroups(groups.Get());
    if (leave) options->putref_UnsharedGroups(leave.Get());
    return options;
  }
  // A null list gives an empty vector, so a missing group list and an empty one compare equal.
  static std::vector<std::string> Texts(IStringList* list) {
    std::vector<std::string> texts;
    LONG count = 0;
    if (list) list->Count(&count);
    for (LONG i = 0; i < count; ++i) {
      Bstr text;
      list->Element(i, text.Put());
      texts.push_back(text.ToUtf8());
    }
    return texts;
  }
};

TEST_F(SharingTest, ReadsTheLevelAndGroupsOfTheServicesItem) {
  struct Case {
    JsonValue sharing;
    LONG level;
    std::vector<std::string> groups;
  };
  // Access words are matched without regard to letter case and map to 3 for public, 2 for account,
  // 1 for shared and 0 for private. A missing access value also reads as 0. Group entries that are
  // empty or not text are dropped: "g1", 7, "g2" becomes g1 and g2.
  const Case cases[] = {
      {{{"access", "Public"}, {"groups", {"", "g1"}}}, 3, {"g1"}},
      {{{"access", "ACCOUNT"}, {"groups", JsonValue::array()}}, 2, {}},
      {{{"access", "shared"}, {"groups", {"g1", 7, "g2"}}}, 1, {"g1", "g2"}},
      {{{"access", "private"}}, 0, {}},
      {JsonValue::object(), 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sharing.dump());
    Items().SetSharing("item1", c.sharing);
    ComPtr<ILHBSharingOptions> options;
    ASSERT_EQ(
        m_admin->GetItemSharing(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), options.Put()),
        S_OK);
    ASSERT_TRUE(options);
    // -1 lies outside the levels 0 to 3, so a level that was never written cannot pass for
    // private.
    LONG level = -1;
    options->get_Access(&level);
    EXPECT_EQ(level, c.level);
    ComPtr<IStringList> groups;
    options->get_SharedGroups(groups.Put());
    EXPECT_EQ(Texts(groups.Get()), c.groups);
  }
  // The log runs over all the cases, so this count means exactly one item read per case, with no
  // answer reused from the case before.
  EXPECT_EQ(SentTo("items/item1/").size(), std::size(cases));
}

TEST_F(SharingTest, AServiceWithoutAnItemHasNoSharingToRead) {
  ComPtr<ILHBSharingOptions> options;
  EXPECT_EQ(m_admin->GetItemSharing(Bstr(u"Lakes").Get(), Bstr(u"MapServer").Get(), options.Put()),
            E_FAIL);
  // On failure the output stays null, and the loop below accepts nothing but searches: no item is
  // read when none matched.
  EXPECT_FALSE(options);
  for (const RecordedRequest& request : Requests())
    EXPECT_EQ(request.path, "/portal/sharing/search");
}

TEST_F(SharingTest, SharesWithGroupsAccountOrEveryone) {
  struct Case {
    LONG level;
    std::string everyone;
    std::string account;
  };
  // Level 3 sets both flags and level 2 only the account flag. Levels 1 and 0 send identical
  // fields, so the groups go out even at level 0.
  for (const Case& c : {Case{3, "true", "true"}, Case{2, "false", "true"},
                        Case{1, "false", "false"}, Case{0, "false", "false"}}) {
    SCOPED_TRACE(c.level);
    m_site.Server().ClearLog();
    ASSERT_EQ(m_admin->ShareServiceItem(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(),
                                        Options(c.level, List({u"g1", u"g2"}), nullptr).Get()),
              S_OK);
    const std::vector<RecordedRequest> shares = SentTo("shareItems");
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(shares[0].fields, (NameValues{{"f", "json"},
                                            {"items", "item1"},
                                            {"groups", "g1,g2"},
                                            {"everyone", c.everyone},
                                            {"account", c.account}}));
    // These options have no list of groups to leave, so sharing must not trigger a stop-sharing
    // request.
    EXPECT_TRUE(SentTo("unshareItems").empty());
  }
  // The last case used level 0 but named two groups, and the portal now holds the item as shared,
  // which shows that the request took effect there.
  EXPECT_EQ(Items().Sharing("item1")["access"], "shared");
}

TEST_F(SharingTest, ShareItemsThenStopsSharingWithTheGroupsToLeave) {
  // No groups to share were set, yet the share request still goes out with an empty groups field,
  // because it also carries the access flags. The group to leave travels in a request of its own.
  ASSERT_EQ(m_admin->ShareItems(Bstr(u"a, b").Get(), Options(1, nullptr, List({u"g3"})).Get()),
            S_OK);
  const std::vector<RecordedRequest> shares = SentTo("shareItems");
  const std::vector<RecordedRequest> unshares = SentTo("unshareItems");
  ASSERT_EQ(shares.size(), 1u);
  ASSERT_EQ(unshares.size(), 1u);
  // The caller's item text goes out unchanged.
  EXPECT_EQ(shares[0].fields, (NameValues{{"f", "json"},
                                          {"items", "a, b"},
                                          {"groups", ""},
                                          {"everyone", "false"},
                                          {"account", "false"}}));
  EXPECT_EQ(unshares[0].fields, (NameValues{{"f", "json"}, {"items", "a, b"}, {"groups", "g3"}}));
  // An empty list of groups to leave sends no stop-sharing request.
  m_site.Server().ClearLog();
  // List({}) is a real list with no elements, unlike the null passed in other tests, so the
  // element count has to be checked as well as the pointer.
  ASSERT_EQ(m_admin->ShareItems(Bstr(u"a").Get(), Options(1, nullptr, List({})).Get()), S_OK);
  EXPECT_EQ(SentTo("shareItems").size(), 1u);
  EXPECT_TRUE(SentTo("unshareItems").empty());
}

TEST_F(SharingTest, AnItemOfAnotherOwnerOrTitleIsNeverShared) {
  // Each item misses on one point: the first has the right title but another owner, the second the
  // right owner but a title that merely starts with "Lakes". Accepting either would share the
  // wrong item with everyone.
  Content().AddItem(MakePortalItem("foreign", "someone", "Lakes", "Map Service", "Lakes"));
  Content().AddItem(MakePortalItem("longer", kPortalUser, "Lakes old", "Map Service", "Lakes_old"));
  EXPECT_EQ(m_admin->ShareServiceItem(Bstr(u"Lakes").Get(), Bstr(u"MapServer").Get(),
                                      Options(3, nullptr, nullptr).Get()),
            E_FAIL);
  EXPECT_TRUE(SentTo("shareItems").empty());
}

TEST_F(SharingTest, RefusesMissingArgumentsBeforeAnyRequest) {
  // These options are valid, so each failure below comes from the one argument that is empty or
  // null.
  ComPtr<ILHBSharingOptions> options = Options(3, nullptr, nullptr);
  ComPtr<ILHBSharingOptions> read;
  EXPECT_EQ(m_admin->GetItemSharing(Bstr(u"").Get(), Bstr(u"MapServer").Get(), read.Put()), E_FAIL);
  // A null output gives E_FAIL here, whereas GetServiceJson answers E_POINTER for the same
  // mistake.
  EXPECT_EQ(m_admin->GetItemSharing(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_FAIL);
  EXPECT_EQ(m_admin->ShareServiceItem(Bstr(u"Roads").Get(), Bstr(u"").Get(), options.Get()),
            E_FAIL);
  EXPECT_EQ(m_admin->ShareServiceItem(Bstr(u"Roads").Get(), Bstr(u"MapServer").Get(), nullptr),
            E_FAIL);
  // Empty and null item text are refused alike, so no share request goes out without items.
  EXPECT_EQ(m_admin->ShareItems(Bstr(u"").Get(), options.Get()), E_FAIL);
  EXPECT_EQ(m_admin->ShareItems(nullptr, options.Get()), E_FAIL);
  // One check at the end covers every call above, because the log is not cleared in between. It
  // also depends on setup adding its item without sending a request.
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
