// CurlTransport against the local servers: statuses, bodies, streaming uploads, TLS checks and
// pins, proxies, failures, time-outs and cancellation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/http/CurlTransport.h"
#include "platform/http/HttpResults.h"
#include "support/LocalHttpServer.h"
#include "support/LocalProxy.h"
#include "support/TestCertificates.h"

namespace ltv::platform {
namespace {

using test::LocalHttpServer;
using test::ServerTls;

// These tests send real exchanges through CurlTransport to servers and proxies on the local
// machine, then compare three things: the result of Send, the response head and body, and what the
// server logged. GetRequest builds the plain request that the tests extend with a body, TLS
// settings or a proxy. The later tests deal with state that outlives an exchange, such as
// connections, TLS sessions and handle options. They pair a permitted exchange with one that must
// not profit from it, and the order of the sends matters there. The server's request count shows
// whether a refused exchange got through.
HttpRequest GetRequest(const std::string& url) {
  HttpRequest request;
  request.url = url;
  // Both limits are finite, so a server that never answers makes a test fail instead of hanging
  // it.
  request.connectTimeout = std::chrono::milliseconds(2000);
  request.totalTimeout = std::chrono::milliseconds(5000);
  return request;
}

// One server serves all tests of a suite. The suites derived from this class use the same static
// pointer, which works because GoogleTest runs suites one after another and calls the set-up and
// tear-down for each of them.
class LocalServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = new LocalHttpServer(); }
  static void TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
  }
  static LocalHttpServer& Server() { return *s_server; }
  static std::string Url(const std::string& path) { return s_server->Url(path); }
  // The server outlives the single test, so without this a request count would include the
  // requests of earlier tests.
  void SetUp() override { s_server->ClearLog(); }

 private:
  static LocalHttpServer* s_server;
};
LocalHttpServer* LocalServerTest::s_server = nullptr;

struct Exchange {
  int status;
  std::string body;
};
class CurlTransportExchange : public LocalServerTest,
                              public ::testing::WithParamInterface<Exchange> {};

TEST_P(CurlTransportExchange, DeliversStatusAndBody) {
  Server().Answer("/x", GetParam().status, GetParam().body);
  MemorySink sink;
  HttpResponseHead head;
  // S_OK means that the exchange was completed, whatever the server said. A 404 or 503 therefore
  // gives S_OK too and is visible in head.status.
  ASSERT_EQ(CurlTransport().Send(GetRequest(Url("/x")), sink, head), S_OK);
  EXPECT_EQ(head.status, GetParam().status);
  EXPECT_EQ(sink.Text(), GetParam().body);
}
INSTANTIATE_TEST_SUITE_P(Statuses, CurlTransportExchange,
                         ::testing::Values(Exchange{200, "{}"}, Exchange{204, ""},
                                           Exchange{404, "{\"error\":1}"}, Exchange{503, "busy"}));

TEST_F(LocalServerTest, SendsHeadersAndNoExpectContinue) {
  Server().Answer("/h", 200, "{}");
  CurlTransport transport;
  HttpRequest request = GetRequest(Url("/h"));
  request.method = "POST";
  request.headers.push_back({"X-Test", "one"});
  // libcurl can add an Expect header of its own to a large upload, so a small body would not show
  // whether that is suppressed.
  MemorySource body(std::string(300000, 'a'));
  // The request holds a pointer to the source, which therefore has to live until Send returns.
  request.body = &body;
  MemorySink sink;
  HttpResponseHead head;
  ASSERT_EQ(transport.Send(request, sink, head), S_OK);
  const auto seen = Server().RequestsTo("/h");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].Header("X-Test"), "one");
  EXPECT_FALSE(seen[0].HasHeader("Expect"));
  EXPECT_EQ(seen[0].bodySize, 300000u);
  ASSERT_NE(FindHeader(head.headers, "content-type"), nullptr);
}

