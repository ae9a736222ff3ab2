// The local test server, built on cpp-httplib; bodies are read in chunks so that uploads of any
// size keep the server's memory flat.
#include "support/LocalHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "support/JsonReply.h"
#include "support/RouteTable.h"
#include "support/TestCertificates.h"

namespace ltv::test {

std::uint64_t Fnv1a64(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t hash = seed;
  for (const char c : bytes) {
    // The cast keeps bytes from 0x80 up from being sign-extended into the high bits. Passing an
    // earlier result as the seed continues it: hashing "a" and then "b" equals hashing "ab".
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

static bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The first match wins, and a missing header gives the same empty text as an empty one; HasHeader
// tells them apart.
std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (EqualNoCase(key, name)) return value;
  }
  return {};
}

bool RecordedRequest::HasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& header) { return EqualNoCase(header.first, name); });
}

// Names match by case. Query fields are recorded before body fields, so with "?user=a" and a body
// of "user=b" this returns "a".
std::string RecordedRequest::Field(std::string_view name) const {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return {};
}

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static std::string DecodeComponent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      // Both hex digits must be present, or the percent sign is kept as it stands: "%41" gives 4 *
      // 16 + 1 = 65, "A", while "%4" and "%zz" stay unchanged.
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
               HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

static void AppendFields(std::string_view text, NameValues& fields) {
  while (!text.empty()) {
    const std::size_t amp = text.find('&');
    // Pairs are split before decoding, so an escaped "%26" or "%3D" stays inside its name or
    // value. "a=1&&b" gives a with "1" and b with an empty value; the empty pair is skipped.
    const std::string_view pair = text.substr(0, amp);
    if (!pair.empty()) {
      const std::size_t eq = pair.find('=');
      fields.emplace_back(DecodeComponent(pair.substr(0, eq)),
                          eq == std::string_view::npos ? "" : DecodeComponent(pair.substr(eq + 1)));
    }
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
}

struct LocalHttpServer::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;
  bool secure = false;
  // Atomic because waiting handlers read it without taking the mutex.
  std::atomic<bool> stopping{false};
  mutable std::mutex mutex;
  RouteTable routes;
  std::vector<RecordedRequest> log;

  void Handle(const httplib::Request& req, httplib::Response& res,
              const httplib::ContentReader* reader);
  // Sleeps in slices of 5 ms so that a stopping server is noticed soon, instead of after the whole
  // delay.
  void Wait(int delayMs) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    while (!stopping && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};

static void KeepBytes(std::string& kept, const char* data, std::size_t length) {
  // This test also keeps the subtraction below from wrapping around. Sizes and checksums are
  // counted by the callers over all bytes, including those dropped here.
  if (kept.size() < RecordedPart::kKeptBytes) {
    kept.append(data, std::min(length, RecordedPart::kKeptBytes - kept.size()));
  }
}

// Runs on the server's threads, possibly several at once, so the record stays local until it is
// logged. A null reader means that the request is handled without reading a body.
void LocalHttpServer::Impl::Handle(const httplib::Request& req, httplib::Response& res,
                                   const httplib::ContentReader* reader) {
  RecordedRequest record;
  record.method = req.method;
  record.secure = secure;
  record.clientPort = req.remote_port;
  const std::size_t question = req.target.find('?');
  record.path = DecodeComponent(req.target.substr(0, question));
  if (question != std::string::npos) record.query = req.target.substr(question + 1);
  for (const auto& [name, value] : req.headers) record.headers.emplace_back(name, value);
  AppendFields(record.query, record.fields);
  if (reader) {
    if (req.is_multipart_form_data()) {
      (*reader)(
          [&](const httplib::MultipartFormData& header) {
            RecordedPart part;
            part.name = header.name;
            part.filename = header.filename;
            part.contentType = header.content_type;
            // Hashing no bytes returns the seed itself, the starting value that the chunks below
            // extend.
            part.checksum = Fnv1a64({});
            record.parts.push_back(std::move(part));
            return true;
          },
          [&](const char* data, std::size_t length) {
            // A part's header arrives before its data, so the last part is the one being received.
            RecordedPart& part = record.parts.back();
            part.size += length;
            part.checksum = Fnv1a64(std::string_view(data, length), part.checksum);
            KeepBytes(part.content, data, length);
            return true;
          });
      for (const RecordedPart& part : record.parts) {
        // Parts without a filename count as form fields. Their values come from the kept bytes, so
        // a longer value is cut at kKeptBytes.
        if (part.filename.empty()) record.fields.emplace_back(part.name, part.content);
      }
    } else {
      (*reader)([&](const char* data, std::size_t length) {
        record.bodySize += length;
        KeepBytes(record.body, data, length);
        return true;
      });
      // A prefix test, so a content type followed by "; charset=utf-8" still counts as a form.
      if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        AppendFields(record.body, record.fields);
      }
    }
  }
  RouteTable::Found found;
  {
    // The lock ends before the handler runs. A handler may therefore call Route or Requests, which
    // lock the same non-recursive mutex, and a slow one does not hold up other requests. Logging
    // comes first, so a request is on record even while its answer is delayed.
    std::lock_guard lock(mutex);
    log.push_back(record);
    found = routes.Find(record.method, record.path);
  }
  Reply reply;
  if (found.handler) {
    reply = found.handler(record, found.captures);
  } else if (found.otherMethod) {
    reply = JsonErrorReply(405, "Method not allowed");
    // JsonErrorReply puts 405 in the body only, so the HTTP status is set here.
    reply.status = 405;
  } else {
    reply = NotFoundReply();
  }
  if (reply.delayMs > 0) Wait(reply.delayMs);
  res.status = reply.status;
  for (const auto& [name, value] : reply.headers) res.set_header(name, value);
  if (reply.dripMs <= 0) {
    res.set_content(reply.body, reply.contentType);
    return;
  }
  // The provider is called again with a growing offset until the full size is sent, one byte each
  // time: 3 bytes at 100 ms take about 300 ms. It runs after Handle has returned, so it owns the
  // body. Returning false drops the connection when the server stops.
  res.set_content_provider(
      reply.body.size(), reply.contentType,
      [this, body = std::move(reply.body), dripMs = reply.dripMs](std::size_t offset,
                                                                  std::size_t,
                                                                  httplib::DataSink& sink) {
        Wait(dripMs);
        return !stopping && sink.write(body.data() + offset, 1);
      });
}

