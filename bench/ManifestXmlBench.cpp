// A manifest with 10,000 datasets written to and read back from its XML file, beside xmllint
// checking the same file: the read may take at most twice xmllint's time, and the manifest read
// may hold at most four times the file's size in memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/XmlTypeTable.h"
#include "platform/com/ComApi.h"
#include "platform/xml/IXmlReader.h"
#include "platform/xml/IXmlSerializer.h"
#include "platform/xml/IXmlStream.h"
#include "platform/xml/IXmlWriter.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

constexpr int kDatasets = 10000;

template <class I>
ComPtr<I> Create(const CLSID& clsid) {
  return ltv::test::CreateByClsid<I>(clsid);
}

const std::string& FilePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("ltv-manifest-bench-" + std::to_string(::getpid()) + ".xml"))
                                      .string();
  return path;
}

ComPtr<ISVCManifest> BigManifest() {
  const ComPtr<ISVCManifest> manifest = Create<ISVCManifest>(CLSID_SVCManifest);
  manifest.TryAs<ISVCServerItem>()->put_Name(Bstr(u"Parcels").Get());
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
    datasets->Add(dataset.Get());
  }
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  databases->Add(database.Get());
  return manifest;
}

HRESULT WriteFile(ISVCManifest* manifest) {
  const ComPtr<IXmlStream> stream = Create<IXmlStream>(CLSID_XmlStream);
  const ComPtr<IXmlWriter> writer = Create<IXmlWriter>(CLSID_XmlWriter);
  const ComPtr<IXmlSerializer> serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  HRESULT hr = writer->SetOutput(stream.Get());
  if (SUCCEEDED(hr))
    hr = serializer->Serialize(writer.Get(), nullptr, nullptr, nullptr, nullptr, manifest);
  if (SUCCEEDED(hr)) hr = stream->SaveToFile(Bstr(ltv::platform::Utf8ToUtf16(FilePath())).Get());
  return hr;
}

HRESULT ReadFile(ComPtr<ISVCManifest>& outManifest) {
  const ComPtr<IXmlStream> stream = Create<IXmlStream>(CLSID_XmlStream);
  const ComPtr<IXmlReader> reader = Create<IXmlReader>(CLSID_XmlReader);
  const ComPtr<IXmlSerializer> serializer = Create<IXmlSerializer>(CLSID_XmlSerializer);
  ComPtr<IXmlTypeResolver> types;
  HRESULT hr = ltv::CreateServiceDefinitionTypeResolver(types.Put());
  if (SUCCEEDED(hr)) hr = stream->LoadFromFile(Bstr(ltv::platform::Utf8ToUtf16(FilePath())).Get());
  if (SUCCEEDED(hr)) hr = reader->SetInput(stream.Get());
  ComPtr<IUnknown> object;
  if (SUCCEEDED(hr)) hr = serializer->Deserialize(reader.Get(), types.Get(), nullptr, object.Put());
  if (SUCCEEDED(hr)) hr = object.As(outManifest.Put());
  return hr;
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

void BM_WriteManifest(benchmark::State& state) {
  const ComPtr<ISVCManifest> manifest = BigManifest();
  for (auto _ : state) {
    if (FAILED(WriteFile(manifest.Get()))) state.SkipWithError("write failed");
  }
  state.counters["file_MB"] = std::filesystem::file_size(FilePath()) / 1e6;
}
BENCHMARK(BM_WriteManifest)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadManifest(benchmark::State& state) {
  const double fileBytes = static_cast<double>(std::filesystem::file_size(FilePath()));
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    const auto start = std::chrono::steady_clock::now();
    ComPtr<ISVCManifest> manifest;
    if (FAILED(ReadFile(manifest))) state.SkipWithError("read failed");
    // What the read manifest holds, once the document it came from is gone.
    const double held = static_cast<double>(mallinfo2().uordblks - before);
    manifest.Reset();
    NoteBest(g_readSeconds, Since(start));
    g_memoryRatio = std::max(g_memoryRatio, held / fileBytes);
  }
  state.counters["held_per_file_byte"] = g_memoryRatio;
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XmllintNoout(benchmark::State& state) {
  const std::string command = "xmllint --noout '" + FilePath() + "'";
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
        "manifest read: %.1f ms, xmllint --noout: %.1f ms, ratio %.2f (goal <= 2); "
        "memory held by the read manifest: %.2f x the file (goal <= 4)\n",
        g_readSeconds * 1e3, g_xmllintSeconds * 1e3, g_readSeconds / g_xmllintSeconds,
        g_memoryRatio);
  }
  std::filesystem::remove(FilePath());
  return 0;
}
