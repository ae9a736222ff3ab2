// A REST listing of many services (100 000 and 1 000 000) from the local test site: the time of
// GetServerObjectNames and of handing out every name, and the process's peak resident memory
// beside the answer's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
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
#include "platform/data/IPropertySet.h"
#include "support/HostileRoutes.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv {
namespace {

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
  hostile.Answer(test::HostileRoutes::kListing, listing);
  ComPtr<ILTVServerConnection4> connection = impl.TryAs<ILTVServerConnection4>();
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
  state.counters["peak_resident_growth_MiB"] = PeakResidentMiB() - residentBefore;
}
BENCHMARK(BM_RestListing)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace ltv

BENCHMARK_MAIN();
