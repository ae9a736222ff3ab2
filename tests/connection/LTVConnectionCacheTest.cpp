// LTVConnectionCache: newest-first lookup, removal, clearing and the references it holds.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "connection/LTVConnectionCache.h"
#include "frame/ComObject.h"

namespace ltv::test {
namespace {

// A connection whose comparison and property report the test scripts.
class FakeConnection final
    : public ComObject<FakeConnection, ILTVServerConnectionImpl, ILTVServerConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeConnection";
  // The three values script the answers: the result of a comparison, whether it matches, and the
  // result of asking for the properties. A failing third value gives a connection that the cache
  // cannot file by user.
  FakeConnection(HRESULT compareResult, bool match, HRESULT propertiesResult = S_OK)
      : m_compareResult(compareResult), m_match(match), m_propertiesResult(propertiesResult) {}

  // The call is counted and the match written even when a failing result is scripted, so a test
  // can tell "asked and failed" from "not asked".
  HRESULT IsConnectedAs(IPropertySet*, VARIANT_BOOL* outMatch) override {
    ++compared;
    *outMatch = m_match ? VARIANT_TRUE : VARIANT_FALSE;
    return m_compareResult;
  }
  // Hands out null even when it reports success, so a default fake is a connection with no
  // property set at all.
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    *outProperties = nullptr;
    return m_propertiesResult;
  }

