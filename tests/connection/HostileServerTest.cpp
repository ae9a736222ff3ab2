// The connection against a hostile site: answers that drip, flood, inject and name what the
// library must not take over, served by the hostile routes of the local test site.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "ListingTestSupport.h"
#include "support/HostileRoutes.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"
#include "platform/http/HttpResults.h"
#include "support/PeakMemory.h"

namespace ltv::test {
namespace {

using platform::String;
using Clock = std::chrono::steady_clock;

class HostileServerTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterLibraryClasses(); }

  // Connects to `url` with a time-out of `seconds`; the connect's result.
  HRESULT Connect(const std::string& url, LONG seconds, ComPtr<ILTVServerConnection4>& out) {
    EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, out), S_OK);
    ComPtr<IPropertySet> set = MakeProperties(
        {{u"URL", Text(String::FromUtf8(url).c_str())}, {u"HTTPTIMEOUT", Int(seconds)}});
    ComPtr<ILTVServerConnectionImpl> impl = out.TryAs<ILTVServerConnectionImpl>();
    EXPECT_EQ(impl->SetConnectionProperties(set.Get()), S_OK);
    return impl->Connect(0);
  }

  // The description of the thread's error object.
  static std::u16string ErrorText() {
    ComPtr<IErrorInfo> error;
    if (GetErrorInfo(0, error.Put()) != S_OK || !error) return {};
    Bstr text;
    error->GetDescription(text.Put());
    return std::u16string(text.View());
  }

  LocalTestSite m_site{ServerTls::None, "/site"};
  HostileRoutes m_hostile{m_site};
};

// A drip on any road of a connect or a listing ends at the connection's time-out (2 s), long
// before the answer would be complete (60 s).
TEST_F(HostileServerTest, ADripOnAnyRoadEndsAtTheTimeOut) {
  struct Road {
    const char* name;
    const char* path;
    bool catalogAbsent;
  };
  const Road roads[] = {{"catalog", "/services", false},
                        {"info", HostileRoutes::kInfo, false},
                        {"listing", HostileRoutes::kListing, true}};
  const std::string slow = std::string(300, ' ') + "{}";
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    // A site of its own for each road: a drip stays on its route.
    LocalTestSite site{ServerTls::None, "/site"};
    HostileRoutes hostile{site};
    site.SetCatalogAbsent(road.catalogAbsent ? 404 : 0);
    hostile.Drip(road.path, slow, 200);
    ComPtr<ILTVServerConnection4> connection;
    const auto start = Clock::now();
    EXPECT_EQ(Connect(site.Url("/rest/services"), 2, connection), platform::E_HTTP_TIMEOUT);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_GE(seconds, 1.5);
    EXPECT_LT(seconds, 5.0);
  }
}

TEST_F(HostileServerTest, ADripOnAFoldersListingEndsAtTheTimeOut) {
  m_site.SetCatalogAbsent(404);
  m_site.AddFolder("Roads");
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(Connect(m_site.Url("/rest/services"), 2, connection), S_OK);
  m_hostile.Drip("/rest/services/Roads", std::string(300, ' ') + "{}", 200);
  ComPtr<ILTVEnumServerObjectName> names;
  const auto start = Clock::now();
  EXPECT_EQ(connection->GetServerObjectNames(Bstr(u"Roads").Get(), names.Put()),
            platform::E_HTTP_TIMEOUT);
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
}

// An owning-system URL far longer than any URL is refused with a text, and its answer costs
// memory in proportion to its size.
TEST_F(HostileServerTest, AnOverlongOwningSystemUrlIsRefused) {
  const std::string info = R"({"currentVersion":11.1,"owningSystemUrl":"https://)" +
                           std::string(8u << 20, 'a') + "\"}";
  m_site.SetInfo(info);
  ComPtr<ILTVServerConnection4> connection;
  const bool measured = PeakMemory::Available();
  std::size_t peak = 0;
  {
    PeakMemory memory;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Connect(m_site.Url("/rest/services"), 20, connection), E_FAIL);
    peak = memory.Peak();
  }
  EXPECT_EQ(ErrorText(),
            u"The site's owningSystemUrl holds 8388616 characters; a URL the connection takes has "
            u"at most 32768.");
  if (measured) {
    const double ratio = static_cast<double>(peak) / static_cast<double>(info.size());
    RecordProperty("PeakToAnswer", std::to_string(ratio));
    // The body held once: the long string is cut while it is parsed, never held whole.
    EXPECT_LT(ratio, 4.0) << "peak " << peak << " bytes for an answer of " << info.size();
  }
}

