// RestServerInfo: binding to a connection's REST endpoint and reading the site's version from a
// local test site.
#include <gtest/gtest.h>

#include <memory>

#include "ConnectionTestSupport.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "connection/RestServerInfo.h"
#include "frame/ComObject.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IMessageChannel.h"
#include "support/AdminTestSupport.h"
#include "support/LocalHttpServer.h"

namespace ltv::test {
namespace {

// A connection that hands out a request object and a working set, as a connected one does.
class ConnectedStub final : public ConnectionImplStub<ConnectedStub, ILTVServerConnection4> {
 public:
  static constexpr const OLECHAR* kClassName = u"ConnectedStub";
  ConnectedStub(IUnknown* requester, IPropertySet* properties)
      : m_requester(requester), m_properties(properties) {}

  HRESULT get_Requester(IUnknown** out) override { return m_requester.CopyTo(out); }
  HRESULT get_ConnectionProperties(IPropertySet** out) override { return m_properties.CopyTo(out); }

  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT get_NameObject(IName**) override { return E_NOTIMPL; }
  HRESULT putref_NameObject(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetServerObjectNames(BSTR, ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT GetFolders(BSTR, IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT GetRequestValueObject(BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetRequestValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetServerVersion(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetServerObjectUrl(LONG, ILTVServerObjectName*, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override { return E_NOTIMPL; }
  HRESULT GetServiceMetadata(BSTR, BSTR, BSTR, IPropertySet**) override { return E_NOTIMPL; }

 private:
  ~ConnectedStub() override = default;
  ComPtr<IUnknown> m_requester;
  ComPtr<IPropertySet> m_properties;
};

class RestServerInfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<LocalHttpServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override { s_server->ClearLog(); }

  // A connection whose set names the REST URL as the catalog probe writes it ("RestURL").
  static ComPtr<ILTVServerConnection4> Connection(const char* restPath, bool withRequester = true) {
    ComPtr<IPropertySet> set = MakeProperties({{u"HTTPTIMEOUT", Int(10)}});
    if (restPath) {
      SetProperty(set.Get(), u"RestURL",
                  Variant::FromString(Bstr::FromUtf8(s_server->Url(restPath)).Get()));
    }
    ComPtr<IUnknown> requester;
    if (withRequester) {
      ComPtr<IMessageChannel> channel;
      EXPECT_EQ(BqCreateInstance(CLSID_HttpRequester, channel.Put()), S_OK);
      EXPECT_EQ(channel->put_Properties(set.Get()), S_OK);
      requester = channel.TryAs<IUnknown>();
    }
    return ComPtr<ILTVServerConnection4>::Adopt(new ConnectedStub(requester.Get(), set.Get()));
  }

  static inline std::unique_ptr<LocalHttpServer> s_server;
};

TEST_F(RestServerInfoTest, BindsAndReadsTheVersionOnce) {
  s_server->Answer("/s/rest/", 200, R"({"currentVersion":10.91,"folders":[]})");
  ComPtr<ILTVServerConnection4> connection = Connection("/s/rest");
  RestServerInfo record;
  ASSERT_EQ(record.Bind(connection.Get()), S_OK);
  EXPECT_TRUE(record.Bound());
  double version = 0;
  ASSERT_EQ(record.GetCurrentVersion(&version), S_OK);
  EXPECT_EQ(version, 10.91);
  const auto requests = s_server->RequestsTo("/s/rest/");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Field("f"), "json");
  EXPECT_EQ(record.GetCurrentVersion(nullptr), E_POINTER);
}

TEST_F(RestServerInfoTest, RefusesWhatItCannotBindTo) {
  s_server->Answer("/v/rest/", 200, R"({"folders":[]})");
  RestServerInfo record;
  EXPECT_EQ(record.Bind(nullptr), E_FAIL);
  EXPECT_EQ(record.Bind(Connection(nullptr).Get()), E_FAIL);
  EXPECT_EQ(record.Bind(Connection("/v/rest", false).Get()), E_FAIL);
  EXPECT_TRUE(s_server->Requests().empty());
  // A site that names no version leaves the record unbound.
  EXPECT_TRUE(FAILED(record.Bind(Connection("/v/rest").Get())));
  EXPECT_FALSE(record.Bound());
  s_server->Answer("/x/rest/", 404, R"({"error":{"code":404}})");
  EXPECT_TRUE(FAILED(record.Bind(Connection("/x/rest").Get())));
  EXPECT_FALSE(record.Bound());
}

}  // namespace
}  // namespace ltv::test
