// Route selection of the local test servers.
#include "support/RouteTable.h"

#include <stdexcept>

namespace ltv::test {

// Stores routes and picks the one that serves a request. Add files a path without braces under its
// method and path, and cuts any other into literal and capture parts, which Match later tries
// against a path by backtracking. Find asks the exact routes first, then ranks the matching
// patterns, and reports a wrong method only when nothing serves the request.
void RouteTable::Add(std::string method, const std::string& path, CapturingHandler handler) {
  if (path.find('{') == std::string::npos) {
    m_exact[{std::move(method), path}] = std::move(handler);
    return;
  }
  Pattern pattern{std::move(method), path, {}, 0, std::move(handler)};
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t open = path.find('{', at);
    if (open != at) {
      const std::string literal = path.substr(at, open - at);
      pattern.parts.push_back({literal, false});
      pattern.literalLength += literal.size();
      if (open == std::string::npos) break;
    }
    const std::size_t close = path.find('}', open);
    // Refuses an unclosed brace, an empty name and two captures side by side, as nothing would
    // mark where one ends and the next begins.
    if (close == std::string::npos || close == open + 1 ||
        (!pattern.parts.empty() && pattern.parts.back().capture)) {
      throw std::invalid_argument("bad route pattern: " + path);
    }
    pattern.parts.push_back({path.substr(open + 1, close - open - 1), true});
    at = close + 1;
  }
  for (Pattern& known : m_patterns) {
    if (known.method == pattern.method && known.path == pattern.path) {
      known = std::move(pattern);
      return;
    }
  }
  m_patterns.push_back(std::move(pattern));
}

bool RouteTable::Match(const std::vector<Part>& parts, std::size_t part, const std::string& path,
                       std::size_t at, Captures& captures) {
  if (part == parts.size()) return at == path.size();
  const Part& current = parts[part];
  if (!current.capture) {
    return path.compare(at, current.text.size(), current.text) == 0 &&
           Match(parts, part + 1, path, at + current.text.size(), captures);
  }
  const std::size_t slash = path.find('/', at);
  const std::size_t longest = (slash == std::string::npos ? path.size() : slash) - at;
  // Starts long and gives characters back until the rest fits: for "{name}.{type}" on
  // "a.b.MapServer", name shrinks to "a.b". Stopping above zero keeps captures from being empty.
  for (std::size_t length = longest; length > 0; --length) {
    if (Match(parts, part + 1, path, at + length, captures)) {
      // Written only once the rest has matched, so failed tries leave no captures behind.
      captures[current.text] = path.substr(at, length);
      return true;
    }
  }
  return false;
}

RouteTable::Found RouteTable::Find(const std::string& method, const std::string& path) const {
  Found found;
  for (const std::string& which : {method, std::string()}) {
    const auto exact = m_exact.find({which, path});
    if (exact != m_exact.end()) {
      found.handler = exact->second;
      return found;
    }
  }
  const Pattern* best = nullptr;
  for (const Pattern& pattern : m_patterns) {
    Captures captures;
    if (!Match(pattern.parts, 0, path, 0, captures)) continue;
    if (!pattern.method.empty() && pattern.method != method) {
      found.otherMethod = true;
      continue;
    }
    const auto rank = [](const Pattern& p) {
      return std::make_pair(p.literalLength, !p.method.empty());
    };
    // Strictly greater, so on a tie the pattern added first stays.
    if (!best || rank(pattern) > rank(*best)) {
      best = &pattern;
      found.captures = std::move(captures);
    }
  }
  if (best) {
    found.handler = best->handler;
    // A pattern of another method may have set this earlier in the loop.
    found.otherMethod = false;
    return found;
  }
  for (const auto& [key, handler] : m_exact) {
    if (key.second == path) found.otherMethod = true;
  }
  return found;
}

}  // namespace ltv::test
