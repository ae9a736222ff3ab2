// Feature service JSON: the full extent of the layers, the type check, refused answers and the
// list entry read with the connection's service URL.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "support/AdminTestSupport.h"
#include "tests/model/ValueTestSupport.h"
#include "vdpadmin/FeatureServiceJson.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

// Tests how feature service JSON is read into a configuration, written back from it, and read into
// a list entry. Configurations and entries are real classes made by CLSID; the functions under
// test take them through their general interfaces, and the checks read the results back through
// those and the more special ones. A parameterized test covers the extent of the layers, while
// plain tests cover type, refusals and rewriting. For list entries a fake connection supplies the
// service URL and records the question it was asked.
ComPtr<IVDPServerObjectConfiguration> NewConfiguration() {
  return CreateByClsid<IVDPServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
}

// Wraps the layers in the smallest document these tests need for a successful read. The argument
// is raw JSON text, so "[]" gives a document with an empty layers array.
std::string Service(const std::string& layers) {
  return R"({"adminServiceInfo":{"name":"Parcels","type":"FeatureServer"},"layers":)" + layers +
         "}";
}

// The name becomes part of the test's name, so GoogleTest needs it unique and without spaces or
// punctuation. The extent is xmin, ymin, xmax, ymax; without a value the configuration must give
// no extent object.
struct ExtentCase {
  const char* name;
  std::string layers;
  std::optional<std::array<double, 4>> extent;
};

class FeatureServiceExtent : public ::testing::TestWithParam<ExtentCase> {};

TEST_P(FeatureServiceExtent, FullExtentOfTheLayers) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  // The reader fills the object through its general interface, and the extent is then read from
  // the same object through the special one.
  ASSERT_EQ(ltv::detail::ReadServiceConfiguration(Json(Service(GetParam().layers).c_str()).Get(),
                                                  u"", c.TryAs<IServerObjectConfiguration>().Get()),
            S_OK);
  ComPtr<IExtent> extent;
  ASSERT_EQ(c->get_Extent(extent.Put()), S_OK);
  // A missing extent is told by a null pointer together with S_OK, not by an error code. Asserting
  // here also keeps the lines below from using an extent or an expected value that is not there.
  ASSERT_EQ(static_cast<bool>(extent), GetParam().extent.has_value());
  if (!extent) return;
  std::array<double, 4> box{};
  ASSERT_EQ(extent->QueryCoords(&box[0], &box[1], &box[2], &box[3]), S_OK);
  // Compared exactly. Each expected number is one of the numbers in the JSON, so no rounding is
  // allowed for.
  EXPECT_EQ(box, *GetParam().extent);
}

