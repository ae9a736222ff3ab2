// A manifest with 10,000 datasets saved as a draft and read back through ServiceDefinitionIO,
// beside xmllint checking the same file: the read may take at most 1.5 times xmllint's time,
// and the manifest read may hold at most three times the file's size in memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

constexpr int kDatasets = 10000;

template <class I>
ComPtr<I> Create(const CLSID& clsid) {
  return ltv::test::CreateByClsid<I>(clsid);
}

const std::string& DraftPath() {
  static const std::string path =
      (std::filesystem::temp_directory_path() /
       ("ltv-draft-bench-" + std::to_string(::getpid()) + ".sddraft"))
          .string();
  return path;
}

ComPtr<ISVCManifest> BigManifest() {
  const ComPtr<ISVCManifest> manifest = Create<ISVCManifest>(CLSID_SVCManifest);
  manifest.TryAs<ISVCServerItem>()->put_Name(Bstr(u"Parcels").Get());
  // A geoprocessing service: saved without a capability adjustment.
  const auto configuration = Create<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_Name(Bstr(u"Parcels").Get());
  configuration->put_TypeName(Bstr(u"GPServer").Get());
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  if (!configurations) {
    manifest->put_Configurations(Create<ISVCConfigurations>(CLSID_SVCConfigurations).Get());
    manifest->get_Configurations(configurations.Put());
  }
  configurations->Add(configuration.Get());
  const ComPtr<ISVCDatabase> database = Create<ISVCDatabase>(CLSID_SVCDatabase);
  ComPtr<ISVCDatasets> datasets;
  database->get_Datasets(datasets.Put());
  for (int i = 0; i < kDatasets; ++i) {
    const ComPtr<ISVCDataset> dataset = Create<ISVCDataset>(CLSID_SVCDataset);
    const ComPtr<ISVCServerItem> item = dataset.TryAs<ISVCServerItem>();
    const std::u16string n = ltv::platform::Utf8ToUtf16(std::to_string(i));
    item->put_ID(Bstr(u"{4C1A0F2E-0000-4000-8000-" + n + u"}").Get());
    item->put_Name(Bstr(u"owner.dataset_" + n).Get());
    item->put_OnPremisePath(Bstr(u"C:\\data\\county\\parcels.gdb\\dataset_" + n).Get());
    item->put_ServerPath(Bstr(u"/data/county/parcels.gdb/dataset_" + n).Get());
    item->put_InPackagePath(Bstr(u"v101/parcels.gdb/dataset_" + n).Get());
    item->put_OnServerName(Bstr(u"dataset_" + n).Get());
    dataset->put_DatasetType(5);
    datasets->Add(dataset.Get());
  }
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  databases->Add(database.Get());
  return manifest;
}

double g_readSeconds = 0;
double g_xmllintSeconds = 0;
double g_memoryRatio = 0;

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void NoteBest(double& best, double seconds) {
  if (best == 0 || seconds < best) best = seconds;
}

void BM_SaveDraft(benchmark::State& state) {
  const ComPtr<ISVCManifest> manifest = BigManifest();
  const auto io = Create<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const Bstr path = Bstr::FromUtf8(DraftPath());
  for (auto _ : state) {
    if (FAILED(io->SaveDraft(manifest.Get(), path.Get(), nullptr))) {
      state.SkipWithError("save failed");
    }
  }
  state.counters["file_MB"] = std::filesystem::file_size(DraftPath()) / 1e6;
}
BENCHMARK(BM_SaveDraft)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadDraft(benchmark::State& state) {
  const double fileBytes = static_cast<double>(std::filesystem::file_size(DraftPath()));
  const auto io = Create<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const Bstr path = Bstr::FromUtf8(DraftPath());
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    ComPtr<ISVCManifest> manifest;
    if (FAILED(io->ReadDraft(path.Get(), manifest.Put()))) state.SkipWithError("read failed");
    // What the read manifest holds, once the document it came from is gone.
    const double held = static_cast<double>(mallinfo2().uordblks - before);
    NoteBest(g_readSeconds, Since(start));
    manifest.Reset();
    g_memoryRatio = std::max(g_memoryRatio, held / fileBytes);
  }
  state.counters["held_per_file_byte"] = g_memoryRatio;
}
BENCHMARK(BM_ReadDraft)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XmllintNoout(benchmark::State& state) {
  const std::string command = "xmllint --noout '" + DraftPath() + "'";
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
    NoteBest(g_xmllintSeconds, Since(start));
  }
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_xmllintSeconds > 0 && g_readSeconds > 0) {
    std::printf(
        "draft read: %.1f ms, xmllint --noout: %.1f ms, ratio %.2f (goal <= 1.5); "
        "memory held by the read manifest: %.2f x the file (goal <= 3)\n",
        g_readSeconds * 1e3, g_xmllintSeconds * 1e3, g_readSeconds / g_xmllintSeconds,
        g_memoryRatio);
  }
  std::filesystem::remove(DraftPath());
  return 0;
}
