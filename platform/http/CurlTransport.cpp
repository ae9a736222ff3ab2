// CurlTransport: the one file that speaks to libcurl.
#include "platform/http/CurlTransport.h"

#include <curl/curl.h>
#include <strings.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/DiagnosticLog.h"
#include "platform/core/RegularFile.h"
#include "platform/crypto/Sha256.h"
#include "platform/http/HttpResults.h"

namespace ltv::platform {

namespace {

struct EasyFree {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyFree>;
using HeaderList = std::unique_ptr<curl_slist, ListFree>;

// What one Send's callbacks share.
struct Exchange {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  BodySink* sink = nullptr;
  HttpResponseHead* head = nullptr;
  HRESULT sourceFailure = S_OK;
  HRESULT sinkFailure = S_OK;
  bool timedOut = false;
  bool pinRefused = false;
  bool readingHead = false;  // from the first byte of an answer's head to its end
  std::chrono::steady_clock::time_point lastActivity;
  curl_off_t lastDown = 0;
  curl_off_t lastUp = 0;
};

struct CurlResult {
  CURLcode code;
  HRESULT hr;
};

}  // namespace

// How libcurl's failures read as results.
static constexpr CurlResult kCurlResults[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, E_HTTP_BAD_URL},
    {CURLE_URL_MALFORMAT, E_HTTP_BAD_URL},
    {CURLE_COULDNT_RESOLVE_PROXY, E_HTTP_HOST_NOT_FOUND},
    {CURLE_COULDNT_RESOLVE_HOST, E_HTTP_HOST_NOT_FOUND},
    {CURLE_COULDNT_CONNECT, E_HTTP_CANNOT_CONNECT},
    {CURLE_PROXY, E_HTTP_CANNOT_CONNECT},
    {CURLE_OPERATION_TIMEDOUT, E_HTTP_TIMEOUT},
    {CURLE_ABORTED_BY_CALLBACK, E_HTTP_REQUEST_CANCELLED},
    {CURLE_PEER_FAILED_VERIFICATION, E_HTTP_CERTIFICATE_ERROR},
    {CURLE_SSL_CACERT_BADFILE, E_HTTP_CERTIFICATE_ERROR},
    {CURLE_SSL_CONNECT_ERROR, E_HTTP_TLS_ERROR},
    {CURLE_SSL_CERTPROBLEM, E_HTTP_TLS_ERROR},
    {CURLE_GOT_NOTHING, E_HTTP_CONNECTION_LOST},
    {CURLE_RECV_ERROR, E_HTTP_CONNECTION_LOST},
    {CURLE_SEND_ERROR, E_HTTP_CONNECTION_LOST},
    {CURLE_PARTIAL_FILE, E_HTTP_CONNECTION_LOST},
    {CURLE_HTTP2, E_HTTP_CONNECTION_LOST},
    {CURLE_WEIRD_SERVER_REPLY, E_HTTP_BAD_ANSWER},
    {CURLE_BAD_CONTENT_ENCODING, E_HTTP_BAD_ANSWER},
    {CURLE_OUT_OF_MEMORY, E_OUTOFMEMORY},
};

static HRESULT HresultFromCurl(CURLcode code) {
  for (const CurlResult& entry : kCurlResults) {
    if (entry.code == code) return entry.hr;
  }
  return E_HTTP_TRANSPORT_ERROR;
}

static void EnsureGlobalInit() {
  static std::once_flag s_once;
  std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  exchange->readingHead = line != "\r\n" && line != "\n";
  exchange->sinkFailure =
      ReadAnswerHeadLine(line, *exchange->head, *exchange->sink);
  return FAILED(exchange->sinkFailure) ? 0 : size * count;
}

static size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->sinkFailure = exchange->sink->Write(data, size * count);
  return FAILED(exchange->sinkFailure) ? 0 : size * count;
}

static size_t OnRead(char* buffer, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  std::size_t got = 0;
  exchange->sourceFailure = exchange->request->body->Read(buffer, size * count, &got);
  return FAILED(exchange->sourceFailure) ? CURL_READFUNC_ABORT : got;
}

