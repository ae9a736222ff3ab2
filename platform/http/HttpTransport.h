// HttpTransport: one HTTP exchange; the request value and the answer's head it works with.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/http/BodySink.h"
#include "platform/http/BodySource.h"
#include "platform/http/SecretText.h"

namespace ltv::platform {

struct HttpHeader {
  std::string name;
  std::string value;
};

// The proxy of one exchange; an empty URL means a direct connection.
struct ProxySettings {
  std::string url;
  std::string user;
  SecretText password;
};

// How the server's certificate is checked. Verification is always on; a pin replaces the chain
// check by an exact match of the leaf certificate's SHA-256 fingerprint.
struct TlsSettings {
  std::string caFile;        // trusted CAs instead of the system's (empty: the system's)
  std::string addedCaFile;   // CAs trusted as well as those (empty: none)
  std::string pinnedSha256;  // lower-case hex, empty: no pin
};

// One request as the transport sends it. The body is borrowed and read in chunks.
struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  BodySource* body = nullptr;
  std::chrono::milliseconds connectTimeout{60000};
  // Whole exchange; the transport takes the 60 s default for zero or less, so that no exchange
  // goes unbounded.
  std::chrono::milliseconds totalTimeout{60000};
  // Longest time without any byte moving in either direction; zero means none.
  std::chrono::milliseconds idleTimeout{0};
  ProxySettings proxy;
  TlsSettings tls;
  const std::atomic<bool>* cancel = nullptr;  // set from another thread to abort
};

struct HttpResponseHead {
  LONG status = 0;
  std::vector<HttpHeader> headers;
  // The leaf certificate's SHA-256 (lower-case hex) when a certificate check failed.
  std::string refusedCertificateSha256;
  // The transport's own text for a failed exchange (never carries secrets).
  std::string failureText;
};

// Whether `text` holds a control character (CR, LF, NUL, any other C0, DEL), which no header
// name or value may carry: it would end the header or the head.
bool HoldsControlCharacter(std::string_view text);

// The first header of that name (without regard to case), or NULL.
LTV_PLATFORM_API const HttpHeader* FindHeader(const std::vector<HttpHeader>& headers,
                                              std::string_view name);

class LTV_PLATFORM_API HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Fails only when no complete answer arrived; any HTTP status is success here.
  virtual HRESULT Send(const HttpRequest& request, BodySink& sink, HttpResponseHead& outHead) = 0;
};

// Reads one line of an answer's head as it arrives (line end included): a status line
// ("HTTP/<version> <code> ...") starts a new head, an empty line ends it and starts the sink,
// any other line is a "name: value" header (one without ':' is skipped). The sink's failure,
// else S_OK.
LTV_PLATFORM_API HRESULT ReadAnswerHeadLine(std::string_view line, HttpResponseHead& head,
                                            BodySink& sink);

// The transport each new request object sends through: the libcurl one unless a maker is set.
// Tests and fuzz targets set one that answers without a network; NULL restores the default.
using TransportMaker = std::unique_ptr<HttpTransport> (*)();
LTV_PLATFORM_API void SetTransportMaker(TransportMaker maker);
LTV_PLATFORM_API std::unique_ptr<HttpTransport> MakeTransport();

}  // namespace ltv::platform
