// The JSON components against the bare JSON library: parsing a 20 MB admin answer and walking it
// through the IJsonObject lookups, side by side with the library's own parse of the same text.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"

namespace {

// An admin answer listing `count` services with their settings, properties and extensions.
std::string AdminAnswer(int count) {
  // The text is put together by hand, so the commas are too: each element after the first writes
  // one in front of itself, which keeps the lists valid JSON for any count, 0 included.
  std::string text = R"({"folders":["/","Utilities","Hydro"],"services":[)";
  for (int i = 0; i < count; ++i) {
    if (i) text += ',';
    const std::string n = std::to_string(i);
    text += R"({"serviceName":"Service)" + n + R"(","type":"MapServer","description":"A map )"
            R"(service of the admin answer, number )" + n + R"(.","capabilities":"Map,Query,Data",)"
            R"("clusterName":"default","minInstancesPerNode":1,"maxInstancesPerNode":)" +
            std::to_string(2 + i % 7) +
            R"(,"maxWaitTime":60,"maxStartupTime":300,"maxIdleTime":1800,"maxUsageTime":600,)"
            R"("loadBalancing":"ROUND_ROBIN","isolationLevel":"HIGH","configuredState":"STARTED",)"
            R"("isDefault":false,"private":true,"scale":)" + std::to_string(i * 0.25) +
            R"(,"properties":{"outputDir":"c:\\server\\output","virtualOutputDir":"/rest/output",)"
            R"("supportedImageReturnTypes":"MIME+URL","schemaLockingEnabled":"true",)"
            R"("maxRecordCount":"1000","maxBufferCount":"100","maxImageWidth":"4096",)"
            R"("maxImageHeight":"4096","filePath":"d:\\data\\maps\\map)" + n + R"(.msd",)"
            R"("cacheDir":"c:\\server\\cache","enableDynamicLayers":"false"},)"
            R"("extensions":[)";
    // Four extensions for each service, the odd ones enabled, so the walk meets both boolean
    // values.
    for (int e = 0; e < 4; ++e) {
      if (e) text += ',';
      text += R"({"typeName":"Extension)" + std::to_string(e) + R"(","enabled":)" +
              (e % 2 ? "true" : "false") +
              R"(,"capabilities":"Query,Create,Update,Delete","maxUploadFileSize":0,)"
              R"("properties":{"allowGeometryUpdates":"true","enableZDefaults":"false",)"
              R"("zDefaultValue":"0","maxRecordCount":"2000"}})";
    }
    text += R"(],"datasets":["db)" + n + R"(.owner.roads","db)" + n + R"(.owner.rivers"]})";
  }
  text += "]}";
  return text;
}

// Built once on the first call and shared by both benchmarks, so they parse exactly the same text.
const std::string& Answer() {
  static const std::string text = AdminAnswer(11500);
  return text;
}

// The best time of one iteration of each benchmark (the document's release included), for the
// ratio printed at the end.
double g_bareSeconds = 0;
// Zero means that the benchmark has not run; main tests for it before dividing.
double g_componentSeconds = 0;

// Keeps the smallest time, as the best run is the one least disturbed by other load. A best of 0
// counts as no time yet, so the first measurement is taken as it is.
void NoteBest(double& best, std::chrono::steady_clock::time_point start) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (best == 0 || seconds < best) best = seconds;
}

// The caller owns the returned string and has to free it with SysFreeString, unless it is kept for
// the whole run as in Walk.
BSTR Name(const char16_t* text) { return SysAllocString(text); }

// The length of a text member (0 when missing); the text is released.
long long TextLength(IJsonObject* object, BSTR name) {
  // Starts as null because SysStringLen gives 0 for a null BSTR and SysFreeString ignores it, so a
  // text that was not set needs no branch of its own.
  BSTR text = nullptr;
  VARIANT_BOOL found = VARIANT_FALSE;
  object->GetString(name, &text, &found);
  const long long length = SysStringLen(text);
  SysFreeString(text);
  return length;
}

// Calls `visit` with each object of the array member `name`.
template <class Visit>
void ForEachObject(IJsonObject* owner, BSTR name, Visit visit) {
  // The member has to exist and hold objects: the list and each element are used without looking
  // at `found`, which suits the generated answer. Both are references owned here; the element is
  // released right after the visit, so a visitor that wants to keep one must add its own
  // reference.
  VARIANT_BOOL found = VARIANT_FALSE;
  IJsonArray* list = nullptr;
  owner->GetArray(name, &list, &found);
  LONG count = 0;
  list->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    IJsonObject* element = nullptr;
    list->GetObject(i, &element, &found);
    visit(element);
    element->Release();
  }
  list->Release();
}