static int OnSeek(void* user, curl_off_t offset, int origin) {
  auto* exchange = static_cast<Exchange*>(user);
  if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
  return SUCCEEDED(exchange->request->body->Rewind()) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
  auto* exchange = static_cast<Exchange*>(user);
  const HttpRequest& request = *exchange->request;
  if (request.cancel && request.cancel->load()) return 1;
  // Activity is timed only for an idle limit.
  if (request.idleTimeout.count() <= 0) return 0;
  const auto now = std::chrono::steady_clock::now();
  if (down != exchange->lastDown || up != exchange->lastUp) {
    exchange->lastDown = down;
    exchange->lastUp = up;
    exchange->lastActivity = now;
  } else if (now - exchange->lastActivity > request.idleTimeout) {
    exchange->timedOut = true;
    return 1;
  }
  return 0;
}

static int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The SHA-256 of the DER bytes inside a PEM certificate text.
static std::string FingerprintOfPem(std::string_view pem) {
  const std::string_view begin = "-----BEGIN CERTIFICATE-----";
  const std::size_t start = pem.find(begin);
  const std::size_t end = pem.find("-----END CERTIFICATE-----");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return {};
  std::string der;
  unsigned accumulator = 0;
  int bits = 0;
  for (const char c : pem.substr(start + begin.size(), end - start - begin.size())) {
    const int value = Base64Value(c);
    if (value < 0) continue;
    accumulator = (accumulator << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      der += static_cast<char>((accumulator >> bits) & 0xFF);
    }
  }
  return der.empty() ? std::string() : Sha256Hex(der);
}

// The fingerprint of the leaf certificate the handle's last handshake collected.
static std::string LeafFingerprint(CURL* curl) {
  curl_certinfo* info = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_CERTINFO, &info) != CURLE_OK || !info ||
      info->num_of_certs < 1) {
    return {};
  }
  for (curl_slist* entry = info->certinfo[0]; entry; entry = entry->next) {
    if (std::strncmp(entry->data, "Cert:", 5) == 0) return FingerprintOfPem(entry->data + 5);
  }
  return {};
}

// Called once the connection (and its handshake) is up, before the request goes out.
static int OnConnected(void* user, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string shown = LeafFingerprint(exchange->curl);
  if (shown != exchange->request->tls.pinnedSha256) {
    exchange->pinRefused = true;
    exchange->head->refusedCertificateSha256 = shown;
    return CURL_PREREQFUNC_ABORT;
  }
  return CURL_PREREQFUNC_OK;
}

// Verbose output, should it ever be turned on, goes to the diagnostic log, never to stderr;
// only libcurl's own texts, not headers or data, which may carry credentials.
static int RouteVerboseText(CURL*, curl_infotype type, char* data, size_t size, void*) {
  if (type == CURLINFO_TEXT && data) LogDiagnostic("libcurl", std::string_view(data, size));
  return 0;
}

// The options of every exchange that are the same for all of them.
static void ApplyFixed(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &RouteVerboseText);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
}

static void ApplyConnection(CURL* curl, const HttpRequest& request, char* errorBuffer) {
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(request.connectTimeout.count()));
  // An empty proxy text switches off libcurl's own reading of the environment: the proxy
  // policy has already decided.
  curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.url.c_str());
  if (!request.proxy.url.empty() && !request.proxy.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy.password.CStr());
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
  }
  if (!request.tls.caFile.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, request.tls.caFile.c_str());
}

// A FIFO or a device in place of a CA file is refused, not waited on.
static bool ReadWholeFile(const std::string& path, std::string& out) {
  bool irregular = false;
  const int fd = OpenRegularFile(path, irregular);
  return fd >= 0 && ReadAndClose(fd, out) == 0;
}

// True when `path` opens as something other than a regular file (a FIFO is not waited on).
static bool NamesIrregularFile(const std::string& path) {
  bool irregular = false;
  const int fd = OpenRegularFile(path, irregular);
  if (fd >= 0) ::close(fd);
  return irregular;
}

// Trusts the added CA file as well as the CAs the exchange trusts already (the request's CA
// file, else libcurl's bundle): both go in as one bundle. Checking stays on.
static HRESULT TrustAddedCa(CURL* curl, const HttpRequest& request, HttpResponseHead& outHead) {
  std::string bundle;
  if (!request.tls.caFile.empty()) {
    ReadWholeFile(request.tls.caFile, bundle);
  } else {
    char* standard = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &standard) == CURLE_OK && standard) {
      ReadWholeFile(standard, bundle);
    }
  }
  bundle += '\n';
  if (!ReadWholeFile(request.tls.addedCaFile, bundle)) {
    outHead.failureText = "The added CA file cannot be read.";
    return E_HTTP_TLS_ERROR;
  }
  curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
  return S_OK;
}

