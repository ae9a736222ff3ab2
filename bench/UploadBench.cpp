// Upload throughput: a 1 GiB sparse file sent in 50 MiB multipart ranges through HttpRequester
// to the local server, against the same file posted by the curl program (when installed).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"
#include "support/LocalHttpServer.h"

using namespace ltv::platform;
using ltv::platform::http::BstrHolder;
using ltv::platform::http::Ref;

static constexpr std::uint64_t kFileSize = std::uint64_t(1) << 30;
static constexpr std::uint64_t kPartSize = std::uint64_t(50) << 20;

// The process's peak resident memory in KiB.
static long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

static std::string MakeSparseFile() {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-upload-bench-" + std::to_string(::getpid())))
          .string();
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
  if (fd >= 0) {
    if (::ftruncate(fd, static_cast<off_t>(kFileSize)) != 0) std::perror("ftruncate");
    ::close(fd);
  }
  return path;
}

static double UploadInParts(const std::string& url, const std::string& path) {
  Ref<IRestRequester> requester;
  BqCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER, IID_IRestRequester,
                   requester.PutVoid());
  const auto start = std::chrono::steady_clock::now();
  BstrHolder target(Utf8ToUtf16(url)), file(Utf8ToUtf16(path)), f(u"f"), json(u"json"),
      name(u"file"), type(u"application/octet-stream");
  for (std::uint64_t offset = 0; offset < kFileSize; offset += kPartSize) {
    Ref<IPropertySetArray> parts;
    BqCreateInstance(CLSID_PropertySetArray, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySetArray,
                     parts.PutVoid());
    BstrHolder chunk(Utf8ToUtf16("part" + std::to_string(offset / kPartSize)));
    LTVClientUtils::AddValuePart(parts.Get(), f.Get(), json.Get());
    LTVClientUtils::AddFileRangePart(parts.Get(), name.Get(), chunk.Get(), file.Get(), offset,
                                     static_cast<LONG>(std::min(kPartSize, kFileSize - offset)),
                                     type.Get());
    Ref<IJsonObject> answer;
    if (FAILED(requester->SendMultipart(target.Get(), parts.Get(), answer.Put()))) return 0;
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static double UploadWithCurlTool(const std::string& url, const std::string& path) {
  if (std::system("command -v curl >/dev/null 2>&1") != 0) return 0;
  const std::string command = "curl -s -o /dev/null -H 'Expect:' -F 'f=json' -F 'file=@" + path +
                              ";type=application/octet-stream' '" + url + "'";
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) return 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static void BM_Upload1GiBIn50MiBParts(benchmark::State& state) {
  ltv::test::LocalHttpServer server;
  server.Answer("/upload", 200, R"({"success":true})");
  const std::string path = MakeSparseFile();
  const long peakBefore = PeakResidentKiB();
  double ours = 0;
  double tool = 0;
  for (auto _ : state) {
    ours = UploadInParts(server.Url("/upload"), path);
    tool = UploadWithCurlTool(server.Url("/upload"), path);
  }
  std::filesystem::remove(path);
  const double mib = static_cast<double>(kFileSize) / (1 << 20);
  state.counters["ours_MiB_per_s"] = ours > 0 ? mib / ours : 0;
  state.counters["curl_MiB_per_s"] = tool > 0 ? mib / tool : 0;
  state.counters["throughput_ratio"] = ours > 0 && tool > 0 ? tool / ours : 0;
  state.counters["peak_rss_MiB"] = static_cast<double>(PeakResidentKiB()) / 1024;
  state.counters["peak_rss_growth_MiB"] =
      static_cast<double>(PeakResidentKiB() - peakBefore) / 1024;
}
BENCHMARK(BM_Upload1GiBIn50MiBParts)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
