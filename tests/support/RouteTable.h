// The routes of a local test server and the rules that pick one for a request.
//
// A route has a method ("" for every method) and a path. A path without braces is exact; a path
// with "{name}" parts is a pattern, each capture matching one or more characters other than '/'
// (longest first, so "{name}.{type}" splits "a.b.MapServer" at its last dot). For a request:
//   1. an exact route of its method, then an exact route of every method;
//   2. else the pattern with the most literal characters that matches, a route of the request's
//      method before one of every method, then the one added first;
//   3. else, when a route of another method serves the path, 405; else 404.
// Adding a route of the same method and path again replaces it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/LocalHttpServer.h"

namespace ltv::test {

class RouteTable {
 public:
  void Add(std::string method, const std::string& path, CapturingHandler handler);

  struct Found {
    CapturingHandler handler;  // empty: no route
    Captures captures;
    bool otherMethod = false;  // no route, but one of another method serves the path
  };
  Found Find(const std::string& method, const std::string& path) const;

 private:
  struct Part {
    std::string text;  // literal text, or the capture's name
    bool capture = false;
  };
  struct Pattern {
    std::string method;
    std::string path;
    std::vector<Part> parts;
    std::size_t literalLength = 0;
    CapturingHandler handler;
  };
  static bool Match(const std::vector<Part>& parts, std::size_t part, const std::string& path,
                    std::size_t at, Captures& captures);

  std::map<std::pair<std::string, std::string>, CapturingHandler> m_exact;  // method, path
  std::vector<Pattern> m_patterns;
};

}  // namespace ltv::test
