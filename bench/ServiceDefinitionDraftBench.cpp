// A manifest with 10,000 datasets saved as a draft and read back through ServiceDefinitionIO,
// beside xmllint checking the same file: the read may take at most 1.5 times xmllint's time,
// and the manifest read may hold at most three times the file's size in memory.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "bench/ManifestBenchSupport.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

using ltv::bench::Create;

const std::string& DraftPath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("ltv-draft-bench-" + std::to_string(::getpid()) + ".sddraft"))
                                      .string();
  return path;
}

ComPtr<ISVCManifest> BigManifest() {
  const ComPtr<ISVCManifest> manifest = ltv::bench::BigManifest();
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
  return manifest;
}

ltv::bench::Figures g_figures;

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
  const auto io = Create<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  const Bstr path = Bstr::FromUtf8(DraftPath());
  ltv::bench::MeasureRead(
      state, DraftPath(),
      [&](ComPtr<ISVCManifest>& manifest) { return io->ReadDraft(path.Get(), manifest.Put()); },
      g_figures);
}
BENCHMARK(BM_ReadDraft)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XmllintNoout(benchmark::State& state) {
  ltv::bench::MeasureXmllint(state, DraftPath(), g_figures);
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  return ltv::bench::RunAndReport(argc, argv, "draft", g_figures, 1.5, 3, DraftPath());
}
