// What the manifest benchmarks share: a manifest with many datasets, the timed read with the
// memory it leaves held, xmllint on the same file as the baseline, and the closing figures.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "frame/ComPtr.h"
#include "support/LargeDocuments.h"
#include "support/LibraryClasses.h"

namespace ltv::bench {

constexpr int kDatasets = test::kBigManifestDatasets;

template <class I>
ComPtr<I> Create(const CLSID& clsid) {
  return test::CreateByClsid<I>(clsid);
}

// A manifest named "Parcels" with one database of kDatasets datasets, each with all its paths.
inline ComPtr<ISVCManifest> BigManifest() { return test::BigManifest(kDatasets); }

// The times of every read and xmllint run, and the largest memory ratio seen in one run.
struct Figures {
  std::vector<double> readSeconds;
  std::vector<double> xmllintSeconds;
  double memoryRatio = 0;
};

inline double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Minimum, median and maximum of some times, in milliseconds.
struct Spread {
  double min = 0;
  double median = 0;
  double max = 0;
};
inline Spread SpreadOf(std::vector<double> seconds) {
  std::sort(seconds.begin(), seconds.end());
  return {seconds.front() * 1e3, seconds[seconds.size() / 2] * 1e3, seconds.back() * 1e3};
}

// Times `read` (which fills the manifest from `path`) and notes what the manifest holds once the
// document it came from is gone, per byte of the file.
inline void MeasureRead(benchmark::State& state, const std::string& path,
                        const std::function<HRESULT(ComPtr<ISVCManifest>&)>& read,
                        Figures& figures) {
  const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    ComPtr<ISVCManifest> manifest;
    if (FAILED(read(manifest))) state.SkipWithError("read failed");
    figures.readSeconds.push_back(Since(start));
    const double held = static_cast<double>(mallinfo2().uordblks - before);
    manifest.Reset();
    figures.memoryRatio = std::max(figures.memoryRatio, held / fileBytes);
  }
  state.counters["held_per_file_byte"] = figures.memoryRatio;
}

inline void MeasureXmllint(benchmark::State& state, const std::string& path, Figures& figures) {
  const std::string command = "xmllint --noout '" + path + "'";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
    figures.xmllintSeconds.push_back(Since(start));
  }
}

// Runs the benchmarks, prints the figures against their goals and removes the file.
inline int RunAndReport(int argc, char** argv, const char* what, const Figures& figures,
                        double timeGoal, double memoryGoal, const std::string& path) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!figures.xmllintSeconds.empty() && !figures.readSeconds.empty()) {
    const Spread read = SpreadOf(figures.readSeconds);
    const Spread xmllint = SpreadOf(figures.xmllintSeconds);
    std::printf(
        "%s read (min/median/max): %.1f/%.1f/%.1f ms, xmllint --noout: %.1f/%.1f/%.1f ms, "
        "ratio of the minimums %.2f, of the medians %.2f (goal <= %.1f); "
        "memory held by the read manifest: %.2f x the file (goal <= %.0f)\n",
        what, read.min, read.median, read.max, xmllint.min, xmllint.median, xmllint.max,
        read.min / xmllint.min, read.median / xmllint.median, timeGoal, figures.memoryRatio,
        memoryGoal);
  }
  std::filesystem::remove(path);
  return 0;
}

}  // namespace ltv::bench