  // The methods from here on exist so that the class can be instantiated. They refuse with
  // E_NOTIMPL, apart from Reserved, which succeeds.
  HRESULT CreateServerObject(BSTR, BSTR, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT SetConnectionProperties(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT Connect(LONG) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return S_OK; }
  HRESULT get_IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetFactory(ILTVServerConnectionFactory*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin**) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectManager(IUnknown**) override { return E_NOTIMPL; }
  HRESULT RemoveCachedServerObject(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT get_NameObject(IName**) override { return E_NOTIMPL; }
  HRESULT putref_NameObject(IUnknown*) override { return E_NOTIMPL; }

  int compared = 0;

 private:
  // Private, so that a test can neither delete a fake nor put one on the stack; its life ends
  // through its reference count.
  ~FakeConnection() override = default;
  HRESULT m_compareResult;
  bool m_match;
  HRESULT m_propertiesResult;
};

// Pairs an owning pointer with a plain one to the same fake. The plain pointer gives access to the
// counters and is valid only while some reference, here or in the cache, keeps the object alive.
struct Held {
  ComPtr<ILTVServerConnectionImpl> impl;
  FakeConnection* object;
};
Held Fake(HRESULT compareResult, bool match, HRESULT propertiesResult = S_OK) {
  auto* object = new FakeConnection(compareResult, match, propertiesResult);
  return {ComPtr<ILTVServerConnectionImpl>::Adopt(object), object};
}

class LTVConnectionCacheTest : public ::testing::Test {
 protected:
  // Both pointers lead to the same cache object: one interface offers Add, Find and Remove, the
  // other Clear. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVConnectionCache, m_cache), S_OK);
    m_clear = m_cache.TryAs<ILTVConnectionCacheImpl>();
    ASSERT_TRUE(m_clear);
  }
  // A miss comes back as an empty pointer. The result code is kept in m_lastFind, since the return
  // value cannot carry both.
  ComPtr<ILTVServerConnection> Find() {
    ComPtr<ILTVServerConnection> found;
    m_lastFind = m_cache->Find(m_properties.Get(), found.Put());
    return found;
  }
  // The fake implements two interfaces, whose pointers may differ in address. Find answers with
  // ILTVServerConnection, so comparisons must use that one.
  static ILTVServerConnection* AsConnection(const Held& h) {
    return static_cast<ILTVServerConnection*>(h.object);
  }

  ComPtr<ILTVConnectionCache> m_cache;
  ComPtr<ILTVConnectionCacheImpl> m_clear;
  ComPtr<IPropertySet> m_properties = MakeProperties({{u"URL", Text(u"http://h/a")}});
  // Starts as a failure, so a check for S_OK or S_FALSE cannot pass before Find has run.
  HRESULT m_lastFind = E_UNEXPECTED;
};

TEST_F(LTVConnectionCacheTest, EmptyCacheFindsNothing) {
  EXPECT_FALSE(Find());
  // A miss is S_FALSE, which SUCCEEDED accepts. Callers must look at the pointer or the exact code
  // to tell it from a hit.
  EXPECT_EQ(m_lastFind, S_FALSE);
  EXPECT_EQ(m_clear->Clear(), S_OK);
}

// Add and Remove answer a null connection with E_FAIL, while Find answers a null in either
// argument with E_POINTER.
TEST_F(LTVConnectionCacheTest, NullArguments) {
  ComPtr<ILTVServerConnection> found;
  EXPECT_EQ(m_cache->Add(nullptr), E_FAIL);
  EXPECT_EQ(m_cache->Remove(nullptr), E_FAIL);
  EXPECT_EQ(m_cache->Find(nullptr, found.Put()), E_POINTER);
  EXPECT_EQ(m_cache->Find(m_properties.Get(), nullptr), E_POINTER);
}

TEST_F(LTVConnectionCacheTest, NewestMatchWinsAndOlderAreNotAsked) {
  Held older = Fake(S_OK, true);
  Held miss = Fake(S_OK, false);
  Held newer = Fake(S_OK, true);
  ASSERT_EQ(m_cache->Add(older.impl.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(newer.impl.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(miss.impl.Get()), S_OK);
  // The newest entry, "miss", is asked first and declines; "newer" then matches and ends the
  // search. That leaves one comparison on "miss" and none on "older".
  EXPECT_EQ(Find().Get(), AsConnection(newer));
  EXPECT_EQ(m_lastFind, S_OK);
  EXPECT_EQ(older.object->compared, 0);
  EXPECT_EQ(miss.object->compared, 1);
}

TEST_F(LTVConnectionCacheTest, FailingComparisonHidesOlderConnections) {
  Held older = Fake(S_OK, true);
  Held failing = Fake(E_UNEXPECTED, false);
  ASSERT_EQ(m_cache->Add(older.impl.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(failing.impl.Get()), S_OK);
  // The failing entry is newer, so the search stops there although "older" would have matched. The
  // error itself is not passed on: the caller sees an ordinary S_FALSE.
  EXPECT_FALSE(Find());
  EXPECT_EQ(m_lastFind, S_FALSE);
}

TEST_F(LTVConnectionCacheTest, HoldsOneReferencePerEntryUntilRemovedOrCleared) {
  Held a = Fake(S_OK, true);
  // Counts are taken relative to this one, so the test does not depend on how many references a
  // lone fake has.
  const LONG alone = a.object->ReferenceCount();
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
  // Adding the same connection twice makes two entries with a reference each; duplicates are not
  // merged.
  EXPECT_EQ(a.object->ReferenceCount(), alone + 2);

  // Added twice, removed once: the newer entry goes, the older still answers.
  ASSERT_EQ(m_cache->Remove(a.impl.Get()), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone + 1);
  EXPECT_EQ(Find().Get(), AsConnection(a));

  Held stranger = Fake(S_OK, true);
  // Removing a connection that was not added succeeds and leaves the references of the others as
  // they were.
  EXPECT_EQ(m_cache->Remove(stranger.impl.Get()), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone + 1);

  ASSERT_EQ(m_clear->Clear(), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone);
  EXPECT_FALSE(Find());
}

TEST_F(LTVConnectionCacheTest, RemoveRefusesAConnectionWithoutProperties) {
  Held broken = Fake(S_OK, true, E_FAIL);
  ASSERT_EQ(m_cache->Add(broken.impl.Get()), S_OK);
  // Remove fails when the connection cannot report its properties, and the entry stays in place,
  // as the Find below shows. The cast is needed because the literal is unsigned while HRESULT is
  // signed; the value is -1.
  EXPECT_EQ(m_cache->Remove(broken.impl.Get()), static_cast<HRESULT>(0xFFFFFFFF));
  EXPECT_EQ(Find().Get(), AsConnection(broken));
}

TEST_F(LTVConnectionCacheTest, ReleasesWhatIsLeftWithTheCache) {
  Held a = Fake(S_OK, true);
  const LONG alone = a.object->ReferenceCount();
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
  // Both pointers hold the same cache, so both must be dropped before it is destroyed and gives
  // back the reference it took in Add.
  m_clear = nullptr;
  m_cache = nullptr;
  EXPECT_EQ(a.object->ReferenceCount(), alone);
}

TEST_F(LTVConnectionCacheTest, FindsRealConnectionsByTheirProperties) {
  ComPtr<ILTVServerConnectionImpl> first;
  ComPtr<ILTVServerConnectionImpl> second;
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, first), S_OK);
  ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, second), S_OK);
  ComPtr<IPropertySet> other = MakeProperties({{u"URL", Text(u"http://h/b")}});
  ASSERT_EQ(first->SetConnectionProperties(m_properties.Get()), S_OK);
  ASSERT_EQ(second->SetConnectionProperties(other.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(first.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(second.Get()), S_OK);
  // The connection for the other URL is the newer one, so the search has to pass over it. TryAs
  // fetches the interface that Find returns, which makes the two pointers comparable.
  EXPECT_EQ(Find().Get(), first.TryAs<ILTVServerConnection>().Get());
  ASSERT_EQ(m_clear->Clear(), S_OK);
}

// The user index never changes the answer: every lookup gives what a walk over all entries,
// newest first, with the connections' own comparison gives.
class IndexedLookupTest : public LTVConnectionCacheTest {
 protected:
  struct Entry {
    ComPtr<ILTVServerConnectionImpl> impl;
    const char16_t* label;
  };
  // A real connection cached with these properties; URL is always the one site.
  ILTVServerConnectionImpl* Cache(const char16_t* label, ComPtr<IPropertySet> properties) {
    // Adds the connection to the cache and to m_entries in the same order, since Walk relies on
    // that order. EXPECT stands in for ASSERT because a function that returns a value cannot use
    // the latter. The plain pointer returned stays valid while m_entries holds its reference.
    ComPtr<ILTVServerConnectionImpl> connection;
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
    EXPECT_EQ(connection->SetConnectionProperties(properties.Get()), S_OK);
    EXPECT_EQ(m_cache->Add(connection.Get()), S_OK);
    m_entries.push_back({connection, label});
    return connection.Get();
  }
  // Takes out the newest matching entry, as Remove does in the cache, so the two lists stay in
  // step.
  void Uncache(ILTVServerConnectionImpl* connection) {
    ASSERT_EQ(m_cache->Remove(connection), S_OK);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
      if (it->impl.Get() != connection) continue;
      // Turns the reverse iterator into a forward one for the same element. With two entries and a
      // match on the last, it points to index 1; plain base() would point past the end. The loop
      // must stop afterwards, because erasing invalidates the iterator.
      m_entries.erase(std::next(it).base());
      break;
    }
  }
  // A connection that cannot report its properties, whose comparison answers as told.
  void CacheUnfiled(const char16_t* label, HRESULT compareResult, bool match) {
    // E_FAIL for the properties is what keeps the cache from learning the user. The local Held
    // goes away on return, and m_entries keeps the fake alive.
    Held held = Fake(compareResult, match, E_FAIL);
    EXPECT_EQ(m_cache->Add(held.impl.Get()), S_OK);
    m_entries.push_back({held.impl, label});
  }
  // The label a full walk answers, or "none": newest first, a failing comparison ends it.
  const char16_t* Walk(IPropertySet* lookup) {
    // This is the reference answer, found without the cache: it asks the connections themselves,
    // from the last added to the first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
      VARIANT_BOOL match = VARIANT_FALSE;
      if (FAILED(it->impl->IsConnectedAs(lookup, &match))) return u"none";
      if (match == VARIANT_TRUE) return it->label;
    }
    return u"none";
  }
  const char16_t* Indexed(IPropertySet* lookup) {
    ComPtr<ILTVServerConnection> found;
    // A miss passes this check too, since S_FALSE counts as success.
    EXPECT_EQ(SUCCEEDED(m_cache->Find(lookup, found.Put())), true);
    for (const Entry& e : m_entries) {
      // Compares object pointers, not properties, so that two connections with equal logins are
      // still told apart.
      if (found && e.impl.TryAs<ILTVServerConnection>().Get() == found.Get()) return e.label;
    }
    return u"none";
  }
  // Each lookup's expected label, checked against both the walk and the cache.
  void Expect(std::initializer_list<std::pair<ComPtr<IPropertySet>, const char16_t*>> cases) {
    int row = 0;
    for (const auto& [lookup, expected] : cases) {
      SCOPED_TRACE(row++);
      // Two checks separate two kinds of error. If the first fails, the expected label or the
      // connections' comparison is wrong; if only the second does, the cache departs from the
      // walk. The strings are built so that text is compared and not addresses.
      const std::u16string walked = Walk(lookup.Get());
      EXPECT_EQ(walked, std::u16string(expected));
      EXPECT_EQ(std::u16string(Indexed(lookup.Get())), walked);
    }
  }
  // A null argument leaves the property out, whereas an empty string stores an empty one. The
  // tests need both forms.
  static ComPtr<IPropertySet> Login(const char16_t* user, const char16_t* password) {
    ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(kSite)}});
    if (user) SetProperty(set.Get(), u"USER", Text(user));
    if (password) SetProperty(set.Get(), u"PASSWORD", Text(password));
    return set;
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when m_clear may still be empty.
    if (m_clear) m_clear->Clear();
  }

  static constexpr const char16_t* kSite = u"http://h/a";
  std::vector<Entry> m_entries;
};

