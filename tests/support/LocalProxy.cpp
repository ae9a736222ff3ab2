// The test proxy, the dropping server and the raw answer server: one thread per connection, poll-based relaying.
#include "support/LocalProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace ltv::test {

namespace {

// A listening socket on 127.0.0.1 with an accept loop on its own thread.
class Listener {
 public:
  // Runs onClient on a thread of its own for each accepted connection. The constructor returns
  // once the socket listens, so Port() is valid at once and a client can connect even before the
  // accept loop first polls.
  template <class OnClient>
  explicit Listener(OnClient onClient) {
    // The address leaves sin_port at 0, so the kernel picks a free port and getsockname below
    // reads it back. Without that call the number would be unknown, as bind does not write into
    // its argument.
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_socket, 16) != 0) {
      throw std::runtime_error("test listener could not bind");
    }
    socklen_t length = sizeof address;
    ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    // The thread starts last, after the socket and port are set, since the loop reads m_socket
    // without a lock.
    m_thread = std::thread([this, onClient] {
      while (!m_stopping) {
        pollfd entry{m_socket, POLLIN, 0};
        // The 20 ms limit lets the loop look at m_stopping again. A plain blocking accept would
        // keep the destructor's join waiting until another client came.
        if (::poll(&entry, 1, 20) <= 0) continue;
        const int client = ::accept(m_socket, nullptr, nullptr);
        if (client < 0) continue;
        std::lock_guard lock(m_mutex);
        m_clients.emplace_back([this, client, onClient] {
          // The handler only borrows the socket. It is closed here when the handler returns, so a
          // handler ends its connection by returning and must not close it itself.
          onClient(client, m_stopping);
          ::close(client);
        });
      }
    });
  }
  // The order matters: the flag ends the accept loop, and only after that thread is joined can
  // m_clients no longer grow while it is walked. Handlers must watch the flag they were given, or
  // their join here would not return.
  ~Listener() {
    m_stopping = true;
    m_thread.join();
    for (std::thread& client : m_clients) client.join();
    ::close(m_socket);
  }
  int Port() const { return m_port; }

 private:
  int m_socket = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<std::thread> m_clients;
};

}  // namespace

// Waits in 20 ms slices so that a silent peer cannot hold up shutdown. A hangup also counts as
// ready, so the caller's recv is what tells data from the end of the stream.
static bool WaitReadable(int socket, const std::atomic<bool>& stopping) {
  while (!stopping) {
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, 20);
    if (ready > 0) return true;
    if (ready < 0) return false;
  }
  return false;
}

// Loops because send may take only part of the text. An error ends it silently, and MSG_NOSIGNAL
// turns a write to a closed peer into such an error instead of a SIGPIPE that would end the test
// process.
static void SendAll(int socket, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = ::send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

// Reads up to the blank line after the headers; the bytes after it stay in `rest`.
static bool ReadHead(int socket, const std::atomic<bool>& stopping, std::string& head,
                     std::string& rest) {
  std::string buffer;
  char chunk[4096];
  // The search covers the whole buffer each time, since the blank line may be split over two
  // reads. The size check bounds a head that never ends: past 65536 bytes without a blank line the
  // read gives up.
  while (buffer.find("\r\n\r\n") == std::string::npos) {
    if (buffer.size() > 65536 || !WaitReadable(socket, stopping)) return false;
    const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  // The 4 keeps the blank line in head, and Serve's header loops rely on head ending with it. For
  // "GET / HTTP/1.1\r\n\r\nabc" the find gives 14, so head is 18 bytes and rest is "abc".
  const std::size_t end = buffer.find("\r\n\r\n") + 4;
  head = buffer.substr(0, end);
  rest = buffer.substr(end);
  return true;
}

// Looks through the lines after the request line and returns the first match without its leading
// spaces, or "" when there is none.
static std::string HeaderValue(const std::string& head, const std::string& name) {
  std::size_t pos = head.find("\r\n");
  while (pos != std::string::npos && pos + 2 < head.size()) {
    const std::size_t lineEnd = head.find("\r\n", pos + 2);
    const std::string line = head.substr(pos + 2, lineEnd - pos - 2);
    const std::size_t colon = line.find(':');
    // The colon must sit right after the name, because the comparison alone is only a prefix
    // match: asked for "Host", the line "Hostname: x" agrees on 4 letters but has its colon at 8.
    if (colon != std::string::npos && strncasecmp(line.c_str(), name.c_str(), name.size()) == 0 &&
        colon == name.size()) {
      std::size_t start = colon + 1;
      while (start < line.size() && line[start] == ' ') ++start;
      return line.substr(start);
    }
    pos = lineEnd;
  }
  return {};
}

// Packs three bytes into 24 bits and writes them as four 6-bit letters, so "a:b" becomes "YTpi".
// One or two bytes left over are padded with '=', as in "YQ==" for "a". The unsigned char casts
// keep bytes above 127 from sign-extending into the other bits.
static std::string Base64(const std::string& text) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for texts shorter than two bytes.
  for (; i + 2 < text.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63],
            kAlphabet[v & 63]};
  }
  if (i + 1 == text.size()) {
    const unsigned v = static_cast<unsigned char>(text[i]) << 16;
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == text.size()) {
    const unsigned v = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8);
    out += {kAlphabet[v >> 18], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], '='};
  }
  return out;
}

