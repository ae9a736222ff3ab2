// The services of a REST listing read from its answer as it is parsed: what the answer's JSON
// says counts as a tree of it would say it (the last of two members, the text of a number, an
// error object), and the names come out in the answer's order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "connection/RestServiceListReader.h"
#include "platform/data/JsonEvents.h"
#include "platform/http/HttpResults.h"
#include "support/HostileRoutes.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv::test {
namespace {

using platform::String;

class RestServiceListReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    m_site.SetCatalogAbsent(404);
    ASSERT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, m_connection), S_OK);
    ComPtr<IPropertySet> set = MakeProperties(
        {{u"URL", Text(String::FromUtf8(m_site.Url("/rest/services")).c_str())}});
    ComPtr<ILTVServerConnectionImpl> impl = m_connection.TryAs<ILTVServerConnectionImpl>();
    ASSERT_EQ(impl->SetConnectionProperties(set.Get()), S_OK);
    ASSERT_EQ(impl->Connect(0), S_OK);
  }

  // Lists the root against `answer`: the result, and each name handed out as "name url".
  HRESULT List(const std::string& answer, std::vector<std::string>& listed) {
    m_hostile.Answer(HostileRoutes::kListing, answer);
    listed.clear();
    ComPtr<ILTVEnumServerObjectName> names;
    const HRESULT hr = m_connection->get_ServerObjectNames(names.Put());
    if (FAILED(hr)) return hr;
    for (;;) {
      ComPtr<ILTVServerObjectName> name;
      if (names->Next(name.Put()) != S_OK) break;
      Bstr text;
      Bstr url;
      name->get_Name(text.Put());
      name->get_URL(url.Put());
      listed.push_back(text.ToUtf8() + " " + url.ToUtf8());
    }
    return hr;
  }

  // The URL the connection makes for a service of type MapServer.
  std::string Made(const std::string& name) const {
    return m_site.Url("/rest/services/" + name + "/MapServer");
  }

  static std::u16string ErrorText() {
    ComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.Put()) != S_OK || !error) return {};
    Bstr text;
    error->GetDescription(text.Put());
    return std::u16string(text.View());
  }

  LocalTestSite m_site{ServerTls::None, "/site"};
  HostileRoutes m_hostile{m_site};
  ComPtr<ILTVServerConnection4> m_connection;
};