// The result spans the layers by smallest minimum and largest maximum: TwoLayers has xmin min(0,
// 5) = 0, ymin min(0, -5) = -5, xmax max(10, 20) = 20 and ymax max(10, 8) = 10. An extent that
// lacks a member is passed over whole; using its -1 values would give -1, -1 instead of 2, 3. In
// AtTheStartValue an xmin of 10000000 must give no extent, while the far west and far east layers
// pin that large coordinates on either side come through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Layers, FeatureServiceExtent,
    ::testing::Values(ExtentCase{"TwoLayers",
                                 R"([{"extent":{"xmin":0,"ymin":0,"xmax":10,"ymax":10}},
                      {"extent":{"xmin":5,"ymin":-5,"xmax":20,"ymax":8}}])",
                                 std::array<double, 4>{0, -5, 20, 10}},
                      ExtentCase{"AtTheStartValue",
                                 R"([{"extent":{"xmin":10000000,"ymin":0,"xmax":10,"ymax":10}}])",
                                 std::nullopt},
                      ExtentCase{"WithoutExtents", R"([{"id":0},{"extent":null}])", std::nullopt},
                      ExtentCase{"ExtentWithoutYmaxPassedOver",
                                 R"([{"extent":{"xmin":-1,"ymin":-1,"xmax":1}},
                      {"extent":{"xmin":2,"ymin":3,"xmax":4,"ymax":5}}])",
                                 std::array<double, 4>{2, 3, 4, 5}},
                      ExtentCase{"NoLayers", "[]", std::nullopt},
                      // Real layers in web coordinates: far west, far east, with fractions.
                      ExtentCase{"FarWestLayer",
                                 R"([{"extent":{"xmin":-17800000,"ymin":2100000,
                                                "xmax":-17200000,"ymax":2500000}}])",
                                 std::array<double, 4>{-17800000, 2100000, -17200000, 2500000}},
                      ExtentCase{"FarEastLayer",
                                 R"([{"extent":{"xmin":16000000,"ymin":-4500000,
                                                "xmax":17000000,"ymax":-3000000}}])",
                                 std::array<double, 4>{16000000, -4500000, 17000000, -3000000}},
                      ExtentCase{"FractionalCoordinates",
                                 R"([{"extent":{"xmin":-13627361.82,"ymin":4544761.25,
                                                "xmax":-13619809.46,"ymax":4552429.71}}])",
                                 std::array<double, 4>{-13627361.82, 4544761.25, -13619809.46,
                                                       4552429.71}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FeatureServiceJson, TypeFromTheJsonInAnyLetterCaseAndRefusedAnswers) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  const ComPtr<IServerObjectConfiguration> generic = c.TryAs<IServerObjectConfiguration>();
  // This document has no layers member, and the read must succeed all the same.
  ASSERT_EQ(ltv::detail::ReadServiceConfiguration(
                Json(R"({"adminServiceInfo":{"name":"A","type":"featureSERVER"}})").Get(), u"",
                generic.Get()),
            S_OK);
  // Letter case is ignored for the check alone; the text is kept as the JSON spells it.
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_TypeName), u"featureSERVER");
  // Without the member the switch is read as false.
  EXPECT_EQ(ValueOf(c.Get(), &IVDPServerObjectConfiguration::get_AllowGeometryUpdates),
            VARIANT_FALSE);

  // The cases are another type, no type, an empty name with an unknown type, and no
  // adminServiceInfo at all. They reuse the object filled above, so a refused read that changes
  // the name would show.
  for (const char* refused :
       {R"({"adminServiceInfo":{"name":"B","type":"MapServer"}})",
        R"({"adminServiceInfo":{"name":"B"}})", R"({"adminServiceInfo":{"name":"","type":"x"}})",
        R"({"name":"B"})"}) {
    // Names the JSON text in a failure message, as the loop's checks share the same lines.
    SCOPED_TRACE(refused);
    EXPECT_EQ(ltv::detail::ReadServiceConfiguration(Json(refused).Get(), u"", generic.Get()),
              E_FAIL);
    // Still the name from the successful read, so the refusal has to come before the name is set.
    EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_Name), u"A");
  }
  EXPECT_EQ(ltv::detail::ReadServiceConfiguration(nullptr, u"", generic.Get()), E_FAIL);

  // A layer that is not an object fails after the texts were set, with no extent.
  ASSERT_EQ(
      ltv::detail::ReadServiceConfiguration(
          Json(Service(R"([{"extent":{"xmin":0,"ymin":0,"xmax":1,"ymax":1}},3])").c_str()).Get(),
          u"", generic.Get()),
      E_FAIL);
  // The name has changed from "A", which sets this late failure apart from the refusals above.
  EXPECT_EQ(TextOf(generic.Get(), &IServerObjectConfiguration::get_Name), u"Parcels");
  EXPECT_NE(TextOf(c.Get(), &IVDPServerObjectConfiguration::get_Layers), u"");
  ComPtr<IExtent> extent;
  ASSERT_EQ(c->get_Extent(extent.Put()), S_OK);
  // The first layer has a complete extent of 0, 0, 1, 1, yet none may be kept once a later layer
  // fails.
  EXPECT_FALSE(extent);
  // A null JSON is E_POINTER when updating, though reading one is E_FAIL.
  EXPECT_EQ(ltv::detail::UpdateServiceJson(nullptr, generic.Get()), E_POINTER);
  // An empty object is refused, while the next test's JSON, which has an adminServiceInfo, is
  // accepted.
  EXPECT_EQ(ltv::detail::UpdateServiceJson(Json("{}").Get(), generic.Get()), E_FAIL);
}

TEST(FeatureServiceJson, ZeroRecordCountLeavesTheCountsAndRewritesTheSwitch) {
  ComPtr<IVDPServerObjectConfiguration> c = NewConfiguration();
  // A count of 0 means that the JSON's own counts stay: both the service's 10 and the layer's 10
  // must survive the update.
  ASSERT_EQ(c->put_MaxRecordCount(0), S_OK);
  // The switch starts as "false" here and is not set on the configuration, so the expected "true"
  // cannot come from this text.
  ComPtr<IJsonObject> json = Json(
      R"({"maxRecordCount":10,"allowGeometryUpdates":"false","adminServiceInfo":{"name":"n"},
          "layers":[{"maxRecordCount":10}]})");
  ASSERT_EQ(ltv::detail::UpdateServiceJson(json.Get(), c.TryAs<IServerObjectConfiguration>().Get()),
            S_OK);
  Bstr text;
  ASSERT_EQ(json->ToText(0, text.Put()), S_OK);
  // Compared as text because the order matters too: the switch stood second and is expected last,
  // as a member taken out and added again. Its value is the string "true", not a JSON boolean.
  EXPECT_EQ(text.ToUtf8(), R"({"maxRecordCount":10,"adminServiceInfo":{"name":"n"},)"
                           R"("layers":[{"maxRecordCount":10}],"allowGeometryUpdates":"true"})");
}