// A connection to 127.0.0.1:port, or -1.
static int ConnectLocal(int port) {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(socket);
    return -1;
  }
  return socket;
}

// Copies bytes both ways until either side closes.
static void Relay(int a, int b, const std::atomic<bool>& stopping) {
  // One thread serves both directions, so neither side has to speak first. A timeout leaves
  // revents at 0 and just leads back to the stopping check.
  char buffer[65536];
  while (!stopping) {
    pollfd entries[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    const int ready = ::poll(entries, 2, 20);
    if (ready < 0) return;
    for (int i = 0; i < 2; ++i) {
      // Hangups and errors go through recv too, where a result of 0 or less ends the relay for
      // both directions. Bytes still queued before a hangup are passed on first.
      if (entries[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = ::recv(entries[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        SendAll(entries[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)));
      }
    }
  }
}

// "127.0.0.1:<port>" or "localhost:<port>" gives the port, anything else 0.
static int LocalPortOf(const std::string& authority) {
  const std::size_t colon = authority.rfind(':');
  if (colon == std::string::npos) return 0;
  const std::string host = authority.substr(0, colon);
  if (host != "127.0.0.1" && host != "localhost") return 0;
  return std::atoi(authority.c_str() + colon + 1);
}

// The listener is declared last and so destroyed first, which joins the connection threads before
// the credentials and counters they use go away. The counters are atomic because those threads
// raise them while a test reads them.
struct LocalProxy::Impl {
  std::string expected;
  std::atomic<int> refusals{0};
  std::atomic<int> tunnels{0};
  std::atomic<int> forwarded{0};
  std::unique_ptr<Listener> listener;

  void Serve(int client, const std::atomic<bool>& stopping) {
    std::string head, rest;
    if (!ReadHead(client, stopping, head, rest)) return;
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    const std::string method = requestLine.substr(0, firstSpace);
    const std::string target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    // The check comes before the target is looked at, so a request without the exact credentials
    // gets 407 even for a target that would get 502. Each counter is raised before the answer goes
    // out, so a client that has the 407 already finds it counted.
    if (HeaderValue(head, "Proxy-Authorization") != expected) {
      ++refusals;
      SendAll(client,
              "HTTP/1.1 407 Proxy Authentication Required\r\n"
              "Proxy-Authenticate: Basic realm=\"test proxy\"\r\n"
              "Content-Length: 0\r\nConnection: close\r\n\r\n");
      return;
    }
    if (method == "CONNECT") {
      const int upstream = LocalPortOf(target) ? ConnectLocal(LocalPortOf(target)) : -1;
      if (upstream < 0) {
        SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
      }
      ++tunnels;
      SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n");
      // A client may send its first tunnel bytes along with the CONNECT head. ReadHead has already
      // taken them off the socket, so Relay would never see them.
      if (!rest.empty()) SendAll(upstream, rest);
      Relay(client, upstream, stopping);
      ::close(upstream);
      return;
    }
    // Absolute form "http://host:port/path": pass it on in origin form, one request per
    // connection.
    const std::string scheme = "http://";
    const std::size_t pathStart = target.find('/', scheme.size());
    const int port = target.rfind(scheme, 0) == 0
                         ? LocalPortOf(target.substr(scheme.size(), pathStart - scheme.size()))
                         : 0;
    const int upstream = port ? ConnectLocal(port) : -1;
    if (upstream < 0) {
      SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    ++forwarded;
    std::string out = method + " " +
                      (pathStart == std::string::npos ? "/" : target.substr(pathStart)) +
                      requestLine.substr(secondSpace) + "\r\n";
    std::size_t pos = head.find("\r\n") + 2;
    // The bound stops in front of the blank line, which is added again after the new Connection
    // header.
    while (pos < head.size() - 2) {
      const std::size_t lineEnd = head.find("\r\n", pos);
      const std::string line = head.substr(pos, lineEnd - pos);
      // Proxy headers are meant for this hop, so the credentials do not reach the upstream. The
      // client's Connection header gives way to "close", which asks the upstream to end the
      // connection after its answer and thereby ends Relay.
      if (strncasecmp(line.c_str(), "Proxy-", 6) != 0 &&
          strncasecmp(line.c_str(), "Connection:", 11) != 0) {
        out += line + "\r\n";
      }
      pos = lineEnd + 2;
    }
    out += "Connection: close\r\n\r\n" + rest;
    SendAll(upstream, out);
    Relay(client, upstream, stopping);
    ::close(upstream);
  }
};

LocalProxy::LocalProxy(std::string user, std::string password) : m_impl(std::make_unique<Impl>()) {
  // Set before the listener exists, as connection threads read it without a lock.
  m_impl->expected = "Basic " + Base64(user + ":" + password);
  Impl* impl = m_impl.get();
  m_impl->listener = std::make_unique<Listener>(
      [impl](int client, const std::atomic<bool>& stopping) { impl->Serve(client, stopping); });
}

LocalProxy::~LocalProxy() = default;
int LocalProxy::Port() const { return m_impl->listener->Port(); }
std::string LocalProxy::Url() const { return "http://127.0.0.1:" + std::to_string(Port()); }
int LocalProxy::Refusals() const { return m_impl->refusals; }
int LocalProxy::Tunnels() const { return m_impl->tunnels; }
int LocalProxy::Forwarded() const { return m_impl->forwarded; }

struct DroppingServer::Impl {
  std::unique_ptr<Listener> listener;
};

DroppingServer::DroppingServer() : m_impl(std::make_unique<Impl>()) {
  m_impl->listener = std::make_unique<Listener>([](int client, const std::atomic<bool>& stopping) {
    std::string head, rest;
    // The result is not needed: whether a head arrived or not, returning makes the Listener close
    // the connection.
    ReadHead(client, stopping, head, rest);
  });
}

DroppingServer::~DroppingServer() = default;
int DroppingServer::Port() const { return m_impl->listener->Port(); }
std::string DroppingServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(Port()) + path;
}

struct RawAnswerServer::Impl {
  std::string answer;
  std::unique_ptr<Listener> listener;
};

RawAnswerServer::RawAnswerServer(std::string answer) : m_impl(std::make_unique<Impl>()) {
  m_impl->answer = std::move(answer);
  // Points into Impl, which stays put on the heap and outlives the listener's threads.
  const std::string* bytes = &m_impl->answer;
  m_impl->listener =
      std::make_unique<Listener>([bytes](int client, const std::atomic<bool>& stopping) {
        std::string head, rest;
        if (ReadHead(client, stopping, head, rest)) SendAll(client, *bytes);
      });
}

RawAnswerServer::~RawAnswerServer() = default;
std::string RawAnswerServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_impl->listener->Port()) + path;
}

int UnusedLocalPort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket);
  return ntohs(address.sin_port);
}

}  // namespace ltv::test