TEST_F(IndexedLookupTest, SeveralEqualConnectionsGiveTheNewest) {
  Cache(u"ann-1", Login(u"ann", u"pw"));
  Cache(u"bob", Login(u"bob", u"pw"));
  Cache(u"ann-2", Login(u"Ann", u"pw"));
  Cache(u"anonymous-1", Login(nullptr, nullptr));
  Cache(u"anonymous-2", Login(u"", nullptr));
  // Adds twenty newer entries for "user0" to "user19", so that the matches sought below lie well
  // behind the newest entry.
  for (int i = 0; i < 20; ++i) {
    Cache(u"other", Login(platform::String::Format(u"user%d", i).c_str(), u"pw"));
  }
  // The USER here is a number and not text, a lookup that cannot be matched to any of the named
  // users but must still agree with the walk.
  ComPtr<IPropertySet> numberUser = Login(nullptr, nullptr);
  SetProperty(numberUser.Get(), u"USER", Int(7));
  // The rows show the matching rules. User names ignore case, so "ANN" finds the entry stored as
  // "Ann". A lookup without a password accepts any, while a wrong one finds nothing. A missing
  // user and an empty user are the same.
  Expect({{Login(u"ann", u"pw"), u"ann-2"},
          {Login(u"ANN", u"pw"), u"ann-2"},
          {Login(u"ann", nullptr), u"ann-2"},
          {Login(u"ann", u"wrong"), u"none"},
          {Login(u"bob", u"pw"), u"bob"},
          {Login(nullptr, nullptr), u"anonymous-2"},
          {Login(u"", nullptr), u"anonymous-2"},
          {Login(u"carol", u"pw"), u"none"},
          {numberUser, u"none"},
          {MakeProperties({{u"URL", Text(u"http://h/other")}, {u"USER", Text(u"ann")}}), u"none"}});
}

