// Hostile answers of the local test site: routes over its server that drip, flood, inject and
// name what a library must not take over, for the tests of the library's defences.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/LocalTestSite.h"

namespace ltv::test {

// Replaces resources of one test site with a hostile server's answers. Paths are the site's
// own ("/rest/info"), below its base path.
class HostileRoutes {
 public:
  explicit HostileRoutes(LocalTestSite& site) : m_site(site) {}

  // `path` answers `body` with `status`, at once.
  void Answer(const std::string& path, std::string body, int status = 200,
              std::string contentType = "application/json");
  // `path` answers `body` one byte every `msPerByte` milliseconds: every byte moves in time,
  // yet the whole answer takes far longer than any time-out.
  void Drip(const std::string& path, std::string body, int msPerByte);
  // The token service (<base>/admin/generateToken) hands out `token` as it is, for any login.
  void ServeToken(const std::string& token);

  // A site's resources that the roads of a connect and a listing reach.
  static constexpr const char* kInfo = "/rest/info";
  static constexpr const char* kAdminRoot = "/admin/";
  static constexpr const char* kToken = "/admin/generateToken";
  static constexpr const char* kListing = "/rest/services/";

  // A token answer {"token":..., "expires":<an hour from now>} with `token` written as JSON
  // (so "\r\n" arrives as the two control characters).
  static std::string TokenAnswer(const std::string& token);
  // A REST catalog answer with `count` services "S<i>" of type "MapServer" and no folders.
  static std::string ServiceListing(std::size_t count);
  // A REST catalog answer of services of type "MapServer" whose names are these JSON texts
  // (quoted and escaped as they go on the wire).
  static std::string ServiceListingOf(const std::vector<std::string>& jsonNames);

 private:
  LocalTestSite& m_site;
};

}  // namespace ltv::test