TEST_F(RestServiceListReaderTest, TheAnswersJsonCountsAsItsTreeWouldSay) {
  struct Case {
    const char* what;
    std::string services;  // the answer's members after "currentVersion"
    std::vector<std::string> listed;
  };
  const std::string site = m_site.Url("/rest/services/Own/MapServer");
  const Case cases[] = {
      {"the last of two services arrays", R"("services":[{"name":"..","type":"MapServer"}],)"
                                          R"("services":[{"name":"B","type":"MapServer"}])",
       {"B " + Made("B")}},
      {"the last of two names", R"("services":[{"name":"A","type":"MapServer","name":"C"}])",
       {"C " + Made("C")}},
      {"a number as a name", R"("services":[{"name":12.5,"type":"MapServer"}])",
       {"12.5 " + Made("12.5")}},
      {"members of a nested object",
       R"("services":[{"name":"D","extra":{"name":"x","url":"y"},"type":"MapServer"}])",
       {"D " + Made("D")}},
      {"an own URL on the site and one elsewhere",
       R"("services":[{"name":"Own","type":"MapServer","url":")" + site + R"("},)"
       R"({"name":"E","type":"MapServer","url":"http://elsewhere.example/E/MapServer"}])",
       {"Own " + site, "E " + Made("E")}},
      {"an error member that is no object",
       R"("error":"none","services":[{"name":"F","type":"MapServer"}])", {"F " + Made("F")}},
      {"an empty array", R"("services":[])", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> listed;
    EXPECT_EQ(List(R"({"currentVersion":11.1,)" + c.services + "}", listed), S_OK);
    EXPECT_EQ(listed, c.listed);
  }
}

TEST_F(RestServiceListReaderTest, AnAnswerWithoutAListOfServicesFails) {
  struct Case {
    const char* what;
    std::string answer;
    HRESULT expected;
  };
  const Case cases[] = {
      {"no services", R"({"currentVersion":11.1})", E_FAIL},
      {"services that are an object", R"({"services":{"name":"A","type":"MapServer"}})", E_FAIL},
      {"a services array followed by another member of that name",
       R"({"services":[{"name":"A","type":"MapServer"}],"services":null})", E_FAIL},
      {"an element that is no object", R"({"services":[{"name":"A","type":"MapServer"},7]})",
       E_FAIL},
      {"a name that is an object", R"({"services":[{"name":{"a":1},"type":"MapServer"}]})",
       E_FAIL},
      {"an array as the answer", R"([{"name":"A","type":"MapServer"}])", E_FAIL},
      {"an answer cut short", R"({"services":[{"name":"A","type":"MapServer"})",
       platform::E_HTTP_ENDPOINT_UNSUPPORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> listed;
    EXPECT_EQ(List(c.answer, listed), c.expected);
  }
}

// A listing answered with an error object fails as any request does, with the server's message.
TEST_F(RestServiceListReaderTest, AnErrorObjectFailsTheListingWithTheServersMessage) {
  std::vector<std::string> listed;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(List(R"({"services":[{"name":"A","type":"MapServer"}],)"
                 R"("error":{"code":403,"message":"Not yours"}})",
                 listed),
            platform::E_HTTP_ACCESS_DENIED);
  EXPECT_EQ(ErrorText(), u"Not yours");
}

// An answer read after another (the one after a renewed token) keeps nothing of the first.
TEST_F(RestServiceListReaderTest, ASecondAnswerKeepsNothingOfTheFirst) {
  RestServiceListReader reader([](RestServiceListReader::Listed&) { return S_OK; });
  std::u16string error;
  ASSERT_EQ(platform::json::ParseEvents(
                R"({"services":[{"name":"A","type":"MapServer"}],"error":{"code":498}})", reader,
                error),
            S_OK);
  ASSERT_EQ(platform::json::ParseEvents(R"({"currentVersion":11.1})", reader, error), S_OK);
  RestServiceList::Records records;
  EXPECT_EQ(reader.Finish(records), E_FAIL);
  EXPECT_EQ(records.Count(), 0);
}

// The URL kept for a listed service without one of its own is the one the connection makes for
// its name and type, whatever the type before it was.
TEST_F(RestServiceListReaderTest, AListedServiceGetsTheConnectionsOwnUrl) {
  const std::pair<std::u16string, std::u16string> services[] = {
      {u"Parcels", u"MapServer"},    {u"Roads/Main St", u"FeatureServer"},
      {u"Roads/Main", u"MapServer"}, {u"Gr\u00fcn", u"MapServer"},
      {u"Water", u"GeocodeServer"},  {u"a~b_c-d.e", u"FeatureServer"}};
  const ComPtr<ILTVServerConnectionImpl2> impl = m_connection.TryAs<ILTVServerConnectionImpl2>();
  ASSERT_TRUE(impl);
  std::string answer = R"({"currentVersion":11.1,"services":[)";
  std::vector<std::string> expected;
  for (const auto& [name, type] : services) {
    if (answer.back() != '[') answer += ',';
    answer +=
        R"({"name":")" + String(name).ToUtf8() + R"(","type":")" + String(type).ToUtf8() + "\"}";
    Bstr made;
    ASSERT_EQ(impl->GetServiceUrl(1, Bstr(name).Get(), Bstr(type).Get(), nullptr, made.Put()),
              S_OK);
    expected.push_back(String(name).ToUtf8() + " " + made.ToUtf8());
  }
  answer += "]}";
  std::vector<std::string> listed;
  ASSERT_EQ(List(answer, listed), S_OK);
  EXPECT_EQ(listed, expected);
}

// A listed service of an extension type without its service type is listed with the URL the
// connection makes for it, or refused as the connection refuses that URL (on a site).
TEST_F(RestServiceListReaderTest, AnExtensionTypeIsListedOrRefusedAsTheConnectionNamesIt) {
  const ComPtr<ILTVServerConnectionImpl2> impl = m_connection.TryAs<ILTVServerConnectionImpl2>();
  ASSERT_TRUE(impl);
  Bstr made;
  const HRESULT refused =
      impl->GetServiceUrl(1, Bstr(u"Odd").Get(), Bstr(u"OddExtension").Get(), nullptr, made.Put());
  std::vector<std::string> listed;
  SetErrorInfo(0, nullptr);
  const HRESULT hr = List(
      R"({"services":[{"name":"Parcels","type":"MapServer"},{"name":"Odd","type":"OddExtension"}]})",
      listed);
  EXPECT_EQ(hr, refused);
  if (FAILED(refused)) {
    EXPECT_EQ(ErrorText(), u"The site's service list holds a service that cannot be listed: \"Odd\".");
  } else {
    EXPECT_EQ(listed, (std::vector<std::string>{"Parcels " + Made("Parcels"),
                                                "Odd " + made.ToUtf8()}));
  }
}

}  // namespace
}  // namespace ltv::test