LocalHttpServer::LocalHttpServer(ServerTls tls, int port) : m_impl(std::make_unique<Impl>()) {
  const TestCertificates& certs = TestCertificates::Get();
  const CertificateFiles* files = nullptr;
  switch (tls) {
    case ServerTls::None:
      break;
    case ServerTls::CaSigned:
      files = &certs.server;
      break;
    case ServerTls::WrongHost:
      files = &certs.wrongHost;
      break;
    case ServerTls::SelfSigned:
      files = &certs.selfSigned;
      break;
    case ServerTls::OtherSelfSigned:
      files = &certs.otherSelfSigned;
      break;
  }
  if (files) {
    m_impl->server =
        std::make_unique<httplib::SSLServer>(files->certificate.c_str(), files->key.c_str());
    m_impl->secure = true;
  } else {
    m_impl->server = std::make_unique<httplib::Server>();
  }
  httplib::Server& server = *m_impl->server;
  if (!server.is_valid()) throw std::runtime_error("test server could not be set up");
  server.set_keep_alive_timeout(2);
  // Without this, the system could gather dripped bytes into larger packets.
  server.set_tcp_nodelay(true);
  Impl* impl = m_impl.get();
  const auto plain = [impl](const httplib::Request& req, httplib::Response& res) {
    impl->Handle(req, res, nullptr);
  };
  const auto withBody = [impl](const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) {
    impl->Handle(req, res, &reader);
  };
  // The pattern matches any path, so the library only sorts requests by method, and RouteTable
  // decides between a handler, 405 and 404.
  server.Get(".*", plain);
  server.Options(".*", plain);
  server.Post(".*", withBody);
  server.Put(".*", withBody);
  server.Patch(".*", withBody);
  server.Delete(".*", withBody);
  if (port == 0) {
    m_impl->port = server.bind_to_any_port("127.0.0.1");
  } else if (server.bind_to_port("127.0.0.1", port)) {
    m_impl->port = port;
  }
  // Catches both failures: a negative result from binding any port, and the initial 0 left when
  // the given port is taken. Throwing here comes before the thread exists, so none is left
  // running.
  if (m_impl->port <= 0) throw std::runtime_error("test server could not bind");
  // Binding is already done, so the port is known; the loop below holds the constructor until the
  // server is running.
  m_impl->thread = std::thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalHttpServer::~LocalHttpServer() {
  // Set before stop and join, since join waits for handlers that may be in a long delay or drip.
  m_impl->stopping = true;
  m_impl->server->stop();
  if (m_impl->thread.joinable()) m_impl->thread.join();
}

int LocalHttpServer::Port() const { return m_impl->port; }

std::string LocalHttpServer::Url(std::string_view path) const {
  return std::string(m_impl->secure ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(m_impl->port) + std::string(path);
}

void LocalHttpServer::Route(const std::string& path, RouteHandler handler) {
  Route("", path, [handler = std::move(handler)](const RecordedRequest& request, const Captures&) {
    return handler(request);
  });
}

void LocalHttpServer::Route(std::string method, const std::string& pattern,
                            CapturingHandler handler) {
  // Server threads search the table while a test adds to it.
  std::lock_guard lock(m_impl->mutex);
  m_impl->routes.Add(std::move(method), pattern, std::move(handler));
}

void LocalHttpServer::Answer(const std::string& path, int status, std::string body,
                             std::string contentType) {
  Route(path, [status, body = std::move(body),
               contentType = std::move(contentType)](const RecordedRequest&) {
    return Reply{status, body, contentType, {}, 0};
  });
}

void LocalHttpServer::Redirect(const std::string& path, int status, std::string location) {
  Route(path, [status, location = std::move(location)](const RecordedRequest&) {
    return Reply{status, "", "text/plain", {{"Location", location}}, 0};
  });
}

void LocalHttpServer::AnswerSlowly(const std::string& path, int delayMs, std::string body) {
  Route(path, [delayMs, body = std::move(body)](const RecordedRequest&) {
    return Reply{200, body, "application/json", {}, delayMs};
  });
}

void LocalHttpServer::ServeTokens(const std::string& path, std::string user, std::string password,
                                  std::string token) {
  Route(path, [user = std::move(user), password = std::move(password),
               token = std::move(token)](const RecordedRequest& request) {
    // The route is registered without a method, so the handler checks for POST itself.
    if (request.method == "POST" && request.Field("username") == user &&
        request.Field("password") == password) {
      const auto expires =
          std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1))
              .count();
      return JsonReply(JsonValue{{"token", token}, {"expires", expires}});
    }
    // The 400 is in the JSON only; the HTTP status is 200, so a client must read the body to see
    // the refusal.
    return JsonErrorReply(400, "Unable to generate token.", {"Invalid username or password."});
  });
}