// Connections that cannot be filed by user are asked in their turn: one that answers every
// lookup wins while it is the newest, and one whose comparison fails hides all older ones.
TEST_F(IndexedLookupTest, ConnectionsThatCannotReportTheirPropertiesKeepTheirPlace) {
  ComPtr<IPropertySet> numberUser = Login(nullptr, nullptr);
  SetProperty(numberUser.Get(), u"USER", Int(7));
  Cache(u"ann-1", Login(u"ann", u"pw"));
  Cache(u"bob", Login(u"bob", u"pw"));
  Expect({{Login(u"ann", u"pw"), u"ann-1"}, {Login(u"bob", u"pw"), u"bob"}, {numberUser, u"none"}});

  // Now the newest entry, it wins every lookup below, even the one with a numeric user, ahead of
  // the exact matches for "ann" and "bob".
  CacheUnfiled(u"agreeable", S_OK, true);
  Expect({{Login(u"ann", u"pw"), u"agreeable"},
          {Login(u"bob", u"pw"), u"agreeable"},
          {numberUser, u"agreeable"}});
  // Filed by user but newer than "agreeable", so it answers for "ann". Lookups for other users
  // still reach "agreeable", which shows that both kinds of entry are kept in one common order.
  Cache(u"ann-2", Login(u"ann", u"pw"));
  Expect({{Login(u"ann", u"pw"), u"ann-2"},
          {Login(u"bob", u"pw"), u"agreeable"},
          {Login(nullptr, nullptr), u"agreeable"}});

  // As the newest entry it ends every lookup with nothing, although "ann-2" and "agreeable" would
  // both have answered.
  CacheUnfiled(u"failing", E_UNEXPECTED, false);
  Expect({{Login(u"ann", u"pw"), u"none"},
          {Login(u"bob", u"pw"), u"none"},
          {Login(u"carol", u"pw"), u"none"},
          {numberUser, u"none"}});
  // An entry newer than the failing one is found before the failure is reached. A lookup for "bob"
  // passes over it, meets the failure and ends empty; once it is removed, "ann" does the same.
  ILTVServerConnectionImpl* newest = Cache(u"ann-3", Login(u"ANN", u"pw"));
  Expect({{Login(u"ann", u"pw"), u"ann-3"}, {Login(u"bob", u"pw"), u"none"}});
  Uncache(newest);
  Expect({{Login(u"ann", u"pw"), u"none"}});
}