// Reads what an admin caller reads of every service; returns a sum so nothing is optimised away.
long long Walk(IJsonObject* root) {
  // The names are allocated on the first walk and kept until the process ends, so later iterations
  // measure the lookups and not the allocation of their keys.
  static BSTR services = Name(u"services"), serviceName = Name(u"serviceName"),
              type = Name(u"type"), maxWait = Name(u"maxWaitTime"), isDefault = Name(u"isDefault"),
              scale = Name(u"scale"), properties = Name(u"properties"),
              extensions = Name(u"extensions"), typeName = Name(u"typeName"),
              enabled = Name(u"enabled");
  long long sum = 0;
  ForEachObject(root, services, [&](IJsonObject* service) {
    VARIANT_BOOL found = VARIANT_FALSE;
    sum += TextLength(service, serviceName) + TextLength(service, type);
    LONG wait = 0;
    service->GetLong(maxWait, &wait, &found);
    VARIANT_BOOL flag = VARIANT_FALSE;
    service->GetBoolean(isDefault, &flag, &found);
    double real = 0;
    service->GetDouble(scale, &real, &found);
    // VARIANT_TRUE is -1, so a set flag lowers the sum by one. That does no harm, as the sum just
    // has to depend on every value read.
    sum += wait + flag + static_cast<long long>(real);
    IJsonObject* props = nullptr;
    service->GetObject(properties, &props, &found);
    LONG members = 0;
    props->get_MemberCount(&members);
    // Goes through the members by position instead of by name, which covers the other way of
    // reading an object. Name and value are handed over to the caller, so both are freed on each
    // turn.
    for (LONG m = 0; m < members; ++m) {
      BSTR name = nullptr;
      VARIANT value;
      props->GetMember(m, &name, &value);
      sum += SysStringLen(name);
      SysFreeString(name);
      VariantClear(&value);
    }
    props->Release();
    ForEachObject(service, extensions, [&](IJsonObject* extension) {
      sum += TextLength(extension, typeName);
      extension->GetBoolean(enabled, &flag, &found);
      sum += flag;
    });
  });
  return sum;
}

void BM_BareLibraryParse(benchmark::State& state) {
  const std::string& text = Answer();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      // The inner block ends the document's life before the time is taken, so its destruction
      // counts, just as the component benchmark counts the Release of its root.
      nlohmann::json document = nlohmann::json::parse(text);
      benchmark::DoNotOptimize(document);
    }
    NoteBest(g_bareSeconds, start);
  }
  // Gives the throughput in bytes of the UTF-8 text. The component benchmark uses the same size
  // although it parses UTF-16, so the two rates can be compared directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BareLibraryParse)->Unit(benchmark::kMillisecond);

void BM_ComponentParseAndWalk(benchmark::State& state) {
  // The component takes a BSTR, so the text is converted once before the loop and the conversion
  // stays out of the measured time.
  const std::u16string wide = ltv::platform::Utf8ToUtf16(Answer());
  BSTR text = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    IJsonObject* root = nullptr;
    BqCreateInstance(CLSID_JsonObject, &root);
    if (FAILED(root->Parse(text))) state.SkipWithError("parse failed");
    // Feeding the sum to DoNotOptimize keeps the compiler from dropping the walk as unused work.
    benchmark::DoNotOptimize(Walk(root));
    // The last reference held here goes before the time is noted, so freeing the parsed document
    // is part of the result.
    root->Release();
    NoteBest(g_componentSeconds, start);
  }
  SysFreeString(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Answer().size()));
}
BENCHMARK(BM_ComponentParseAndWalk)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // This first call to Answer builds the text before any benchmark starts, so neither of them is
  // charged for it.
  std::printf("admin answer: %.1f MB\n", Answer().size() / 1e6);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // With a filter one of the two may not have run and its time is still 0; then there is no ratio
  // to print. For example 0.30 s against 0.20 s prints 1.50x.
  if (g_bareSeconds > 0 && g_componentSeconds > 0) {
    std::printf("component parse and walk / bare library parse: %.2fx (goal <= 1.5x)\n",
                g_componentSeconds / g_bareSeconds);
  }
  return 0;
}
