// The property set against an std::unordered_map<std::u16string, VARIANT> doing the same work:
// create, N SetProperty, N GetProperty (copies in and out), and one lookup in a filled set, for
// 10 and 40 properties with 40-character names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

namespace {

// Each benchmark prepares its names and values first, then hands a body to Timed, which runs it in
// the benchmark loop and stores the mean seconds in g_seconds under a kind string and the property
// count. After the runs, main reads the same keys back to print how the property set compares with
// the map. The kind strings and the counts 10 and 40 therefore have to agree between the
// benchmarks, their registrations and main.
constexpr int kNameLength = 40;

// `count` distinct names of 40 characters that share a long common start, as real settings do.
std::vector<std::u16string> Names(int count) {
  std::vector<std::u16string> names;
  for (int i = 0; i < count; ++i) {
    std::u16string name = u"ConnectionPropertyOfTheServerNumber";
    const std::string digits = std::to_string(10000 + i);
    for (char c : digits) name.push_back(static_cast<char16_t>(c));
    // The prefix has 35 characters and the number five, so the names are already 40 long. From i =
    // 90000 the number has six digits and this would cut the last one: 100000 becomes 10000, the
    // same name as i = 0.
    name.resize(kNameLength, u'x');
    names.push_back(std::move(name));
  }
  return names;
}

// The names as BSTRs, made once outside the timed loops; released at exit.
struct BstrNames {
  explicit BstrNames(int count) {
    for (const std::u16string& name : Names(count)) {
      // SysAllocStringLen copies the characters, so the BSTRs outlive the temporary vector the
      // loop walks.
      items.push_back(SysAllocStringLen(name.data(), static_cast<UINT>(name.size())));
    }
  }
  ~BstrNames() {
    for (BSTR name : items) SysFreeString(name);
  }
  std::vector<BSTR> items;
};

// The caller owns the returned string and releases it with VariantClear.
VARIANT TextValue() {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(u"https://server.example:6443/admin");
  return value;
}

// Mean seconds per iteration of each benchmark, by (kind, property count), for the ratios printed
// at the end.
std::map<std::pair<std::string, int>, double> g_seconds;

template <class Body>
void Timed(benchmark::State& state, const std::string& kind, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The library may call a benchmark several times while it settles on an iteration count;
  // assigning keeps the figure of the last call. For example, 0.5 s over 1,000 iterations is
  // stored as 0.0005.
  g_seconds[{kind, static_cast<int>(state.range(0))}] =
      seconds / static_cast<double>(state.iterations());
}

using Map = std::unordered_map<std::u16string, VARIANT>;

void MapSet(Map& map, const std::u16string& name, const VARIANT& value) {
  auto [it, inserted] = map.try_emplace(name);
  // VariantCopy clears its destination first, so a new entry must already be a valid empty
  // VARIANT. An existing entry skips this and has its old value released by the copy.
  if (inserted) VariantInit(&it->second);
  VariantCopy(&it->second, &value);
}

void MapGet(const Map& map, const std::u16string& name, VARIANT* out) {
  // Makes `out` valid for VariantCopy, and leaves it empty when the name is missing, so the caller
  // can clear it either way.
  VariantInit(out);
  auto it = map.find(name);
  if (it != map.end()) VariantCopy(out, &it->second);
}

// Destroying the map does not release the strings its VARIANTs hold, so this must run before the
// map goes.
void MapClear(Map& map) {
  for (auto& entry : map) VariantClear(&entry.second);
}

void BM_SetThenGet_PropertySet(benchmark::State& state) {
  const BstrNames names(static_cast<int>(state.range(0)));
  VARIANT value = TextValue();
  Timed(state, "sequence set", [&] {
    IPropertySet* set = nullptr;
    BqCreateInstance(CLSID_PropertySet, &set);
    for (BSTR name : names.items) set->SetProperty(name, value);
    for (BSTR name : names.items) {
      VARIANT out;
      set->GetProperty(name, &out);
      benchmark::DoNotOptimize(out.bstrVal);
      VariantClear(&out);
    }
    // Releasing inside the body counts teardown in the time, as MapClear and the map's destructor
    // do in the map version.
    set->Release();
  });
  VariantClear(&value);
}

void BM_SetThenGet_Map(benchmark::State& state) {
  const std::vector<std::u16string> names = Names(static_cast<int>(state.range(0)));
  VARIANT value = TextValue();
  Timed(state, "sequence map", [&] {
    Map map;
    for (const std::u16string& name : names) MapSet(map, name, value);
    for (const std::u16string& name : names) {
      VARIANT out;
      MapGet(map, name, &out);
      benchmark::DoNotOptimize(out.bstrVal);
      VariantClear(&out);
    }
    MapClear(map);
  });
  VariantClear(&value);
}

// One GetProperty of the last-inserted name, looked up in another letter case.
void BM_Lookup_PropertySet(benchmark::State& state) {
  const BstrNames names(static_cast<int>(state.range(0)));
  VARIANT value;
  VariantInit(&value);
  // An integer owns no memory, so the timed lookup needs no VariantClear.
  value.vt = VT_I4;
  IPropertySet* set = nullptr;
  BqCreateInstance(CLSID_PropertySet, &set);
  for (BSTR name : names.items) set->SetProperty(name, value);
  std::u16string upper(names.items.back());
  for (char16_t& c : upper) {
    // ASCII capitals lie 32 below the small letters: 'a' (97) becomes 'A' (65). Digits stay as
    // they are.
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  }
  BSTR probe = SysAllocStringLen(upper.data(), static_cast<UINT>(upper.size()));
  Timed(state, "lookup set", [&] {
    VARIANT out;
    set->GetProperty(probe, &out);
    benchmark::DoNotOptimize(out.lVal);
  });
  SysFreeString(probe);
  set->Release();
}

void BM_Lookup_Map(benchmark::State& state) {
  const std::vector<std::u16string> names = Names(static_cast<int>(state.range(0)));
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  Map map;
  for (const std::u16string& name : names) MapSet(map, name, value);
  Timed(state, "lookup map", [&] {
    VARIANT out;
    // The map compares names exactly, so this looks up the stored spelling.
    MapGet(map, names.back(), &out);
    benchmark::DoNotOptimize(out.lVal);
  });
  MapClear(map);
}

BENCHMARK(BM_SetThenGet_PropertySet)->Arg(10)->Arg(40);
BENCHMARK(BM_SetThenGet_Map)->Arg(10)->Arg(40);
BENCHMARK(BM_Lookup_PropertySet)->Arg(10)->Arg(40);
BENCHMARK(BM_Lookup_Map)->Arg(10)->Arg(40);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (int count : {10, 40}) {
    // Indexing yields 0 for a benchmark that a filter left out.
    const double set = g_seconds[{"sequence set", count}];
    const double map = g_seconds[{"sequence map", count}];
    const double lookup = g_seconds[{"lookup set", count}];
    const double mapLookup = g_seconds[{"lookup map", count}];
    // Skips the line, and a division by zero, unless both sequences ran. With 3 µs against 1.5 µs
    // it prints 2.00x.
    if (set > 0 && map > 0) {
      std::printf(
          "%d properties: create+set+get %.2fx the map (goal <= 3x); one lookup %.0f ns "
          "(map %.0f ns)\n",
          count, set / map, lookup * 1e9, mapLookup * 1e9);
    }
  }
  return 0;
}
