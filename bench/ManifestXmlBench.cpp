// A manifest with 10,000 datasets written to and read back from its XML file, beside xmllint
// checking the same file: the read may take at most one and a half times xmllint's time, and the
// manifest read may hold at most three times the file's size in memory.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCManifest.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "bench/ManifestBenchSupport.h"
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

using ltv::bench::Create;

// The process id keeps runs at the same time from sharing a file. All benchmarks and the final
// removal use this one path.
const std::string& FilePath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("ltv-manifest-bench-" + std::to_string(::getpid()) + ".xml"))
                                      .string();
  return path;
}

// The writer fills the stream, and the stream is then saved to the file, so the output has to be
// set before serializing. Each step runs only if the one before succeeded, and the first failure
// is returned.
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

// The stream must be loaded before it becomes the reader's input. All helpers are locals and
// release their references on return, so the memory MeasureRead finds afterwards is what the
// manifest itself keeps.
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
  // Deserialize hands back a plain IUnknown; this asks it for the manifest interface and fails if
  // the file held some other object.
  if (SUCCEEDED(hr)) hr = object.As(outManifest.Put());
  return hr;
}

// Filled by the read and xmllint benchmarks and printed by RunAndReport once all have run.
ltv::bench::Figures g_figures;

void BM_WriteManifest(benchmark::State& state) {
  const ComPtr<ISVCManifest> manifest = ltv::bench::BigManifest();
  for (auto _ : state) {
    if (FAILED(WriteFile(manifest.Get()))) state.SkipWithError("write failed");
  }
  state.counters["file_MB"] = std::filesystem::file_size(FilePath()) / 1e6;
}
// Registered first because benchmarks run in order of registration, and the two below need the
// file this one writes. A filter that leaves it out leaves them without their input.
BENCHMARK(BM_WriteManifest)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadManifest(benchmark::State& state) {
  ltv::bench::MeasureRead(state, FilePath(), ReadFile, g_figures);
}
BENCHMARK(BM_ReadManifest)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_XmllintNoout(benchmark::State& state) {
  ltv::bench::MeasureXmllint(state, FilePath(), g_figures);
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// The numbers are the goals printed beside the results: 1.5 times xmllint's time and 3 times the
// file's size. They do not change the exit code.
int main(int argc, char** argv) {
  return ltv::bench::RunAndReport(argc, argv, "manifest", g_figures, 1.5, 3, FilePath());
}
