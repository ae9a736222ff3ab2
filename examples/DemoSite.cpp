// The demo's site: a small site of the library's own on 127.0.0.1 (the local site the tests use)
// that the example host connects to. It prints its admin URL and a login made for this run,
// serves until the host asks it to stop (or the seconds given as its argument pass, 60 when
// none are given), and then prints how many requests it answered.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>

#include "support/JsonReply.h"
#include "support/LocalTestSite.h"
#include "support/PortalContentModule.h"
#include "support/ServiceAdminModule.h"
#include "support/SpatialDataAdminModule.h"
#include "support/TestCertificates.h"

// The seconds to serve: the argument when it is a whole number from 1 to a day, else 60.
static long ServingSeconds(int argc, char** argv) {
  if (argc < 2) return 60;
  char* end = nullptr;
  const long seconds = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || seconds < 1 || seconds > 86400) {
    std::fprintf(stderr, "demo site: \"%s\" is no number of seconds from 1 to 86400; serving 60\n",
                 argv[1]);
    return 60;
  }
  return seconds;
}

// The requests a site answered, its stop request left out.
static std::size_t AnsweredRequests(ltv::test::LocalTestSite& site) {
  std::size_t answered = 0;
  for (const ltv::test::RecordedRequest& request : site.Server().Requests()) {
    if (request.path != "/demo/stop") ++answered;
  }
  return answered;
}

int main(int argc, char** argv) {
  using ltv::test::LocalTestSite;
  const long seconds = ServingSeconds(argc, argv);
  LocalTestSite site(ltv::test::ServerTls::None, "/demo");
  std::random_device random;
  const std::string password = "demo-" + std::to_string(random()) + std::to_string(random());
  site.SetTokenServiceUrl(site.Url("/admin/generateToken"));
  site.SetAdminLogin("demo", password, "token-" + std::to_string(random()));
  site.AddService("", {"Parcels", "MapServer", site.Url("/services/Parcels/MapServer"), "", "Map",
                       "The demo's parcels"});
  site.AddFolder("Transport");
  site.AddService("Transport", {"Transport/Roads", "FeatureServer", "", "", "Query", "Roads"});
  // The same services under administration (stopped until a host starts them).
  auto& administered = site.Module<ltv::test::ServiceAdminModule>();
  administered.AddService("", "Parcels", "MapServer");
  administered.AddFolder("Transport");
  administered.AddService("Transport", "Roads", "FeatureServer");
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
    stopped.wait_for(guard, std::chrono::seconds(seconds), [&] { return stop; });
  }
  const std::size_t answered = AnsweredRequests(site) + AnsweredRequests(secure);
  std::fprintf(stderr, "demo site: %zu %s answered%s\n", answered,
               answered == 1 ? "request" : "requests",
               stop ? "" : ", then it stopped on its own: nobody asked it to stop in time");
  return stop ? 0 : 1;
}
