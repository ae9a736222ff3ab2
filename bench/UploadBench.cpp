// Upload throughput against the curl program and the machine's limit: multipart POSTs of a
// 256 MiB and a 2 GiB sparse file (in the build tree's temporary folder), to a server in a child
// process on 127.0.0.1 that reads and discards every byte. The request component sends the file
// in 50 MiB parts (one request each) and as one part; the Uploader registers, sends 50 MiB parts
// and commits; curl -F sends the same parts; a raw sendfile of the same bytes over a loopback
// socket is the physical limit. Five runs of each client per case, taking turns; wall time, the
// client's CPU time and the client's peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/siteadmin/IAdminUploader.h"
#include "LTVClient/siteadmin/IUploadItem.h"
#include "LTVClient/siteadmin/IUploader.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/TempRegistry.h"

using namespace ltv::platform;
using ltv::platform::http::BstrHolder;
using ltv::platform::http::Ref;

namespace {

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kPartSize = 50 * kMiB;
constexpr int kRuns = 5;

// ---- The discard server (child process) ---------------------------------------------------------

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Serves one connection: for each request, the head, "100 Continue" when asked for, the body
// (Content-Length) read and dropped, and a small JSON answer; keeps the connection for more.
void ServeConnection(int fd) {
  std::vector<char> buffer(4 * kMiB);
  std::string pending;
  for (;;) {
    std::size_t headEnd;
    while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (got <= 0) {
        ::close(fd);
        return;
      }
      pending.append(buffer.data(), static_cast<std::size_t>(got));
    }
    const std::string head = Lowered(pending.substr(0, headEnd + 4));
    pending.erase(0, headEnd + 4);
    std::uint64_t length = 0;
    if (const std::size_t at = head.find("\r\ncontent-length:"); at != std::string::npos) {
      length = std::strtoull(head.c_str() + at + 17, nullptr, 10);
    }
    if (head.find("\r\nexpect: 100-continue") != std::string::npos) {
      const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      if (!SendAll(fd, kContinue, sizeof kContinue - 1)) break;
    }
    const std::uint64_t buffered = std::min<std::uint64_t>(length, pending.size());
    pending.erase(0, buffered);
    for (std::uint64_t left = length - buffered; left > 0;) {
      const ssize_t got =
          ::recv(fd, buffer.data(), std::min<std::uint64_t>(left, buffer.size()), 0);
      if (got <= 0) {
        ::close(fd);
        return;
      }
      left -= static_cast<std::uint64_t>(got);
    }
    // One answer serves every request: the registration reads its item, the rest read nothing.
    const char kAnswer[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 47\r\n\r\n"
        "{\"status\":\"success\",\"item\":{\"itemID\":\"bench1\"}}";
    if (!SendAll(fd, kAnswer, sizeof kAnswer - 1)) break;
  }
  ::close(fd);
}

// The raw limit's far end: reads and drops every byte until the sender shuts its side, then
// answers one byte so the sender knows all of it arrived.
void ServeRaw(int fd) {
  std::vector<char> buffer(4 * kMiB);
  while (::recv(fd, buffer.data(), buffer.size(), 0) > 0) {
  }
  SendAll(fd, "k", 1);
  ::close(fd);
}

void Accept(int listener, void (*serve)(int)) {
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread(serve, fd).detach();
  }
}

[[noreturn]] void RunDiscardServer(int listener, int rawListener) {
  // Ends with the benchmark, however that ends.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  std::thread(Accept, rawListener, &ServeRaw).detach();
  Accept(listener, &ServeConnection);
  std::_Exit(0);
}

// A listening socket on 127.0.0.1 at an ephemeral port, and that port.
int Listen(int& outPort) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("discard server");
    std::exit(1);
  }
  outPort = ntohs(address.sin_port);
  return listener;
}

// The child process and its address; the child is ended when this goes.
class DiscardServer {
 public:
  DiscardServer() {
    int port = 0;
    const int listener = Listen(port);
    const int rawListener = Listen(m_rawPort);
    m_base = "http://127.0.0.1:" + std::to_string(port);
    m_child = ::fork();
    if (m_child == 0) RunDiscardServer(listener, rawListener);
    ::close(listener);
    ::close(rawListener);
  }
  ~DiscardServer() {
    if (m_child > 0) {
      ::kill(m_child, SIGTERM);
      ::waitpid(m_child, nullptr, 0);
    }
  }
  // Where the request component and curl post: any path is answered the same.
  std::string Url() const { return m_base + "/upload"; }
  // The admin URL the Uploader's connection names; its uploads go below "<base>/admin/uploads".
  std::string AdminUrl() const { return m_base + "/admin"; }
  int RawPort() const { return m_rawPort; }

