// An in-process HTTP or HTTPS server on 127.0.0.1 at an ephemeral port: scripted routes (exact,
// by method, by pattern with captures), a log of what arrived, redirects, token answers and slow
// answers, for tests of the request path.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ltv::test {

using NameValues = std::vector<std::pair<std::string, std::string>>;

// One part of a multipart body as it arrived. Content keeps the first kKeptBytes bytes; size
// and checksum cover all of it.
struct RecordedPart {
  static constexpr std::size_t kKeptBytes = 1 << 20;
  std::string name;
  std::string filename;
  std::string contentType;
  std::uint64_t size = 0;
  std::uint64_t checksum = 0;  // Fnv1a64 over every byte
  std::string content;
};

// One request as the server saw it.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;  // the raw text after '?'
  bool secure = false;
  int clientPort = 0;  // the client's end of the connection: one per connection
  NameValues headers;  // sorted by name, case-insensitively
  NameValues fields;   // decoded query fields, then form-encoded body fields, in order
  std::string body;    // at most RecordedPart::kKeptBytes bytes
  std::uint64_t bodySize = 0;
  std::vector<RecordedPart> parts;

  // The first value of a header (name without regard to case), "" when absent.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
  // The first field of that name, "" when absent.
  std::string Field(std::string_view name) const;
};

// What a route answers.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  NameValues headers;
  int delayMs = 0;  // waits this long before answering (cut short when the server stops)
  // Sends the body one byte at a time, this long apart (0: at once); a hostile server's drip.
  int dripMs = 0;
};
using RouteHandler = std::function<Reply(const RecordedRequest&)>;
// What a pattern's "{name}" parts matched, by name.
using Captures = std::map<std::string, std::string>;
using CapturingHandler = std::function<Reply(const RecordedRequest&, const Captures&)>;

// Which certificate an HTTPS server shows (TestCertificates).
enum class ServerTls { None, CaSigned, WrongHost, SelfSigned, OtherSelfSigned };

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed = 0xcbf29ce484222325ull);

class LocalHttpServer {
 public:
  // port 0 picks an ephemeral one; a given port binds exactly that one (to swap a server).
  explicit LocalHttpServer(ServerTls tls = ServerTls::None, int port = 0);
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const;
  // "http://127.0.0.1:<port>" (or https) followed by path.
  std::string Url(std::string_view path = "") const;

  // Every method to `path` (the path without query) gets this answer; unknown paths get 404.
  void Answer(const std::string& path, int status, std::string body,
              std::string contentType = "application/json");
  void Route(const std::string& path, RouteHandler handler);
  // A route for one method ("" for every method) at an exact path or a pattern with "{name}"
  // captures, e.g. "/services/{folder}/{name}.{type}/start"; RouteTable.h has the rules.
  void Route(std::string method, const std::string& pattern, CapturingHandler handler);
  void Redirect(const std::string& path, int status, std::string location);
  void AnswerSlowly(const std::string& path, int delayMs, std::string body);

  // The token protocol of the site: a POST of "username" and "password" (form fields) answers
  // {"token":token,"expires":<ms>} for the right pair and a JSON error with code 400 otherwise.
  void ServeTokens(const std::string& path, std::string user, std::string password,
                   std::string token);
  // Answers body only to requests that carry "Authorization: Bearer <token>"; without a token
  // a JSON error 499, with another token a JSON error 498.
  void RequireToken(const std::string& path, std::string token, std::string body);

  std::vector<RecordedRequest> Requests() const;
  std::vector<RecordedRequest> RequestsTo(std::string_view path) const;
  void ClearLog();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace ltv::test
