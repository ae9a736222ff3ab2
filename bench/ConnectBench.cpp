// A fresh Open of each road (site consumer, site administration, spatial data server, portal)
// against the local test site over HTTP, beside the same sequence of requests sent over one
// kept connection of the platform's libcurl transport. Prints the requests of each road and the
// ratio of the two medians.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection.h"
#include "LTVClient/connection/ILTVServerConnectionFactory.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/BodySink.h"
#include "platform/http/BodySource.h"
#include "platform/http/CurlTransport.h"
#include "platform/http/PortalSignIn.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv {
namespace {

// The registry store lives in a private folder for the run.
class PrivateConfig {
 public:
  // Runs before anything else in main, because the two environment variables must be in place
  // before library code looks up its registry folder.
  PrivateConfig() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ltv-connect-bench-XXXXXX");
    std::vector<char> path(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X characters in place and expects a terminated C string, so the
    // pattern is copied into a writable buffer and closed with a zero byte by hand.
    path.push_back('\0');
    if (::mkdtemp(path.data())) m_folder = path.data();
    ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    ::setenv("LTV_REGISTRY_DIR", (m_folder + "/registry").c_str(), 1);
  }
  ~PrivateConfig() {
    // The overload taking an error code reports a failed removal without throwing, which matters
    // in a destructor. An empty folder name means that none was created, and then nothing is
    // removed.
    std::error_code ignored;
    if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
  }

 private:
  std::string m_folder;
};

// One target of the benchmark. The property set carries URLs that point into the road's own site,
// so the two are kept together and live equally long.
struct Road {
  const char* name;
  std::unique_ptr<test::LocalTestSite> site;
  ComPtr<IPropertySet> properties;
};

void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  set->SetProperty(Bstr(name).Get(), Variant::FromString(platform::Utf8ToUtf16(text).c_str()));
}
void SetInt(IPropertySet* set, const char16_t* name, LONG value) {
  set->SetProperty(Bstr(name).Get(), Variant::FromInt32(value));
}

// Built on the first call and then shared. The position in the vector is the benchmark's argument,
// 0 to 3, and the portal has to stay last because BM_FreshOpen takes the address for the portal
// sign-in from back().
std::vector<Road>& Roads() {
  static std::vector<Road> s_roads = [] {
    std::vector<Road> roads;
    // The reference returned points into the vector, and the next push_back may move the elements.
    // Each road is therefore fully set up before the following call to add; keeping an earlier
    // reference beyond that point would leave it dangling.
    auto add = [&roads](const char* name, const char* base) -> Road& {
      Road road{name, std::make_unique<test::LocalTestSite>(test::ServerTls::None, base), nullptr};
      BqCreateInstance(CLSID_PropertySet, road.properties.Put());
      roads.push_back(std::move(road));
      return roads.back();
    };
    Road& consumer = add("site consumer", "/site");
    SetText(consumer.properties.Get(), u"URL", consumer.site->Url("/services"));

    Road& admin = add("site administration", "/site");
    admin.site->SetTokenServiceUrl(admin.site->Url("/admin/generateToken"));
    // The login the site accepts has to equal the USER and PASSWORD put into the property set
    // below, otherwise the Open of this road has no matching credentials.
    admin.site->SetAdminLogin("bench", "bench-password", "bench-token");
    SetText(admin.properties.Get(), u"URL", admin.site->Url("/admin"));
    SetText(admin.properties.Get(), u"USER", "bench");
    SetText(admin.properties.Get(), u"PASSWORD", "bench-password");
    SetInt(admin.properties.Get(), u"CONNECTIONMODE", 1);
    SetInt(admin.properties.Get(), u"SERVERTYPE", 1);
    // The site is started without TLS, so its token service URL is plain HTTP and the property set
    // has to allow that explicitly.
    admin.properties->SetProperty(Bstr(u"ALLOWINSECURETOKENURL").Get(), Variant::FromBool(true));

    Road& vdp = add("spatial data server", "/vdp");
    vdp.site->SetAdminAnswer(R"({"currentVersion":10.9,"serverType":"Java VDP"})");
    SetText(vdp.properties.Get(), u"URL", vdp.site->Url("/admin"));
    SetInt(vdp.properties.Get(), u"CONNECTIONMODE", 1);
    SetInt(vdp.properties.Get(), u"SERVERTYPE", 2);

    Road& portal = add("portal", "/portal");
    SetText(portal.properties.Get(), u"URL", portal.site->Url(""));
    SetInt(portal.properties.Get(), u"CONNECTIONMODE", 2);
    SetInt(portal.properties.Get(), u"SERVERTYPE", 3);
    return roads;
  }();
  return s_roads;
}

