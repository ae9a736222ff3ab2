// A REST listing of many services (100 000 and 1 000 000) from the local test site: the time of
// GetServerObjectNames and of handing out every name, and the process's peak resident memory
// beside the answer's size. Its peer, in the same run: the same answer fetched with libcurl alone,
// parsed whole by the JSON library and every service's name and type taken as UTF-16, which is
// the least a client must do with it.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/data/IPropertySet.h"
#include "support/HostileRoutes.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv {
namespace {

// Linux reports ru_maxrss in KiB, hence the division by 1024. The value is a high-water mark of
// the whole process and does not fall when memory is freed.
double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Connects first, then installs the large answer and times one listing. The time is noted twice,
// after the call that returns the enumerator and after the last name, which separates the work
// done up front from the work of handing out names.
void BM_RestListing(benchmark::State& state) {
  test::RegisterLibraryClasses();
  test::LocalTestSite site;
  test::HostileRoutes hostile(site);
  site.SetCatalogAbsent(404);
  const std::string listing =
      test::HostileRoutes::ServiceListing(static_cast<std::size_t>(state.range(0)));
  ComPtr<ILTVServerConnectionImpl> impl =
      test::CreateByClsid<ILTVServerConnectionImpl>(CLSID_LTVServerConnection);
  ComPtr<IPropertySet> set = test::CreateByClsid<IPropertySet>(CLSID_PropertySet);
  set->SetProperty(Bstr(u"URL").Get(),
                   Variant::FromString(Bstr::FromUtf8(site.Url("/rest/services")).Get()));
  set->SetProperty(Bstr(u"HTTPTIMEOUT").Get(), Variant::FromInt32(600));
  if (FAILED(impl->SetConnectionProperties(set.Get())) || FAILED(impl->Connect(0))) {
    state.SkipWithError("connect failed");
    return;
  }
  // Installed after Connect has succeeded, so the large answer plays no part in connecting.
  hostile.Answer(test::HostileRoutes::kListing, listing);
  ComPtr<ILTVServerConnection4> connection = impl.TryAs<ILTVServerConnection4>();
  // Taken once the listing text and the connection exist, so their memory belongs to the starting
  // level and not to the growth.
  const double residentBefore = PeakResidentMiB();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    ComPtr<ILTVEnumServerObjectName> names;
    if (FAILED(connection->get_ServerObjectNames(names.Put()))) {
      state.SkipWithError("listing failed");
      return;
    }
    const double listed = SecondsSince(start);
    std::size_t count = 0;
    // Each name is released at the end of its turn, so this loop holds one at a time. Any result
    // other than S_OK ends it, a failure as well as the end of the list; the entries counter shows
    // whether all names arrived.
    for (;;) {
      ComPtr<ILTVServerObjectName> name;
      if (names->Next(name.Put()) != S_OK) break;
      ++count;
    }
    state.counters["entries"] = static_cast<double>(count);
    state.counters["get_ServerObjectNames_s"] = listed;
    state.counters["with_every_name_s"] = SecondsSince(start);
  }
  state.counters["answer_MiB"] = static_cast<double>(listing.size()) / (1024.0 * 1024.0);
  // Difference of two high-water marks: a listing that stays below a peak reached earlier in the
  // process shows 0, one that raises the peak from 500 to 650 MiB shows 150.
  state.counters["peak_resident_growth_MiB"] = PeakResidentMiB() - residentBefore;
}
// One iteration for each size, so the counters set inside the loop describe that single pass. The
// argument is the number of services in the answer.
BENCHMARK(BM_RestListing)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// Write callback for libcurl, called once for each piece of the body. It has to return the number
// of bytes it took; any other number makes libcurl abort the transfer with an error.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

// Uses its own site with the same generated listing, but none of the library's classes. The
// counters have the same names as in BM_RestListing, so the two can be read side by side.
void BM_RestListingPeer(benchmark::State& state) {
  test::LocalTestSite site;
  test::HostileRoutes hostile(site);
  const std::string listing =
      test::HostileRoutes::ServiceListing(static_cast<std::size_t>(state.range(0)));
  hostile.Answer(test::HostileRoutes::kListing, listing);
  const std::string url = site.Url(test::HostileRoutes::kListing) + "?f=json";
  const double residentBefore = PeakResidentMiB();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode fetched = curl_easy_perform(curl);
    // The handle goes before the result is checked, so the error path below leaks nothing. Its
    // creation and cleanup count towards the fetch time.
    curl_easy_cleanup(curl);
    if (fetched != CURLE_OK) {
      state.SkipWithError("fetch failed");
      return;
    }
    const double read = SecondsSince(start);
    // The last argument turns exceptions off: text that does not parse gives a discarded value,
    // which is no object, and the count stays 0.
    const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
    std::size_t count = 0;
    if (answer.is_object() && answer.contains("services")) {
      for (const auto& service : answer["services"]) {
        const std::u16string name = platform::Utf8ToUtf16(service.value("name", ""));
        const std::u16string type = platform::Utf8ToUtf16(service.value("type", ""));
        // Adds 1 when both texts are present. A missing member reads as an empty string through
        // the default given to value() and is not counted.
        count += !name.empty() && !type.empty();
      }
    }
    state.counters["entries"] = static_cast<double>(count);
    state.counters["fetched_s"] = read;
    state.counters["with_every_name_s"] = SecondsSince(start);
  }
  state.counters["answer_MiB"] = static_cast<double>(listing.size()) / (1024.0 * 1024.0);
  state.counters["peak_resident_growth_MiB"] = PeakResidentMiB() - residentBefore;
}
BENCHMARK(BM_RestListingPeer)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ltv

BENCHMARK_MAIN();
