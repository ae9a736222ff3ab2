// HostileRoutes: the hostile answers of the local test site.
#include "support/HostileRoutes.h"

#include <chrono>
#include <utility>

namespace ltv::test {

// Puts canned answers on the site's server, each under the site's base path, and builds the JSON
// texts for some of them. The routes hold their own copies of what they send and never refer back
// to this object. The static builders join text by hand and touch no server, so a test can pass
// their result to any route.
void HostileRoutes::Answer(const std::string& path, std::string body, int status,
                           std::string contentType) {
  m_site.Server().Answer(m_site.BasePath() + path, status, std::move(body), std::move(contentType));
}

void HostileRoutes::Drip(const std::string& path, std::string body, int msPerByte) {
  m_site.Server().Route(m_site.BasePath() + path,
                        [body = std::move(body), msPerByte](const RecordedRequest&) {
                          // The body is copied, not moved out, because the route answers repeated
                          // requests. The closing 0 is the delay before the answer starts.
                          Reply reply{200, body, "application/json", {}, 0};
                          reply.dripMs = msPerByte;
                          return reply;
                        });
}

void HostileRoutes::ServeToken(const std::string& token) {
  // Built once: a huge token must not make each answer slow to start.
  m_site.Server().Route(m_site.BasePath() + kToken,
                        [answer = TokenAnswer(token)](const RecordedRequest&) {
                          return Reply{200, answer, "application/json", {}, 0};
                        });
}

std::string HostileRoutes::TokenAnswer(const std::string& token) {
  std::string quoted;
  for (const char c : token) {
    if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\0') {
      // The loop goes by length, so a NUL inside the token is reached and escaped instead of
      // ending the text.
      quoted += "\\u0000";
    } else if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else {
      quoted += c;
    }
  }
  // Milliseconds since the epoch. ServeToken calls this once, so its hour runs from registration,
  // not from each request.
  const auto expires =
      std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::system_clock::now().time_since_epoch() + std::chrono::hours(1))
          .count();
  return "{\"token\":\"" + quoted + "\",\"expires\":" + std::to_string(expires) + "}";
}

std::string HostileRoutes::ServiceListing(std::size_t count) {
  std::string body = R"({"currentVersion":11.1,"folders":[],"services":[)";
  // An entry is 31 characters plus comma and digits, so 40 covers indexes of up to eight digits.
  body.reserve(body.size() + count * 40);
  for (std::size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += R"({"name":"S)" + std::to_string(i) + R"(","type":"MapServer"})";
  }
  body += "]}";
  return body;
}

std::string HostileRoutes::ServiceListingOf(const std::vector<std::string>& jsonNames) {
  std::string body = R"({"currentVersion":11.1,"folders":[],"services":[)";
  for (std::size_t i = 0; i < jsonNames.size(); ++i) {
    if (i) body += ',';
    body += "{\"name\":" + jsonNames[i] + R"(,"type":"MapServer"})";
  }
  body += "]}";
  return body;
}

}  // namespace ltv::test