// One fresh Open, timed alone; releasing the connection and emptying the factory's cache again
// (so that the next Open is fresh too) is timed apart.
HRESULT OpenOnce(ILTVServerConnectionFactory* factory, IPropertySet* properties,
                 double* openMicros = nullptr, double* teardownMicros = nullptr) {
  // Three time stamps split the work: start to opened is the Open alone, opened to cleared is the
  // release and the emptying of the cache. Callers that want no times leave both pointers null, as
  // the recording Open does.
  ComPtr<ILTVServerConnection> connection;
  const auto start = std::chrono::steady_clock::now();
  const HRESULT hr = factory->Open(properties, 0, connection.Put());
  const auto opened = std::chrono::steady_clock::now();
  // The local reference goes first, so that clearing the cache afterwards can let go of the
  // connection while the teardown clock is still running.
  connection = nullptr;
  ComPtr<ILTVServerConnectionFactoryImpl3> impl;
  factory->QueryInterface(IID_ILTVServerConnectionFactoryImpl3, impl.PutVoid());
  if (impl) impl->ClearConnectionCache();
  const auto cleared = std::chrono::steady_clock::now();
  if (openMicros) *openMicros = std::chrono::duration<double, std::micro>(opened - start).count();
  if (teardownMicros) {
    *teardownMicros = std::chrono::duration<double, std::micro>(cleared - opened).count();
  }
  return hr;
}

// The requests one Open sent, as the transport replays them.
struct Replayed {
  std::string method;
  std::string url;
  std::vector<platform::HttpHeader> headers;
  std::string body;
};

// Turns the site's log into requests that can be sent again, in the order in which they were
// logged. The log holds path and query apart, so the URL is put together again: path /a with query
// f=json becomes the server's address followed by /a?f=json, and an empty query adds no question
// mark.
std::vector<Replayed> Recorded(const test::LocalTestSite& site) {
  std::vector<Replayed> requests;
  for (const test::RecordedRequest& request :
       const_cast<test::LocalTestSite&>(site).Server().Requests()) {
    Replayed replayed{request.method,
                      const_cast<test::LocalTestSite&>(site).Server().Url(request.path) +
                          (request.query.empty() ? "" : "?" + request.query),
                      {},
                      request.body};
    // Every header the library sent, except those the transport writes itself.
    for (const auto& [name, value] : request.headers) {
      // Header names are case-insensitive in HTTP, hence strcasecmp. Replaying these two as well
      // would send them beside the ones the transport produces.
      if (strcasecmp(name.c_str(), "Host") == 0 || strcasecmp(name.c_str(), "Content-Length") == 0) {
        continue;
      }
      replayed.headers.push_back({name, value});
    }
    requests.push_back(std::move(replayed));
  }
  return requests;
}

// Results by road name, filled by BM_FreshOpen and read by main after the run. Main walks this
// first map and looks up the others with the same key, so they have to be filled together.
std::map<std::string, double> g_openMedians;
std::map<std::string, double> g_replayMedians;
std::map<std::string, double> g_freshReplayMedians;
std::map<std::string, double> g_teardownMedians;
std::map<std::string, std::size_t> g_requestCounts;

// Takes a copy because sorting reorders the samples. With an even count the upper of the two
// middle values is returned: 200 samples give index 100, the 101st smallest. No samples give 0.
double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples.empty() ? 0 : samples[samples.size() / 2];
}