TEST_F(LocalServerTest, UploadsAFileRangeFromDisk) {
  Server().Answer("/upload", 200, "{}");
  // The process id in the name keeps test processes that run at the same time from sharing the
  // file.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-range-" + std::to_string(::getpid())))
          .string();
  std::string content;
  // The letters repeat after 26 bytes, so a range that is off by a few bytes differs from the
  // expected one. Offset 1000, for example, has to give 'M', since 1000 % 26 is 12.
  for (int i = 0; i < 200000; ++i) content += static_cast<char>('A' + i % 26);
  std::ofstream(path, std::ios::binary) << content;
  std::unique_ptr<FileRangeSource> source;
  // The range covers the offsets 1000 to 150999 of 200000 bytes and leaves out some at both ends,
  // so sending the whole file or reading on to its end would be noticed.
  ASSERT_EQ(FileRangeSource::Open(path, 1000, 150000, &source), S_OK);
  HttpRequest request = GetRequest(Url("/upload"));
  request.method = "PUT";
  request.body = source.get();
  MemorySink sink;
  HttpResponseHead head;
  ASSERT_EQ(CurlTransport().Send(request, sink, head), S_OK);
  std::remove(path.c_str());
  const auto seen = Server().RequestsTo("/upload");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "PUT");
  EXPECT_EQ(seen[0].body, content.substr(1000, 150000));
}

TEST(FileRangeSource, RefusesARangeBeyondTheFile) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("ltv-short-" + std::to_string(::getpid())))
          .string();
  std::ofstream(path, std::ios::binary) << "0123456789";
  std::unique_ptr<FileRangeSource> source;
  // From offset 5 of ten bytes, a length of 6 would end at 11 and is refused, with the output left
  // null. A length of 5 ends exactly at the end of the file and is accepted.
  EXPECT_EQ(FileRangeSource::Open(path, 5, 6, &source), E_INVALIDARG);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(FileRangeSource::Open(path, 5, 5, &source), S_OK);
  std::remove(path.c_str());
  EXPECT_NE(FileRangeSource::OpenWhole(path, &source), S_OK);
}

TEST(CurlTransportFailure, ReportsTransportFailures) {
  test::DroppingServer dropping;
  // The failures have separate results: a server that accepts and drops the connection, a port
  // where nobody listens, and a scheme that is not HTTP.
  const struct {
    std::string url;
    HRESULT expected;
  } cases[] = {
      {dropping.Url("/x"), E_HTTP_CONNECTION_LOST},
      {"http://127.0.0.1:" + std::to_string(test::UnusedLocalPort()) + "/x", E_HTTP_CANNOT_CONNECT},
      {"ftp://127.0.0.1/x", E_HTTP_BAD_URL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    MemorySink sink;
    HttpResponseHead head;
    EXPECT_EQ(CurlTransport().Send(GetRequest(c.url), sink, head), c.expected);
  }
}

TEST_F(LocalServerTest, TimesOutOnASlowServer) {
  Server().AnswerSlowly("/slow", 3000, "{}");
  HttpRequest request = GetRequest(Url("/slow"));
  request.totalTimeout = std::chrono::milliseconds(300);
  MemorySink sink;
  HttpResponseHead head;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(CurlTransport().Send(request, sink, head), E_HTTP_TIMEOUT);
  // The server answers after 3000 ms and the limit is 300 ms. Returning before 1500 ms shows that
  // the limit ended the wait and not the answer, with room left for a slow machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(LocalServerTest, CancelsFromAnotherThread) {
  Server().AnswerSlowly("/slow", 3000, "{}");
  std::atomic<bool> cancel{false};
  HttpRequest request = GetRequest(Url("/slow"));
  // The request keeps the address of the flag, and the thread below sets it while Send is waiting.
  // The flag is atomic because two threads use it.
  request.cancel = &cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel = true;
  });
  MemorySink sink;
  HttpResponseHead head;
  // This has to be EXPECT and not ASSERT. Leaving the test before the join would destroy a
  // joinable thread, which ends the whole process.
  EXPECT_EQ(CurlTransport().Send(request, sink, head), E_HTTP_REQUEST_CANCELLED);
  canceller.join();
}

