// Raw-socket helpers on 127.0.0.1: a forward proxy that demands Basic authentication (plain
// requests and CONNECT tunnels, to 127.0.0.1 only), a server that drops every connection and
// one that answers with fixed bytes.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace ltv::test {

class LocalProxy {
 public:
  LocalProxy(std::string user, std::string password);
  ~LocalProxy();
  LocalProxy(const LocalProxy&) = delete;
  LocalProxy& operator=(const LocalProxy&) = delete;

  int Port() const;
  std::string Url() const;  // "http://127.0.0.1:<port>"
  int Refusals() const;     // 407 answers given
  int Tunnels() const;      // CONNECT tunnels opened
  int Forwarded() const;    // plain requests passed on

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Accepts connections, reads what arrives for a moment and closes without an answer.
class DroppingServer {
 public:
  DroppingServer();
  ~DroppingServer();
  DroppingServer(const DroppingServer&) = delete;
  DroppingServer& operator=(const DroppingServer&) = delete;
  int Port() const;
  std::string Url(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Reads each request's head and answers it with fixed bytes, whatever they are (a garbage
// status line, an HTTP/0.9 body, a head too large to take), then closes the connection.
class RawAnswerServer {
 public:
  explicit RawAnswerServer(std::string answer);
  ~RawAnswerServer();
  RawAnswerServer(const RawAnswerServer&) = delete;
  RawAnswerServer& operator=(const RawAnswerServer&) = delete;
  std::string Url(const std::string& path) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// A port on 127.0.0.1 where nothing listens (bound once, then released).
int UnusedLocalPort();

}  // namespace ltv::test