 private:
  pid_t m_child = -1;
  std::string m_base;
  int m_rawPort = 0;
};

// ---- Files, memory and time -------------------------------------------------------------------

std::filesystem::path TempFolder() {
  const std::filesystem::path folder(LTV_BENCH_TEMP_DIR);
  std::filesystem::create_directories(folder);
  return folder;
}

// A sparse file of `size` bytes in the build tree's temporary folder, removed when this goes.
class SparseFile {
 public:
  SparseFile(const std::string& name, std::uint64_t size)
      : m_path((TempFolder() /
                ("ltv-upload-bench-" + std::to_string(::getpid()) + "-" + name))
                   .string()) {
    const int fd = ::open(m_path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) std::perror("sparse file");
    if (fd >= 0) ::close(fd);
  }
  ~SparseFile() { std::filesystem::remove(m_path); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Restarts the process's peak resident memory count, then reads it (KiB).
void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

double CpuSeconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run {
  double seconds = 0;
  double cpuSeconds = 0;
};

template <class Upload>
Run Timed(int who, Upload upload) {
  const double cpuBefore = CpuSeconds(who);
  const auto start = std::chrono::steady_clock::now();
  if (!upload()) return {};
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.cpuSeconds = CpuSeconds(who) - cpuBefore;
  return run;
}

// ---- The two clients --------------------------------------------------------------------------

std::uint64_t PartCount(std::uint64_t fileSize, std::uint64_t partSize) {
  return (fileSize + partSize - 1) / partSize;
}

bool UploadWithLibrary(const std::string& url, const std::string& path, std::uint64_t fileSize,
                       std::uint64_t partSize) {
  Ref<IRestRequester> requester;
  if (FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IRestRequester, requester.PutVoid()))) {
    return false;
  }
  BstrHolder target(Utf8ToUtf16(url)), file(Utf8ToUtf16(path)), f(u"f"), json(u"json"),
      name(u"file"), type(u"application/octet-stream");
  for (std::uint64_t offset = 0; offset < fileSize; offset += partSize) {
    Ref<IPropertySetArray> parts;
    BqCreateInstance(CLSID_PropertySetArray, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySetArray,
                     parts.PutVoid());
    BstrHolder chunk(Utf8ToUtf16("part" + std::to_string(offset / partSize)));
    LTVClientUtils::AddValuePart(parts.Get(), f.Get(), json.Get());
    LTVClientUtils::AddFileRangePart(parts.Get(), name.Get(), chunk.Get(), file.Get(), offset,
                                     static_cast<LONG>(std::min(partSize, fileSize - offset)),
                                     type.Get());
    Ref<IJsonObject> answer;
    if (FAILED(requester->SendMultipart(target.Get(), parts.Get(), answer.Put()))) return false;
  }
  return true;
}

// The Uploader over a connection to the discard site: registration, 50 MiB parts, commit.
bool UploadWithUploader(const std::string& adminUrl, const std::string& path) {
  using ltv::ComPtr;
  Ref<IPropertySet> properties;
  BqCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                   properties.PutVoid());
  VARIANT mode;
  VariantInit(&mode);
  mode.vt = VT_I4;
  mode.lVal = 1;
  properties->SetProperty(BstrHolder(u"CONNECTIONMODE").Get(), mode);
  VARIANT url;
  VariantInit(&url);
  url.vt = VT_BSTR;
  url.bstrVal = SysAllocString(Utf8ToUtf16(adminUrl).c_str());
  properties->SetProperty(BstrHolder(u"adminUrl").Get(), url);
  VariantClear(&url);
  Ref<IUnknown> requester;
  if (FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              requester.PutVoid()))) {
    return false;
  }
  ComPtr<ILTVServerConnectionImpl2> connection =
      ltv::MakeObject<ltv::test::BindingConnection>(requester.Get(), properties.Get());
  ComPtr<IUploader> uploader;
  if (FAILED(BqCreateInstance(CLSID_Uploader, uploader.Put())) ||
      FAILED(uploader->Init(connection.Get())) ||
      FAILED(uploader->put_PartSize(static_cast<LONG>(kPartSize)))) {
    return false;
  }
  ComPtr<IAdminUploader> admin = uploader.TryAs<IAdminUploader>();
  ComPtr<IUploadItem> item;
  return admin && SUCCEEDED(admin->Upload(BstrHolder(Utf8ToUtf16(path)).Get(), nullptr, nullptr,
                                          item.Put()));
}