// The certificate a server shows, fetched over a throw-away connection that checks nothing
// and sends nothing.
static std::string ProbeCertificate(const HttpRequest& request) {
  EasyHandle probe(curl_easy_init());
  if (!probe) return {};
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ApplyFixed(probe.get());
  ApplyConnection(probe.get(), request, errorBuffer);
  curl_easy_setopt(probe.get(), CURLOPT_CONNECT_ONLY, 1L);
  curl_easy_setopt(probe.get(), CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(probe.get(), CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(probe.get(), CURLOPT_CERTINFO, 1L);
  if (curl_easy_perform(probe.get()) != CURLE_OK) return {};
  return LeafFingerprint(probe.get());
}

// The open connections, TLS sessions and name look-ups that the transports on one thread
// share, so the requesters of one task reach a server over one connection. libcurl does not
// support one connection cache used by concurrent threads, so each thread has its own, and a
// handle is joined to the sending thread's share only for the time of one exchange. libcurl reuses
// a connection or a TLS session only for a request with the same TLS settings (CA file or bundle,
// checks).
class ThreadShare {
 public:
  ThreadShare() : m_share(curl_share_init()) {
    if (!m_share) return;
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &Unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    for (const curl_lock_data data :
         {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS}) {
      curl_share_setopt(m_share, CURLSHOPT_SHARE, data);
    }
  }
  ~ThreadShare() {
    if (m_share) curl_share_cleanup(m_share);
  }
  ThreadShare(const ThreadShare&) = delete;
  ThreadShare& operator=(const ThreadShare&) = delete;

  CURLSH* Get() const { return m_share; }

 private:
  // Only the owning thread uses the share; the locks keep libcurl's own bookkeeping sound all
  // the same.
  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ThreadShare*>(user)->m_locks[static_cast<int>(data) % CURL_LOCK_DATA_LAST].lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<ThreadShare*>(user)->m_locks[static_cast<int>(data) % CURL_LOCK_DATA_LAST].unlock();
  }

  CURLSH* m_share;
  std::mutex m_locks[CURL_LOCK_DATA_LAST];
};

// The sending thread's share, made on first need. It lives while a transport that sent from
// this thread lives: when the last one ends, its connections close as a lone handle's would.
static std::shared_ptr<ThreadShare> ThisThreadShare() {
  thread_local std::weak_ptr<ThreadShare> t_share;
  std::shared_ptr<ThreadShare> share = t_share.lock();
  if (!share) {
    share = std::make_shared<ThreadShare>();
    t_share = share;
  }
  return share;
}

// Joins a handle to the sending thread's share for one exchange.
class SharedForExchange {
 public:
  SharedForExchange(CURL* curl, CURLSH* share) : m_curl(share ? curl : nullptr) {
    if (m_curl) curl_easy_setopt(m_curl, CURLOPT_SHARE, share);
  }
  ~SharedForExchange() {
    if (m_curl) curl_easy_setopt(m_curl, CURLOPT_SHARE, nullptr);
  }
  SharedForExchange(const SharedForExchange&) = delete;
  SharedForExchange& operator=(const SharedForExchange&) = delete;

 private:
  CURL* m_curl;
};

enum class MethodKind : unsigned char { Get, Head, Post, Other };

// Which options an exchange sets besides those that every exchange sets. Two exchanges of one
// shape set the same options, so the second one overwrites every option the first one left on
// the handle: the handle then holds what a reset and the second exchange's options would give.
struct OptionShape {
  MethodKind method = MethodKind::Get;
  bool body = false;
  bool caFile = false;
  bool addedCa = false;
  bool proxyCredentials = false;
  bool pinned = false;
  bool pinChecked = false;
  bool operator==(const OptionShape&) const = default;
};

static bool IsHttps(const std::string& url) { return url.rfind("https:", 0) == 0; }

static bool IsHttpScheme(const std::string& url) {
  return strncasecmp(url.c_str(), "http://", 7) == 0 || strncasecmp(url.c_str(), "https://", 8) == 0;
}

static OptionShape ShapeOf(const HttpRequest& request) {
  OptionShape shape;
  if (request.method == "GET")
    shape.method = MethodKind::Get;
  else if (request.method == "HEAD")
    shape.method = MethodKind::Head;
  else if (request.method == "POST")
    shape.method = MethodKind::Post;
  else
    shape.method = MethodKind::Other;
  shape.body = request.body != nullptr;
  shape.caFile = !request.tls.caFile.empty();
  shape.addedCa = !request.tls.addedCaFile.empty() && IsHttps(request.url);
  shape.proxyCredentials = !request.proxy.url.empty() && !request.proxy.user.empty();
  shape.pinned = !request.tls.pinnedSha256.empty();
  shape.pinChecked = shape.pinned && IsHttps(request.url);
  return shape;
}

// An easy handle and the shape of the exchange whose options it holds; none when that is not
// known (a fresh handle, or an exchange that stopped before all its options were set), in which
// case the next exchange resets it first.
struct EasySlot {
  EasyHandle handle;
  std::optional<OptionShape> shape;
};

// The shared-connection handles of ended transports, taken again by new ones: a handle keeps
// what libcurl builds on its first exchange and holds no connection of its own; the options of
// its last exchange stay until the next exchange overwrites or resets them.
class IdleHandles {
 public:
  EasySlot Take() {
    {
      const std::lock_guard<std::mutex> guard(m_mutex);
      if (!m_idle.empty()) {
        EasySlot slot = std::move(m_idle.back());
        m_idle.pop_back();
        return slot;
      }
    }
    return EasySlot{EasyHandle(curl_easy_init()), std::nullopt};
  }
  void Give(EasySlot slot) {
    if (!slot.handle) return;
    const std::lock_guard<std::mutex> guard(m_mutex);
    if (m_idle.size() < kKept) m_idle.push_back(std::move(slot));
  }

 private:
  static constexpr std::size_t kKept = 8;
  std::mutex m_mutex;
  std::vector<EasySlot> m_idle;
};

// Made once and never destroyed: transports held by other objects of static duration may end
// after it would.
static IdleHandles& Idle() {
  static IdleHandles* s_idle = new IdleHandles;
  return *s_idle;
}

struct CurlTransport::Handle {
  EasySlot shared;  // joined to the sending thread's share during an exchange
  EasySlot own;     // made on first need; its connections are this transport's alone
  std::shared_ptr<ThreadShare> share;  // of the thread this transport last sent from
};

CurlTransport::CurlTransport() : m_handle(std::make_unique<Handle>()) {
  EnsureGlobalInit();
  m_handle->shared = Idle().Take();
}

CurlTransport::~CurlTransport() { Idle().Give(std::move(m_handle->shared)); }

HRESULT CurlTransport::Send(const HttpRequest& request, BodySink& sink, HttpResponseHead& outHead) {
  outHead = HttpResponseHead{};
  const OptionShape shape = ShapeOf(request);
  // Exchanges with a pinned certificate or with proxy credentials never go over a shared
  // connection: a pinned one connects afresh and checks the pin every time, and a connection
  // authenticated at a proxy stays with the requester that holds the credentials.
  const bool own = shape.pinned || shape.proxyCredentials;
  if (own && !m_handle->own.handle) m_handle->own.handle.reset(curl_easy_init());
  EasySlot& slot = own ? m_handle->own : m_handle->shared;
  CURL* curl = slot.handle.get();
  if (!curl) return E_OUTOFMEMORY;
  if (slot.shape != shape) {
    // Reset drops the options but keeps the open connections.
    curl_easy_reset(curl);
    ApplyFixed(curl);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnWrite);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    // Room for the connections of a few servers at once.
    if (!own) curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, 16L);
  }
  // Until every option of this exchange is set.
  slot.shape.reset();
  if (!own) m_handle->share = ThisThreadShare();
  const SharedForExchange joined(curl, own ? nullptr : m_handle->share->Get());
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Exchange exchange;
  exchange.curl = curl;
  exchange.request = &request;
  exchange.sink = &sink;
  exchange.head = &outHead;
  if (request.idleTimeout.count() > 0) exchange.lastActivity = std::chrono::steady_clock::now();
  // libcurl opens the CA file itself when it connects, and would wait on a FIFO in its place.
  if (shape.caFile && IsHttps(request.url) && NamesIrregularFile(request.tls.caFile)) {
    outHead.failureText = "The CA file is not a regular file.";
    return E_HTTP_TLS_ERROR;
  }
  ApplyConnection(curl, request, errorBuffer);
  if (shape.addedCa) {
    const HRESULT trusted = TrustAddedCa(curl, request, outHead);
    if (FAILED(trusted)) return trusted;
  }

  HeaderList headers;
  for (const HttpHeader& header : request.headers) {
    if (HoldsControlCharacter(header.name) || HoldsControlCharacter(header.value)) {
      outHead.failureText = "A request header holds a control character.";
      return E_HTTP_BAD_HEADER_VALUE;
    }
    std::string line;
    line.reserve(header.name.size() + 2 + header.value.size());
    line.append(header.name).append(": ").append(header.value);
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (!grown) return E_OUTOFMEMORY;
    headers.release();
    headers.reset(grown);
  }
  // No "Expect: 100-continue": the body follows the head at once instead of after a wait.
  curl_slist* grown = curl_slist_append(headers.get(), "Expect:");
  if (!grown) return E_OUTOFMEMORY;
  headers.release();
  headers.reset(grown);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  switch (shape.method) {
    case MethodKind::Get:
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      break;
    case MethodKind::Head:
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      break;
    case MethodKind::Post:
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      if (!request.body) curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 0L);
      break;
    case MethodKind::Other:
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      if (request.body) curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
      break;
  }
  if (request.body) {
    const HRESULT rewound = request.body->Rewind();
    if (FAILED(rewound)) return rewound;
    const auto size = static_cast<curl_off_t>(request.body->Size());
    curl_easy_setopt(
        curl,
        shape.method == MethodKind::Post ? CURLOPT_POSTFIELDSIZE_LARGE : CURLOPT_INFILESIZE_LARGE,
        size);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &OnSeek);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, &exchange);
    curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
  }
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &exchange);
  // Every exchange is bounded as a whole, also one whose sender named no limit.
  const auto whole = request.totalTimeout.count() > 0 ? request.totalTimeout.count()
                                                      : HttpRequest{}.totalTimeout.count();
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(whole));

  if (shape.pinned) {
    // The pin is the whole check: the one accepted certificate, compared on every new
    // connection before anything is sent; pinned connections are not kept for reuse.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(curl, CURLOPT_CERTINFO, 1L);
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    if (shape.pinChecked) {
      curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, &OnConnected);
      curl_easy_setopt(curl, CURLOPT_PREREQDATA, &exchange);
    }
  } else {
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  }
  slot.shape = shape;

  const CURLcode code = curl_easy_perform(curl);
  // The header list and the error buffer end with this call; every exchange sets its own.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (code == CURLE_OK) return S_OK;

  outHead.failureText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  long connectCode = 0;
  curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407) return E_HTTP_PROXY_AUTHENTICATION_REQUIRED;
  if (exchange.pinRefused) return E_HTTP_CERTIFICATE_ERROR;
  if (exchange.timedOut) return E_HTTP_TIMEOUT;
  if (code == CURLE_READ_ERROR && FAILED(exchange.sourceFailure)) return exchange.sourceFailure;
  if (code == CURLE_WRITE_ERROR && FAILED(exchange.sinkFailure)) return exchange.sinkFailure;
  if (code == CURLE_ABORTED_BY_CALLBACK && FAILED(exchange.sourceFailure)) {
    return exchange.sourceFailure;
  }
  HRESULT hr = HresultFromCurl(code);
  // For an http or https URL, libcurl names the protocol unsupported only for what came back:
  // an answer without an HTTP status line, which it would take as HTTP/0.9.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && IsHttpScheme(request.url)) hr = E_HTTP_NOT_HTTP;
  // libcurl refuses a head line beyond its limit as if memory had run out.
  if (code == CURLE_OUT_OF_MEMORY && exchange.readingHead) hr = E_HTTP_HEADER_TOO_LARGE;
  if (hr == E_HTTP_CERTIFICATE_ERROR) {
    if (outHead.failureText.find("target host name") != std::string::npos ||
        outHead.failureText.find("hostname mismatch") != std::string::npos) {
      hr = E_HTTP_CERTIFICATE_ERROR2;
    }
    outHead.refusedCertificateSha256 = ProbeCertificate(request);
  }
  return hr;
}

}  // namespace ltv::platform