void LocalHttpServer::RequireToken(const std::string& path, std::string token, std::string body) {
  Route(path, [token = std::move(token), body = std::move(body)](const RecordedRequest& request) {
    const std::string authorization = request.Header("Authorization");
    // A missing header gives 499 and a wrong one 498. The comparison is exact, including the case
    // of "Bearer" and its single space; a token in the query is not looked at.
    if (authorization.empty()) return JsonErrorReply(499, "Token Required");
    if (authorization != "Bearer " + token) return JsonErrorReply(498, "Invalid Token");
    return JsonTextReply(body);
  });
}

std::vector<RecordedRequest> LocalHttpServer::Requests() const {
  std::lock_guard lock(m_impl->mutex);
  // Returns a copy, which later requests do not change.
  return m_impl->log;
}

std::vector<RecordedRequest> LocalHttpServer::RequestsTo(std::string_view path) const {
  std::lock_guard lock(m_impl->mutex);
  std::vector<RecordedRequest> out;
  for (const RecordedRequest& request : m_impl->log) {
    // Recorded paths are decoded and carry no query, so a request for "/a%20b?x=1" is found as "/a
    // b".
    if (request.path == path) out.push_back(request);
  }
  return out;
}

// Forgets the requests only; the routes stay.
void LocalHttpServer::ClearLog() {
  std::lock_guard lock(m_impl->mutex);
  m_impl->log.clear();
}

}  // namespace ltv::test
