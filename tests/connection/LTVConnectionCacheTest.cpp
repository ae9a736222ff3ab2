// LTVConnectionCache: newest-first lookup, removal, clearing and the references it holds.
#include <gtest/gtest.h>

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
  FakeConnection(HRESULT compareResult, bool match, HRESULT propertiesResult = S_OK)
      : m_compareResult(compareResult), m_match(match), m_propertiesResult(propertiesResult) {}

  HRESULT IsConnectedAs(IPropertySet*, VARIANT_BOOL* outMatch) override {
    ++compared;
    *outMatch = m_match ? VARIANT_TRUE : VARIANT_FALSE;
    return m_compareResult;
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    *outProperties = nullptr;
    return m_propertiesResult;
  }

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
  ~FakeConnection() override = default;
  HRESULT m_compareResult;
  bool m_match;
  HRESULT m_propertiesResult;
};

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
  void SetUp() override {
    ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVConnectionCache, m_cache), S_OK);
    m_clear = m_cache.TryAs<ILTVConnectionCacheImpl>();
    ASSERT_TRUE(m_clear);
  }
  ComPtr<ILTVServerConnection> Find() {
    ComPtr<ILTVServerConnection> found;
    m_lastFind = m_cache->Find(m_properties.Get(), found.Put());
    return found;
  }
  static ILTVServerConnection* AsConnection(const Held& h) {
    return static_cast<ILTVServerConnection*>(h.object);
  }

  ComPtr<ILTVConnectionCache> m_cache;
  ComPtr<ILTVConnectionCacheImpl> m_clear;
  ComPtr<IPropertySet> m_properties = MakeProperties({{u"URL", Text(u"http://h/a")}});
  HRESULT m_lastFind = E_UNEXPECTED;
};

TEST_F(LTVConnectionCacheTest, EmptyCacheFindsNothing) {
  EXPECT_FALSE(Find());
  EXPECT_EQ(m_lastFind, S_FALSE);
  EXPECT_EQ(m_clear->Clear(), S_OK);
}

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
  EXPECT_FALSE(Find());
  EXPECT_EQ(m_lastFind, S_FALSE);
}

TEST_F(LTVConnectionCacheTest, HoldsOneReferencePerEntryUntilRemovedOrCleared) {
  Held a = Fake(S_OK, true);
  const LONG alone = a.object->ReferenceCount();
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone + 2);

  // Added twice, removed once: the newer entry goes, the older still answers.
  ASSERT_EQ(m_cache->Remove(a.impl.Get()), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone + 1);
  EXPECT_EQ(Find().Get(), AsConnection(a));

  Held stranger = Fake(S_OK, true);
  EXPECT_EQ(m_cache->Remove(stranger.impl.Get()), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone + 1);

  ASSERT_EQ(m_clear->Clear(), S_OK);
  EXPECT_EQ(a.object->ReferenceCount(), alone);
  EXPECT_FALSE(Find());
}

TEST_F(LTVConnectionCacheTest, RemoveRefusesAConnectionWithoutProperties) {
  Held broken = Fake(S_OK, true, E_FAIL);
  ASSERT_EQ(m_cache->Add(broken.impl.Get()), S_OK);
  EXPECT_EQ(m_cache->Remove(broken.impl.Get()), static_cast<HRESULT>(0xFFFFFFFF));
  EXPECT_EQ(Find().Get(), AsConnection(broken));
}

TEST_F(LTVConnectionCacheTest, ReleasesWhatIsLeftWithTheCache) {
  Held a = Fake(S_OK, true);
  const LONG alone = a.object->ReferenceCount();
  ASSERT_EQ(m_cache->Add(a.impl.Get()), S_OK);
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
  EXPECT_EQ(Find().Get(), first.TryAs<ILTVServerConnection>().Get());
  ASSERT_EQ(m_clear->Clear(), S_OK);
}

}  // namespace
}  // namespace ltv::test
