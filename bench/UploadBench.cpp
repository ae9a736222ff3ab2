// Upload throughput of the request component against the curl program: multipart POSTs of a
// 256 MiB and a 1 GiB sparse file, in 50 MiB parts (one request each) and as one part, to a
// server in a child process on 127.0.0.1 that reads and discards every byte. Five runs of each
// client per case, taking turns; wall time, the client's CPU time and the client's peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpHolders.h"
#include "platform/http/IRestRequester.h"
#include "platform/http/LTVClientUtils.h"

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
    const char kAnswer[] =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 16\r\n\r\n"
        "{\"success\":true}";
    if (!SendAll(fd, kAnswer, sizeof kAnswer - 1)) break;
  }
  ::close(fd);
}

[[noreturn]] void RunDiscardServer(int listener) {
  // Ends with the benchmark, however that ends.
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  for (;;) {
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread(ServeConnection, fd).detach();
  }
}

// The child process and its address; the child is ended when this goes.
class DiscardServer {
 public:
  DiscardServer() {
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
    m_url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/upload";
    m_child = ::fork();
    if (m_child == 0) RunDiscardServer(listener);
    ::close(listener);
  }
  ~DiscardServer() {
    if (m_child > 0) {
      ::kill(m_child, SIGTERM);
      ::waitpid(m_child, nullptr, 0);
    }
  }
  const std::string& Url() const { return m_url; }

 private:
  pid_t m_child = -1;
  std::string m_url;
};

// ---- Files, memory and time -------------------------------------------------------------------

// A sparse file of `size` bytes in the temporary folder, removed when this goes.
class SparseFile {
 public:
  SparseFile(const std::string& name, std::uint64_t size)
      : m_path((std::filesystem::temp_directory_path() /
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
      const Run ours = Timed(RUSAGE_SELF, [&] {
        return UploadWithLibrary(g_server->Url(), file.Path(), fileSize, partSize);
      });
      peakKiB = std::max(peakKiB, PeakResidentKiB());
      if (ours.seconds <= 0) {
        state.SkipWithError("the library's upload failed");
        return;
      }
      oursMiBs.push_back(mib / ours.seconds);
      oursCpu.push_back(ours.cpuSeconds);
      if (!haveCurl) continue;
      const Run tool = Timed(RUSAGE_CHILDREN, [&] {
        return UploadWithCurlTool(g_server->Url(), fullPart.Path(), lastPart.Path(), fileSize,
                                  partSize);
      });
      if (tool.seconds > 0) {
        toolMiBs.push_back(mib / tool.seconds);
        toolCpu.push_back(tool.cpuSeconds);
      }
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
    ->Args({1024, 1})
    ->Args({1024, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  // Started first, while this process has one thread to fork.
  DiscardServer server;
  g_server = &server;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("upload, %d runs each (min/median/max; CPU is the median):\n", kRuns);
  for (const std::string& line : g_lines) std::printf("  %s\n", line.c_str());
  return 0;
}