// A listed service the library cannot name as the server does is refused with a text naming
// it, never listed with a text dropped.
TEST_F(HostileServerTest, AListedServiceThatCannotBeNamedIsRefusedByName) {
  struct Case {
    const char* what;
    std::string jsonName;
    HRESULT expected;
    std::u16string text;
  };
  const std::string longName(100 * 1024, 'n');
  const Case cases[] = {
      {"a name of 100 KiB", "\"" + longName + "\"", E_FAIL,
       u"The site's service list holds a text of 102400 characters for the service \"" +
           std::u16string(64, u'n') + u"...\"; the longest a listing takes is 32768."},
      {"a name longer than an entry holds", "\"" + std::string(121, 'm') + "\"", E_INVALIDARG,
       u"The site's service list holds a service that cannot be listed: \"" +
           std::u16string(64, u'm') + u"...\"."},
      {"a \"..\" segment", "\"Roads/..\"", E_INVALIDARG,
       u"The site's service list holds a service that cannot be listed: \"Roads/..\"."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_site.SetCatalogAbsent(404);
    ComPtr<ILTVServerConnection4> connection;
    ASSERT_EQ(Connect(m_site.Url("/rest/services"), 10, connection), S_OK);
    m_hostile.Answer(HostileRoutes::kListing,
                     HostileRoutes::ServiceListingOf({"\"Parcels\"", c.jsonName}));
    ComPtr<ILTVEnumServerObjectName> names;
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(connection->get_ServerObjectNames(names.Put()), c.expected);
    EXPECT_FALSE(names);
    EXPECT_EQ(ErrorText(), c.text);
  }
}

// A long listing costs memory in proportion to its answer: its services are kept as their
// texts, and each name object is made when it is handed out.
TEST_F(HostileServerTest, ALongListingCostsMemoryInProportionToItsAnswer) {
  m_site.SetCatalogAbsent(404);
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(Connect(m_site.Url("/rest/services"), 20, connection), S_OK);
  const std::string listing = HostileRoutes::ServiceListing(20000);
  m_hostile.Answer(HostileRoutes::kListing, listing);
  std::size_t listed = 0;
  std::size_t peak = 0;
  {
    PeakMemory memory;
    ComPtr<ILTVEnumServerObjectName> names;
    ASSERT_EQ(connection->get_ServerObjectNames(names.Put()), S_OK);
    for (;;) {
      ComPtr<ILTVServerObjectName> name;
      if (names->Next(name.Put()) != S_OK) break;
      ++listed;
    }
    peak = memory.Peak();
  }
  EXPECT_EQ(listed, 20000u);
  if (PeakMemory::Available()) {
    const double ratio = static_cast<double>(peak) / static_cast<double>(listing.size());
    RecordProperty("PeakToAnswer", std::to_string(ratio));
    // The body held once beside the listing's records: no tree of the answer.
    EXPECT_LT(ratio, 3.0);
  }
}

// A listing keeps at most a million services: one that names more is refused with a text.
TEST_F(HostileServerTest, AListingOfMoreThanAMillionServicesIsRefused) {
  m_site.SetCatalogAbsent(404);
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(Connect(m_site.Url("/rest/services"), 20, connection), S_OK);
  // Elements that cost little to read: the count is refused before any is looked at.
  std::string services = "[0";
  for (int i = 1; i < 1000001; ++i) services += ",0";
  m_hostile.Answer(HostileRoutes::kListing, R"({"currentVersion":11.1,"services":)" + services + "]}");
  ComPtr<ILTVEnumServerObjectName> names;
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(connection->get_ServerObjectNames(names.Put()), E_FAIL);
  EXPECT_EQ(ErrorText(), u"The site lists 1000001 services; a listing keeps at most 1000000.");
}

// Where the names are handed out one by one (the SOAP catalog's), a name that cannot be named
// fails its own Next with a text, and the next call goes on with the others.
TEST_F(HostileServerTest, OneRefusedNameOfTheCatalogLeavesTheOthersListed) {
  m_site.AddService("", {"Parcels", "MapServer", "", "", "", ""});
  m_site.AddService("", {"..", "MapServer", "", "", "", ""});
  m_site.AddService("", {"Roads", "MapServer", "", "", "", ""});
  ComPtr<ILTVServerConnection4> connection;
  ASSERT_EQ(Connect(m_site.Url("/rest/services"), 10, connection), S_OK);
  ComPtr<ILTVEnumServerObjectName> names;
  ASSERT_EQ(connection->get_ServerObjectNames(names.Put()), S_OK);
  std::vector<std::string> listed;
  std::vector<HRESULT> results;
  for (int i = 0; i < 4; ++i) {
    ComPtr<ILTVServerObjectName> name;
    SetErrorInfo(0, nullptr);
    const HRESULT hr = names->Next(name.Put());
    results.push_back(hr);
    if (hr == S_OK) {
      Bstr text;
      name->get_Name(text.Put());
      listed.push_back(text.ToUtf8());
    } else if (FAILED(hr)) {
      EXPECT_FALSE(name);
      EXPECT_EQ(ErrorText(), u"The listed service \"..\" cannot be named: its name or type would "
                             u"lead its URL away from the site's services.");
    }
  }
  EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, E_INVALIDARG, S_OK, S_FALSE}));
  EXPECT_EQ(listed, (std::vector<std::string>{"Parcels", "Roads"}));
}

}  // namespace
}  // namespace ltv::test
