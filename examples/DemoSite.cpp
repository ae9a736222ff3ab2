// The demo's site: a small site of the library's own on 127.0.0.1 (the local site the tests use)
// that the example host connects to. It prints its admin URL and a login made for this run,
// serves until the host asks it to stop (or a minute passes), and then prints how many
// requests it answered.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"
#include "support/PortalContentModule.h"
#include "support/SpatialDataAdminModule.h"
#include "support/TestCertificates.h"

int main() {
  using ltv::test::LocalTestSite;
  LocalTestSite site(ltv::test::ServerTls::None, "/demo");
  std::random_device random;
  const std::string password = "demo-" + std::to_string(random()) + std::to_string(random());
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  site.SetAdminLogin("demo", password, "token-" + std::to_string(random()));
  site.AddService("", {"Parcels", "MapServer", site.Url("/services/Parcels/MapServer"), "", "Map",
                       "The demo's parcels"});
  site.AddFolder("Transport");
  site.AddService("Transport", {"Transport/Roads", "FeatureServer", "", "", "Query", "Roads"});
  // The demo user's hosted services and folder on the site's portal.
  auto& portal = site.Module<ltv::test::PortalContentModule>();
  portal.AddItem(ltv::test::MakePortalItem("parcels-item", "demo", "Parcels", "Map Service",
                                           "Parcels", site.Url("/services/Parcels/MapServer")));
  portal.AddItem(ltv::test::MakePortalItem(
      "roads-item", "demo", "Roads", "Feature Service", "Roads",
      site.Url("/services/Transport/Roads/FeatureServer"), "transport-folder"));
  portal.SetFolders(
      "demo", ltv::test::JsonValue::array({{{"title", "Transport"}, {"id", "transport-folder"}}}));

  // The spatial data server, over https (a database password travels only so); the host learns
  // where it is from the plain site.
  LocalTestSite secure(ltv::test::ServerTls::CaSigned, "/demo");
  secure.Module<ltv::test::SpatialDataAdminModule>().SetKind(
      ltv::test::SpatialDataAdminModule::Kind::DataSourceServer);
  const ltv::test::JsonValue spatial = {
      {"adminUrl", secure.Url("/vdp/admin")},
      {"caFile", ltv::test::TestCertificates::Get().authority.certificate}};
  site.Server().Route("/demo/spatial-data-server", [spatial](const ltv::test::RecordedRequest&) {
    return ltv::test::JsonReply(spatial);
  });

  std::mutex lock;
  std::condition_variable stopped;
  bool stop = false;
  site.Server().Route("/demo/stop", [&](const ltv::test::RecordedRequest&) {
    {
      std::lock_guard guard(lock);
      stop = true;
    }
    stopped.notify_all();
    return ltv::test::Reply{200, "{}", "application/json", {}, 0};
  });
  std::printf("%s\n%s\n", site.Url("/admin").c_str(), password.c_str());
  std::fflush(stdout);
  {
    std::unique_lock guard(lock);
    stopped.wait_for(guard, std::chrono::minutes(1), [&] { return stop; });
  }
  std::fprintf(stderr, "demo site: %zu requests answered\n", site.Server().Requests().size() - 1);
  return stop ? 0 : 1;
}