// A connection of the test's own that answers service URLs and records what it was asked.
class FakeConnection final : public ltv::test::ConnectionImplStub<FakeConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeConnection";

  // A test sets a failure code here to play a connection that cannot give a URL.
  HRESULT m_urlResult = S_OK;
  // Starts at a value that differs from the expected 1, as m_askedWithParent starts at true where
  // false is expected, so the checks cannot pass unless GetServiceUrl was called.
  LONG m_askedKind = -1;
  bool m_askedWithParent = true;

  HRESULT Reserved() override { return E_NOTIMPL; }
  HRESULT GetServiceUrl(LONG kind, BSTR name, BSTR type, BSTR parentType, BSTR* outUrl) override {
    // Recorded before the failure check, so a refused question is seen as well.
    m_askedKind = kind;
    m_askedWithParent = parentType != nullptr;
    if (FAILED(m_urlResult)) return m_urlResult;
    const std::u16string url =
        u"http://127.0.0.1/rest/services/" + std::u16string(name) + u"/" + std::u16string(type);
    *outUrl = SysAllocString(url.c_str());
    // The caller now owns the string and frees it, as usual for a COM out parameter.
    return S_OK;
  }

 private:
  // Private, so that a test cannot delete the object or put it on the stack; its life ends through
  // Release.
  ~FakeConnection() override = default;
};

// Asks for the general entry interface; the tests reach the URL and the database members with
// TryAs on the same object.
ComPtr<IServerObjectConfigurationInfo2> NewEntry() {
  return CreateByClsid<IServerObjectConfigurationInfo2>(CLSID_VDPServerObjectConfigurationInfo);
}

// The switch is text with a capital letter and the data source name lies two levels down, so the
// reader has to handle both.
constexpr const char* kListed = R"({"serviceDescription":"Lots","maxRecordCount":900,
    "allowGeometryUpdates":"True",
    "adminServiceInfo":{"name":"Lots","type":"FeatureServer",
                        "database":{"datasource":{"name":"gis"}}}})";

TEST(FeatureServiceJson, ListEntryTakesTheConnectionsRestUrl) {
  ComPtr<IServerObjectConfigurationInfo2> entry = NewEntry();
  // The plain pointer is kept to reach the recorded members. It owns nothing and is valid while
  // held keeps its reference.
  auto* connection = new FakeConnection();
  ComPtr<ILTVServerConnectionImpl2> held = ComPtr<ILTVServerConnectionImpl2>::Adopt(connection);
  ASSERT_EQ(ltv::detail::ReadServiceListEntry(Json(kListed).Get(), held.Get(), entry.Get()), S_OK);
  // The entry must ask for kind 1 and pass a null parent type.
  EXPECT_EQ(connection->m_askedKind, 1);
  EXPECT_FALSE(connection->m_askedWithParent);
  EXPECT_EQ(TextOf(entry.Get(), &IServerObjectConfigurationInfo::get_Name), u"Lots");
  EXPECT_EQ(TextOf(entry.Get(), &IServerObjectConfigurationInfo::get_Description), u"Lots");
  // The fake builds this address from the arguments, so the match also shows that the name and
  // type were passed in the right order.
  EXPECT_EQ(TextOf(entry.TryAs<IServerObjectConfigurationInfoImpl>().Get(),
                   &IServerObjectConfigurationInfoImpl::get_URL),
            u"http://127.0.0.1/rest/services/Lots/FeatureServer");
  ComPtr<IVDPServerObjectConfigurationInfo> vdp = entry.TryAs<IVDPServerObjectConfigurationInfo>();
  EXPECT_EQ(TextOf(vdp.Get(), &IVDPServerObjectConfigurationInfo::get_DatasourceName), u"gis");
  EXPECT_EQ(ValueOf(vdp.Get(), &IVDPServerObjectConfigurationInfo::get_MaxRecordCount), 900);
  // "True" has to count as true despite its capital letter.
  EXPECT_EQ(ValueOf(vdp.Get(), &IVDPServerObjectConfigurationInfo::get_AllowGeometryUpdates),
            VARIANT_TRUE);
}

TEST(FeatureServiceJson, ListEntryFailuresSetNothing) {
  ComPtr<IServerObjectConfigurationInfo2> entry = NewEntry();
  auto* connection = new FakeConnection();
  ComPtr<ILTVServerConnectionImpl2> held = ComPtr<ILTVServerConnectionImpl2>::Adopt(connection);
  connection->m_urlResult = E_INVALIDARG;
  // The connection's own code must come through unchanged, not turned into E_FAIL.
  EXPECT_EQ(ltv::detail::ReadServiceListEntry(Json(kListed).Get(), held.Get(), entry.Get()),
            E_INVALIDARG);
  // Without a connection there is nothing to ask for the URL, and the entry is refused.
  EXPECT_EQ(ltv::detail::ReadServiceListEntry(Json(kListed).Get(), nullptr, entry.Get()), E_FAIL);
  // The connection still answers E_INVALIDARG, so E_FAIL shows that the wrong type decides the
  // result and not the URL request.
  EXPECT_EQ(ltv::detail::ReadServiceListEntry(
                Json(R"({"adminServiceInfo":{"name":"Lots","type":"MapServer"}})").Get(),
                held.Get(), entry.Get()),
            E_FAIL);
  // One check serves the three failed reads above, as they share the entry and a name set by one
  // of them would still be there.
  EXPECT_EQ(TextOf(entry.Get(), &IServerObjectConfigurationInfo::get_Name), u"");
  EXPECT_EQ(ltv::detail::ReadServiceListEntry(nullptr, held.Get(), entry.Get()), E_FAIL);
}

}  // namespace