TEST_F(IndexedLookupTest, RemovalFallsBackToTheNextNewest) {
  ILTVServerConnectionImpl* first = Cache(u"ann-1", Login(u"ann", u"pw"));
  ILTVServerConnectionImpl* second = Cache(u"ann-2", Login(u"ann", u"pw"));
  Cache(u"bob", Login(u"bob", u"pw"));
  // Removing the newer of two equal logins must bring the older one back into view, not drop the
  // user altogether.
  Uncache(second);
  Expect({{Login(u"ann", u"pw"), u"ann-1"}, {Login(u"bob", u"pw"), u"bob"}});
  Uncache(first);
  Expect({{Login(u"ann", u"pw"), u"none"}, {Login(u"bob", u"pw"), u"bob"}});
  // A user whose entries have all been removed can be cached again, here with the name in other
  // letters.
  Cache(u"ann-3", Login(u"ANN", u"pw"));
  Expect({{Login(u"ann", u"pw"), u"ann-3"}});
}

TEST_F(IndexedLookupTest, APasswordChangeIsSeenByTheLookup) {
  Cache(u"ann-old", Login(u"ann", u"old"));
  ILTVServerConnectionImpl* changed = Cache(u"ann-new", Login(u"ann", u"old"));
  Expect({{Login(u"ann", u"old"), u"ann-new"}});
  // The newer connection now logs in with a new password: the old one answers the old password.
  ComPtr<IPropertySet> renewed = Login(u"ann", u"new");
  // The connection is changed while it sits in the cache and is not added again. Its user stays
  // "ann", so the lookup has to compare the password the connection holds now, not the one it had
  // when it was added. Its place as the newest is also kept, which is why a lookup without a
  // password still gives "ann-new".
  ASSERT_EQ(changed->SetConnectionProperties(renewed.Get()), S_OK);
  Expect({{Login(u"ann", u"old"), u"ann-old"},
          {Login(u"ann", u"new"), u"ann-new"},
          {Login(u"ann", nullptr), u"ann-new"}});
}

}  // namespace
}  // namespace ltv::test