// One untimed Open records which requests the road needs; each round then times a fresh Open and
// sends the same requests through the bare transport. The difference between the two is what the
// library adds to the network traffic.
void BM_FreshOpen(benchmark::State& state) {
  Road& road = Roads()[static_cast<std::size_t>(state.range(0))];
  platform::PortalSignInSettings signIn;
  signIn.connectedToPortal = true;
  // The portal road's property set names no user, so the sign-in settings supply one and point to
  // the site of that road. They are set for the other roads too, which keeps the setup equal.
  signIn.portalUrl = platform::Utf8ToUtf16(Roads().back().site->Url("/"));
  signIn.signedInUser = u"bench";
  platform::SetPortalSignIn(signIn);
  ComPtr<ILTVServerConnectionFactory> factory =
      test::CreateByClsid<ILTVServerConnectionFactory>(CLSID_LTVServerConnectionFactory);
  // The log must be empty here, or requests from earlier runs would be counted and replayed as
  // part of this Open.
  road.site->ClearLog();
  if (FAILED(OpenOnce(factory.Get(), road.properties.Get()))) {
    state.SkipWithError("Open failed");
    return;
  }
  const std::vector<Replayed> sequence = Recorded(*road.site);
  g_requestCounts[road.name] = sequence.size();
  std::vector<double> opens;
  std::vector<double> replays;
  std::vector<double> freshReplays;
  // Lives as long as the whole loop, so its connection can be reused from round to round; the
  // first replay still has to connect, which the median hides.
  platform::CurlTransport kept;
  // Sends the recorded requests one after the other and returns the total in microseconds. Setting
  // up each request and collecting its answer are inside the measured time.
  const auto replay = [&sequence](platform::CurlTransport& transport) {
    const auto start = std::chrono::steady_clock::now();
    for (const Replayed& replayed : sequence) {
      platform::MemorySource body(replayed.body);
      platform::HttpRequest request;
      request.method = replayed.method;
      request.url = replayed.url;
      request.headers = replayed.headers;
      // The body is attached just for requests that had one; the source is declared in the same
      // scope, so it outlives the Send that reads from it.
      if (!replayed.body.empty()) request.body = &body;
      platform::MemorySink sink;
      platform::HttpResponseHead head;
      transport.Send(request, sink, head);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
  };
  std::vector<double> teardowns;
  for (auto _ : state) {
    double open = 0;
    double teardown = 0;
    if (FAILED(OpenOnce(factory.Get(), road.properties.Get(), &open, &teardown))) {
      state.SkipWithError("Open failed");
    }
    opens.push_back(open);
    teardowns.push_back(teardown);
    // On the handle kept from the last round, and on a new one (which connects first).
    replays.push_back(replay(kept));
    platform::CurlTransport fresh;
    freshReplays.push_back(replay(fresh));
  }
  // Each round added the requests of one Open and two replays to the site's log, which is no
  // longer needed.
  road.site->ClearLog();
  state.counters["requests"] = static_cast<double>(sequence.size());
  // The time Google Benchmark reports per iteration covers the Open, the teardown and both
  // replays, so the Open has to be read from this counter.
  state.counters["open_us"] = Median(opens);
  state.counters["requests_alone_us"] = Median(replays);
  g_openMedians[road.name] = Median(opens);
  g_replayMedians[road.name] = Median(replays);
  g_freshReplayMedians[road.name] = Median(freshReplays);
  g_teardownMedians[road.name] = Median(teardowns);
}
// DenseRange includes both ends, which gives the four indices into Roads(). A road added there
// needs a larger upper bound here.
BENCHMARK(BM_FreshOpen)->DenseRange(0, 3)->Iterations(200);

}  // namespace
}  // namespace ltv

int main(int argc, char** argv) {
  ltv::PrivateConfig config;
  ltv::test::RegisterLibraryClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A road left out by a filter or skipped at its first Open has no entry here and prints no line.
  // The ratio divides the medians: 1200 us for the Open against 1000 us for the requests alone
  // gives 1.20, and a median of 0 prints 0.00.
  for (const auto& [name, open] : ltv::g_openMedians) {
    const double alone = ltv::g_replayMedians[name];
    const double fresh = ltv::g_freshReplayMedians[name];
    std::printf("fresh Open, %s: %zu requests, median %.0f us; the requests alone on a kept "
                "handle %.0f us (ratio %.2f, goal <= 1.20), on a new handle %.0f us (ratio %.2f); "
                "releasing it and emptying the cache %.0f us\n",
                name.c_str(), ltv::g_requestCounts[name], open, alone,
                alone > 0 ? open / alone : 0.0, fresh, fresh > 0 ? open / fresh : 0.0,
                ltv::g_teardownMedians[name]);
  }
  // Destroys the sites while main is still running; otherwise the static vector would do so during
  // the destruction of static objects.
  ltv::Roads().clear();
  return 0;
}