// The same bytes in one sendfile over a loopback socket, until the far end has read them all.
bool UploadWithSendfile(int port, const std::string& path, std::uint64_t fileSize) {
  const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  bool sent = file >= 0 && fd >= 0 &&
              ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  off_t offset = 0;
  while (sent && static_cast<std::uint64_t>(offset) < fileSize) {
    sent = ::sendfile(fd, file, &offset, fileSize - static_cast<std::uint64_t>(offset)) > 0;
  }
  char done = 0;
  sent = sent && ::shutdown(fd, SHUT_WR) == 0 && ::recv(fd, &done, 1, 0) == 1;
  if (fd >= 0) ::close(fd);
  if (file >= 0) ::close(file);
  return sent;
}

// One curl process sends every part, one request each, over its kept connection.
bool UploadWithCurlTool(const std::string& url, const std::string& fullPart,
                        const std::string& lastPart, std::uint64_t fileSize,
                        std::uint64_t partSize) {
  std::string command = "curl -s -o /dev/null -H 'Expect:'";
  const std::uint64_t parts = PartCount(fileSize, partSize);
  for (std::uint64_t i = 0; i < parts; ++i) {
    if (i) command += " --next -s -o /dev/null -H 'Expect:'";
    const std::string& path = i + 1 == parts ? lastPart : fullPart;
    command += " -F 'f=json' -F 'file=@" + path + ";type=application/octet-stream;filename=part" +
               std::to_string(i) + "' '" + url + "'";
  }
  return std::system(command.c_str()) == 0;
}

// ---- The cases ----------------------------------------------------------------------------------

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::vector<std::string> g_lines;
DiscardServer* g_server = nullptr;

// One timed run of `upload`, added to `mibs` and `cpu` when it succeeded.
template <class Upload>
bool Record(int who, double mib, std::vector<double>& mibs, std::vector<double>& cpu,
            Upload upload) {
  const Run run = Timed(who, upload);
  if (run.seconds <= 0) return false;
  mibs.push_back(mib / run.seconds);
  cpu.push_back(run.cpuSeconds);
  return true;
}

// One curl run over the same parts.
void RecordCurl(double mib, const SparseFile& fullPart, const SparseFile& lastPart,
                std::uint64_t fileSize, std::uint64_t partSize, std::vector<double>& mibs,
                std::vector<double>& cpu) {
  Record(RUSAGE_CHILDREN, mib, mibs, cpu, [&] {
    return UploadWithCurlTool(g_server->Url(), fullPart.Path(), lastPart.Path(), fileSize,
                              partSize);
  });
}