struct TlsCase {
  const char* name;
  ServerTls tls;
  bool trustTestAuthority;
  HRESULT expected;
};
class CurlTransportTls : public ::testing::TestWithParam<TlsCase> {};

TEST_P(CurlTransportTls, ChecksTheServerCertificate) {
  LocalHttpServer server(GetParam().tls);
  server.Answer("/x", 200, "{}");
  HttpRequest request = GetRequest(server.Url("/x"));
  // Without this the transport has only its default authorities to check against, and the test
  // authority is not one of them.
  if (GetParam().trustTestAuthority) {
    request.tls.caFile = test::TestCertificates::Get().authority.certificate;
  }
  MemorySink sink;
  HttpResponseHead head;
  EXPECT_EQ(CurlTransport().Send(request, sink, head), GetParam().expected);
  if (FAILED(GetParam().expected)) {
    // SHA-256 gives 32 bytes, which are 64 hexadecimal digits. The fingerprint is reported for a
    // refused certificate so that a caller can pin it afterwards.
    EXPECT_EQ(head.refusedCertificateSha256.size(), 64u);
  }
}
// SelfSigned fails although the test authority is trusted, because that authority did not sign it.
// A certificate for another host has a result of its own, different from the one for an unknown
// issuer.
INSTANTIATE_TEST_SUITE_P(
    Certificates, CurlTransportTls,
    ::testing::Values(TlsCase{"TrustedAuthority", ServerTls::CaSigned, true, S_OK},
                      TlsCase{"UnknownAuthority", ServerTls::CaSigned, false,
                              E_HTTP_CERTIFICATE_ERROR},
                      TlsCase{"SelfSigned", ServerTls::SelfSigned, true, E_HTTP_CERTIFICATE_ERROR},
                      TlsCase{"WrongHost", ServerTls::WrongHost, true, E_HTTP_CERTIFICATE_ERROR2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurlTransportPin, AcceptsOnlyThePinnedCertificate) {
  std::string pin;
  int port = 0;
  {
    // The inner block ends this server before the next one starts, since both use the same port.
    LocalHttpServer server(ServerTls::SelfSigned);
    port = server.Port();
    server.Answer("/x", 200, "{\"ok\":1}");
    MemorySink sink;
    HttpResponseHead head;
    CurlTransport transport;
    ASSERT_EQ(transport.Send(GetRequest(server.Url("/x")), sink, head), E_HTTP_CERTIFICATE_ERROR);
    // The pin is taken from the refused exchange. The second request then succeeds with no CA file
    // at all, on the strength of the pin alone.
    pin = head.refusedCertificateSha256;
    HttpRequest pinned = GetRequest(server.Url("/x"));
    pinned.tls.pinnedSha256 = pin;
    ASSERT_EQ(transport.Send(pinned, sink, head), S_OK);
    EXPECT_EQ(sink.Text(), "{\"ok\":1}");
  }
  // Another certificate at the same address is refused, and nothing reaches it.
  LocalHttpServer other(ServerTls::OtherSelfSigned, port);
  // An answer is prepared, so if the exchange got through it would succeed and the checks below
  // would notice.
  other.Answer("/x", 200, "{}");
  HttpRequest pinned = GetRequest(other.Url("/x"));
  pinned.tls.pinnedSha256 = pin;
  MemorySink sink;
  HttpResponseHead head;
  EXPECT_EQ(CurlTransport().Send(pinned, sink, head), E_HTTP_CERTIFICATE_ERROR);
  // The fingerprint reported now is that of the new certificate, not the one that was asked for.
  EXPECT_NE(head.refusedCertificateSha256, pin);
  EXPECT_TRUE(other.Requests().empty());
}

// The expected result and the status go together. For a plain target the proxy's 407 is an
// ordinary answer, so Send succeeds. For a TLS target the proxy refuses the tunnel before any
// exchange with the server, so Send fails and the status stays 0.
struct ProxyCase {
  const char* name;
  bool secureTarget;
  bool withCredentials;
  HRESULT expected;
  LONG status;
};
class CurlTransportProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(CurlTransportProxy, AuthenticatesAtTheProxy) {
  LocalHttpServer server(GetParam().secureTarget ? ServerTls::CaSigned : ServerTls::None);
  server.Answer("/x", 200, "{}");
  test::LocalProxy proxy("proxyuser", "proxy pass");
  HttpRequest request = GetRequest(server.Url("/x"));
  // The authority is trusted for both kinds of target, so a failure of the TLS cases comes from
  // the proxy and not from the certificate.
  request.tls.caFile = test::TestCertificates::Get().authority.certificate;
  request.proxy.url = proxy.Url();
  if (GetParam().withCredentials) {
    request.proxy.user = "proxyuser";
    request.proxy.password.Assign("proxy pass");
  }
  MemorySink sink;
  HttpResponseHead head;
  EXPECT_EQ(CurlTransport().Send(request, sink, head), GetParam().expected);
  EXPECT_EQ(head.status, GetParam().status);
  EXPECT_EQ(server.Requests().size(), GetParam().withCredentials ? 1u : 0u);
  // A TLS target goes through a tunnel and a plain one is forwarded. The sum of the two counters
  // gives one expectation for both.
  EXPECT_EQ(proxy.Tunnels() + proxy.Forwarded(), GetParam().withCredentials ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(Proxies, CurlTransportProxy,
                         ::testing::Values(ProxyCase{"PlainRefused", false, false, S_OK, 407},
                                           ProxyCase{"PlainAccepted", false, true, S_OK, 200},
                                           ProxyCase{"TunnelRefused", true, false,
                                                     E_HTTP_PROXY_AUTHENTICATION_REQUIRED, 0},
                                           ProxyCase{"TunnelAccepted", true, true, S_OK, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Transports on one thread share their connections: the second requester's exchange goes
// over the connection the first one opened. Once the last of them ends, the connection closes.
TEST(CurlTransportSharing, ReusesAnotherTransportsConnection) {
  LocalHttpServer server;
  server.Answer("/x", 200, "{}");
  MemorySink sink;
  HttpResponseHead head;
  {
    // This transport stays alive while the temporary one below sends, which keeps the shared
    // connection open for it.
    CurlTransport first;
    ASSERT_EQ(first.Send(GetRequest(server.Url("/x")), sink, head), S_OK);
    ASSERT_EQ(CurlTransport().Send(GetRequest(server.Url("/x")), sink, head), S_OK);
  }
  // No transport is left on this thread at this point, so this one has to open a new connection.
  ASSERT_EQ(CurlTransport().Send(GetRequest(server.Url("/x")), sink, head), S_OK);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  // The client's port identifies a TCP connection: the same port means it was reused, another port
  // means a new one.
  EXPECT_EQ(requests[0].clientPort, requests[1].clientPort);
  EXPECT_NE(requests[1].clientPort, requests[2].clientPort);
}

// A connection or TLS session made with a trusted authority never carries an exchange that
// does not trust it; also when the first connection is closed and a session could resume.
struct TrustCase {
  const char* name;
  bool added;       // the authority comes as the added CA file, not as the CA file
  bool closeFirst;  // the first exchange asks the server to close its connection
};
class CurlTransportSharedTrust : public ::testing::TestWithParam<TrustCase> {};

TEST_P(CurlTransportSharedTrust, KeepsEachTlsSettingToItself) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.Answer("/x", 200, "{}");
  HttpRequest trusting = GetRequest(server.Url("/x"));
  const std::string authority = test::TestCertificates::Get().authority.certificate;
  (GetParam().added ? trusting.tls.addedCaFile : trusting.tls.caFile) = authority;
  // With the connection closed, a TLS session is the one thing left that a later exchange could
  // pick up. Without this header the open connection is the temptation.
  if (GetParam().closeFirst) trusting.headers.push_back({"Connection", "close"});
  MemorySink sink;
  HttpResponseHead head;
  CurlTransport first;  // keeps the shared connection and session open
  ASSERT_EQ(first.Send(trusting, sink, head), S_OK);
  // This request goes to the same address but names no authority. Success here would mean that it
  // travelled on the trust of the first one.
  EXPECT_EQ(CurlTransport().Send(GetRequest(server.Url("/x")), sink, head),
            E_HTTP_CERTIFICATE_ERROR);
  // The refused exchange left no request at the server, so the one counted is the trusting one.
  EXPECT_EQ(server.Requests().size(), 1u);
  // The trusting setting still works afterwards.
  trusting.headers.clear();
  EXPECT_EQ(CurlTransport().Send(trusting, sink, head), S_OK);
}
// The cases combine both ways to name the authority with both states of the first connection.
INSTANTIATE_TEST_SUITE_P(Settings, CurlTransportSharedTrust,
                         ::testing::Values(TrustCase{"CaFileKept", false, false},
                                           TrustCase{"CaFileClosed", false, true},
                                           TrustCase{"AddedCaKept", true, false},
                                           TrustCase{"AddedCaClosed", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every pinned exchange checks the certificate on a connection of its own, and what a pinned
// exchange accepted is no trust for an unpinned one.
TEST(CurlTransportSharing, ChecksThePinOnEveryExchange) {
  LocalHttpServer server(ServerTls::SelfSigned);
  server.Answer("/x", 200, "{}");
  MemorySink sink;
  HttpResponseHead head;
  ASSERT_EQ(CurlTransport().Send(GetRequest(server.Url("/x")), sink, head),
            E_HTTP_CERTIFICATE_ERROR);
  HttpRequest pinned = GetRequest(server.Url("/x"));
  // The refused first exchange supplies the fingerprint, and the wrong pin below is set in a copy
  // of this request, so the two differ in nothing else.
  pinned.tls.pinnedSha256 = head.refusedCertificateSha256;
  HttpRequest wrongPin = pinned;
  wrongPin.tls.pinnedSha256 = std::string(64, '0');
  CurlTransport transport;
  ASSERT_EQ(transport.Send(pinned, sink, head), S_OK);
  EXPECT_EQ(CurlTransport().Send(pinned, sink, head), S_OK);
  // The transport has just completed an exchange with the right pin. A reused connection would
  // skip the certificate check and let the wrong pin pass.
  EXPECT_EQ(transport.Send(wrongPin, sink, head), E_HTTP_CERTIFICATE_ERROR);
  EXPECT_EQ(CurlTransport().Send(wrongPin, sink, head), E_HTTP_CERTIFICATE_ERROR);
  // Without a pin the self-signed certificate is refused again, even in the transport that
  // accepted it under the pin.
  EXPECT_EQ(transport.Send(GetRequest(server.Url("/x")), sink, head), E_HTTP_CERTIFICATE_ERROR);
  EXPECT_EQ(transport.Send(pinned, sink, head), S_OK);
  // Three sends succeeded, two with this transport and one with a temporary one. The refused ones,
  // before and between them, add nothing to the count.
  EXPECT_EQ(server.Requests().size(), 3u);
}

// A connection authenticated at a proxy serves no requester without the credentials.
class CurlTransportSharedProxy : public ::testing::TestWithParam<bool> {};

TEST_P(CurlTransportSharedProxy, KeepsProxyCredentialsToTheirRequester) {
  const bool secure = GetParam();
  LocalHttpServer server(secure ? ServerTls::CaSigned : ServerTls::None);
  server.Answer("/x", 200, "{}");
  test::LocalProxy proxy("proxyuser", "proxy pass");
  HttpRequest request = GetRequest(server.Url("/x"));
  request.tls.caFile = test::TestCertificates::Get().authority.certificate;
  request.proxy.url = proxy.Url();
  // The copy differs from the plain request in the credentials alone, so these account for the
  // different outcomes.
  HttpRequest withCredentials = request;
  withCredentials.proxy.user = "proxyuser";
  withCredentials.proxy.password.Assign("proxy pass");
  MemorySink sink;
  HttpResponseHead head;
  // The holder lives to the end of the test and keeps its authenticated connection available,
  // which is what the next requester must not get.
  CurlTransport holder;
  ASSERT_EQ(holder.Send(withCredentials, sink, head), S_OK);
  EXPECT_EQ(head.status, 200);
  // As no credentials are given, the tunnel is refused with an error, while the plain request
  // succeeds in carrying back the proxy's 407.
  EXPECT_EQ(CurlTransport().Send(request, sink, head),
            secure ? E_HTTP_PROXY_AUTHENTICATION_REQUIRED : S_OK);
  if (!secure) {
    EXPECT_EQ(head.status, 407);
  }
  EXPECT_EQ(server.Requests().size(), 1u);
  // The refusal of the other requester leaves the holder able to send, and its second request is
  // the second one the server sees.
  ASSERT_EQ(holder.Send(withCredentials, sink, head), S_OK);
  EXPECT_EQ(server.Requests().size(), 2u);
}
INSTANTIATE_TEST_SUITE_P(Targets, CurlTransportSharedProxy, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Tunnel" : "Plain"; });

// A handle carries one exchange after another, and into the next transport once its own has
// ended: nothing of an exchange (method, body, headers) goes with the next one.
struct Step {
  // The body is a separate choice from the method, so a POST without any body can be described.
  // The byte count matters only when a body is sent.
  const char* method;
  std::size_t bodyBytes;
  bool withBody;
  bool extraHeader;
};
struct ReuseCase {
  const char* name;
  Step first;
  Step second;
};
class CurlTransportReuse : public LocalServerTest,
                           public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(CurlTransportReuse, SendsOnlyTheOptionsOfEachExchange) {
  Server().Answer("/r", 200, "{\"n\":1}");
  // The helper builds request, body and sink anew for each step, so anything left over from the
  // first step can only come from the transport.
  const auto send = [](CurlTransport& transport, const Step& step) {
    HttpRequest request = GetRequest(Url("/r"));
    request.method = step.method;
    // The source is built even if it is not used, because the request only points to it and it
    // must still exist during Send.
    MemorySource body(std::string(step.bodyBytes, 'b'));
    if (step.withBody) request.body = &body;
    if (step.extraHeader) request.headers.push_back({"X-Once", "1"});
    MemorySink sink;
    HttpResponseHead head;
    EXPECT_EQ(transport.Send(request, sink, head), S_OK);
    EXPECT_EQ(head.status, 200);
    return sink.Text();
  };
  for (const bool throughIdle : {false, true}) {
    SCOPED_TRACE(throughIdle ? "next transport" : "same transport");
    // Both passes use the same server and path. Without clearing, the second pass would find four
    // requests instead of two.
    Server().ClearLog();
    auto transport = std::make_unique<CurlTransport>();
    send(*transport, GetParam().first);
    // The new transport is built before the assignment destroys the old one. By the time of the
    // next send the old one has ended and its handle is free to be taken over.
    if (throughIdle) transport = std::make_unique<CurlTransport>();
    const std::string answer = send(*transport, GetParam().second);
    const auto seen = Server().RequestsTo("/r");
    ASSERT_EQ(seen.size(), 2u);
    const Step& second = GetParam().second;
    EXPECT_EQ(seen[1].method, second.method);
    // A body or length left over from the first step would show here: after a POST of 5000 bytes,
    // the next one has to arrive with exactly 7.
    EXPECT_EQ(seen[1].bodySize, second.withBody ? second.bodyBytes : 0u);
    EXPECT_EQ(seen[1].HasHeader("X-Once"), second.extraHeader);
    // An answer to HEAD has no body. In the reverse order, HEAD then GET, the text must appear,
    // which fails if the handle still skips bodies.
    EXPECT_EQ(answer, std::string(second.method) == "HEAD" ? "" : "{\"n\":1}");
  }
}
// Each pair puts an option into the first step that the second step lacks or changes: a body, its
// length, the method or an extra header.
INSTANTIATE_TEST_SUITE_P(
    Sequences, CurlTransportReuse,
    ::testing::Values(
        ReuseCase{"PostBodyThenGet", {"POST", 1000, true, false}, {"GET", 0, false, false}},
        ReuseCase{"PutBodyThenGet", {"PUT", 700, true, false}, {"GET", 0, false, false}},
        ReuseCase{"HeadThenGet", {"HEAD", 0, false, false}, {"GET", 0, false, false}},
        ReuseCase{"GetThenHead", {"GET", 0, false, false}, {"HEAD", 0, false, false}},
        ReuseCase{"DeleteThenGet", {"DELETE", 0, false, false}, {"GET", 0, false, false}},
        ReuseCase{"GetThenEmptyPost", {"GET", 0, false, false}, {"POST", 0, false, false}},
        ReuseCase{"PostBodyThenEmptyPost", {"POST", 900, true, false}, {"POST", 0, false, false}},
        ReuseCase{"PostBodyThenSmallerBody", {"POST", 5000, true, false}, {"POST", 7, true, false}},
        ReuseCase{"PutThenDelete", {"PUT", 300, true, false}, {"DELETE", 0, false, false}},
        ReuseCase{"HeaderThenNone", {"GET", 0, false, true}, {"GET", 0, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// What one exchange trusted (its CA file or added CA file) is no trust for the next exchange
// over the same handle, in the same transport or the next one.
TEST(CurlTransportReuseTrust, TrustsOnlyWhatEachExchangeNames) {
  LocalHttpServer server(ServerTls::CaSigned);
  server.Answer("/x", 200, "{}");
  const std::string authority = test::TestCertificates::Get().authority.certificate;
  // The loops give four combinations, from the CA file within one transport to the added CA file
  // across two.
  for (const bool added : {false, true}) {
    for (const bool throughIdle : {false, true}) {
      SCOPED_TRACE(std::string(added ? "added CA file" : "CA file") +
                   (throughIdle ? ", next transport" : ", same transport"));
      HttpRequest trusting = GetRequest(server.Url("/x"));
      // A closed connection leaves no open one to be reused by the next exchange.
      trusting.headers.push_back({"Connection", "close"});
      (added ? trusting.tls.addedCaFile : trusting.tls.caFile) = authority;
      MemorySink sink;
      HttpResponseHead head;
      auto transport = std::make_unique<CurlTransport>();
      ASSERT_EQ(transport->Send(trusting, sink, head), S_OK);
      if (throughIdle) transport = std::make_unique<CurlTransport>();
      // This request names no authority, so the one set for the previous exchange must be gone
      // from the handle.
      EXPECT_EQ(transport->Send(GetRequest(server.Url("/x")), sink, head),
                E_HTTP_CERTIFICATE_ERROR);
      // The refusal must not stick either: the same transport succeeds as soon as the request
      // names the authority again.
      EXPECT_EQ(transport->Send(trusting, sink, head), S_OK);
    }
  }
}

// Transports on several threads at once, each sharing within its thread.
TEST(CurlTransportSharing, ServesSeveralThreadsAtOnce) {
  LocalHttpServer server;
  server.Answer("/x", 200, "{\"ok\":1}");
  // The threads share this counter, so it has to be atomic. They report through it and leave the
  // checking to the main thread.
  std::atomic<int> succeeded{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i) {
        MemorySink sink;
        HttpResponseHead head;
        // The transport lives only for this condition, so one is set up and ended in each round,
        // while the other threads do the same.
        if (CurlTransport().Send(GetRequest(server.Url("/x")), sink, head) == S_OK &&
            sink.Text() == "{\"ok\":1}") {
          ++succeeded;
        }
      }
    });
  }
  // Joining comes before the count is read, and before the server and the counter that the threads
  // refer to are destroyed.
  for (std::thread& thread : threads) thread.join();
  // Four threads with five exchanges each make 20, and an exchange counts only if both its result
  // and its text are right.
  EXPECT_EQ(succeeded.load(), 20);
}

}  // namespace
}  // namespace ltv::platform