void BM_Upload(benchmark::State& state) {
  const std::uint64_t fileSize = static_cast<std::uint64_t>(state.range(0)) * kMiB;
  const std::uint64_t partSize = state.range(1) ? kPartSize : fileSize;
  const bool haveCurl = std::system("command -v curl >/dev/null 2>&1") == 0;
  const SparseFile file("whole", fileSize);
  const SparseFile fullPart("part", std::min(partSize, fileSize));
  const std::uint64_t lastSize = fileSize - (PartCount(fileSize, partSize) - 1) * partSize;
  const SparseFile lastPart("last", lastSize);
  std::vector<double> oursMiBs, toolMiBs, oursCpu, toolCpu;
  long peakKiB = 0;
  const double mib = static_cast<double>(fileSize) / kMiB;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      ResetPeakResident();
      const bool ours = Record(RUSAGE_SELF, mib, oursMiBs, oursCpu, [&] {
        return UploadWithLibrary(g_server->Url(), file.Path(), fileSize, partSize);
      });
      peakKiB = std::max(peakKiB, PeakResidentKiB());
      if (!ours) {
        state.SkipWithError("the library's upload failed");
        return;
      }
      if (haveCurl) RecordCurl(mib, fullPart, lastPart, fileSize, partSize, toolMiBs, toolCpu);
    }
  }
  const auto [oursMin, oursMax] = std::minmax_element(oursMiBs.begin(), oursMiBs.end());
  state.counters["ours_MiB_s_median"] = Median(oursMiBs);
  state.counters["ours_peak_MiB"] = static_cast<double>(peakKiB) / 1024;
  char line[400];
  if (toolMiBs.empty()) {
    std::snprintf(line, sizeof line,
                  "%5.0f MiB, %s: library %.0f/%.0f/%.0f MiB/s (min/median/max), CPU %.2f s, "
                  "peak %.1f MiB; curl not run",
                  mib, state.range(1) ? "50 MiB parts" : "one part   ", *oursMin, Median(oursMiBs),
                  *oursMax, Median(oursCpu), peakKiB / 1024.0);
  } else {
    const auto [toolMin, toolMax] = std::minmax_element(toolMiBs.begin(), toolMiBs.end());
    const double ratio = Median(oursMiBs) / Median(toolMiBs);
    state.counters["curl_MiB_s_median"] = Median(toolMiBs);
    state.counters["throughput_ratio"] = ratio;
    std::snprintf(line, sizeof line,
                  "%5.0f MiB, %s: library %.0f/%.0f/%.0f MiB/s, CPU %.2f s, peak %.1f MiB | "
                  "curl %.0f/%.0f/%.0f MiB/s, CPU %.2f s | throughput %.2fx curl (goal >= 0.95x)",
                  mib, state.range(1) ? "50 MiB parts" : "one part   ", *oursMin, Median(oursMiBs),
                  *oursMax, Median(oursCpu), peakKiB / 1024.0, *toolMin, Median(toolMiBs), *toolMax,
                  Median(toolCpu), ratio);
  }
  g_lines.push_back(line);
}
BENCHMARK(BM_Upload)
    ->ArgNames({"MiB", "parts"})
    ->Args({256, 1})
    ->Args({256, 0})
    ->Args({2048, 1})
    // One part's length is a 32-bit count: a 2 GiB file cannot go as one part.
    ->Args({1024, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

std::string Spread(const std::vector<double>& values) {
  if (values.empty()) return "not run";
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  char text[80];
  std::snprintf(text, sizeof text, "%.0f/%.0f/%.0f MiB/s", *low, Median(values), *high);
  return text;
}

// The Uploader (register, 50 MiB parts, commit) beside curl -F of the same parts and a raw
// sendfile of the same bytes.
void BM_Uploader(benchmark::State& state) {
  const std::uint64_t fileSize = static_cast<std::uint64_t>(state.range(0)) * kMiB;
  const bool haveCurl = std::system("command -v curl >/dev/null 2>&1") == 0;
  const SparseFile file("uploader", fileSize);
  const SparseFile fullPart("uploader-part", std::min(kPartSize, fileSize));
  const std::uint64_t lastSize = fileSize - (PartCount(fileSize, kPartSize) - 1) * kPartSize;
  const SparseFile lastPart("uploader-last", lastSize);
  std::vector<double> oursMiBs, toolMiBs, rawMiBs, oursCpu, toolCpu, rawCpu;
  long peakKiB = 0;
  const double mib = static_cast<double>(fileSize) / kMiB;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      ResetPeakResident();
      const bool ours = Record(RUSAGE_SELF, mib, oursMiBs, oursCpu, [&] {
        return UploadWithUploader(g_server->AdminUrl(), file.Path());
      });
      peakKiB = std::max(peakKiB, PeakResidentKiB());
      if (!ours) {
        state.SkipWithError("the Uploader's upload failed");
        return;
      }
      Record(RUSAGE_SELF, mib, rawMiBs, rawCpu, [&] {
        return UploadWithSendfile(g_server->RawPort(), file.Path(), fileSize);
      });
      if (haveCurl) RecordCurl(mib, fullPart, lastPart, fileSize, kPartSize, toolMiBs, toolCpu);
    }
  }
  const double curlRatio = toolMiBs.empty() ? 0 : Median(oursMiBs) / Median(toolMiBs);
  const double rawRatio = rawMiBs.empty() ? 0 : Median(oursMiBs) / Median(rawMiBs);
  state.counters["uploader_MiB_s_median"] = Median(oursMiBs);
  state.counters["uploader_peak_MiB"] = static_cast<double>(peakKiB) / 1024;
  state.counters["curl_ratio"] = curlRatio;
  state.counters["sendfile_ratio"] = rawRatio;
  char line[600];
  std::snprintf(line, sizeof line,
                "%5.0f MiB, Uploader    : %s, CPU %.2f s, peak %.1f MiB | curl %s, CPU %.2f s | "
                "sendfile %s | %.2fx curl (goal >= 1.0x), %.2fx sendfile (goal >= 0.5x)",
                mib, Spread(oursMiBs).c_str(), Median(oursCpu), peakKiB / 1024.0,
                Spread(toolMiBs).c_str(), Median(toolCpu), Spread(rawMiBs).c_str(), curlRatio,
                rawRatio);
  g_lines.push_back(line);
}
BENCHMARK(BM_Uploader)
    ->ArgNames({"MiB"})
    ->Arg(256)
    ->Arg(2048)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Started first, while this process has one thread to fork.
  DiscardServer server;
  g_server = &server;
  // The Uploader reads its settings from a registry store of the run's own.
  const ltv::test::TempRegistry registry;
  ltv::test::RegisterLibraryClasses();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("upload, %d runs each (min/median/max; CPU is the median):\n", kRuns);
  for (const std::string& line : g_lines) std::printf("  %s\n", line.c_str());
  return 0;
}
