// ProxyPolicy: the proxy an exchange takes from the environment when no proxy server is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/http/ProxyCredentials.h"
#include "platform/http/ProxyPolicy.h"

namespace ltv::platform {
namespace {

// Runs ProxyPolicy::Apply on a request under a controlled environment and compares the proxy it
// fills in. Each case names a URL, the variables to set and the expected proxy; ScopedVariables
// installs them for the length of the test body and then restores the old values. The environment
// belongs to the whole process, so cases must not run in parallel threads. This list has to
// contain each variable that a case sets, because only listed names are cleared beforehand and
// restored afterwards.
constexpr const char* kVariables[] = {"https_proxy",  "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                      "all_proxy",    "ALL_PROXY",   "no_proxy",   "NO_PROXY",
                                      "http_proxy_x", "xhttp_proxy"};

// Sets the proxy variables of one case and puts the environment back afterwards.
class ScopedVariables {
 public:
  explicit ScopedVariables(const std::vector<std::pair<const char*, const char*>>& values) {
    for (const char* name : kVariables) {
      const char* old = std::getenv(name);
      // The value is copied at once, since the pointer from getenv may not survive the unsetenv
      // below. The flag keeps a variable that was set but empty apart from one that was not set.
      m_saved.emplace_back(name, old ? std::string(old) : std::string(), old != nullptr);
      unsetenv(name);
    }
    // Runs only after the loop above has saved and cleared everything, so a case sees its own
    // values and nothing from the machine running the tests.
    for (const auto& [name, value] : values) setenv(name, value, 1);
  }
  ~ScopedVariables() {
    for (const auto& [name, value, set] : m_saved) {
      if (set)
        setenv(name, value.c_str(), 1);
      else
        unsetenv(name);
    }
  }
  // A copy would restore the environment a second time, possibly over values set in between.
  ScopedVariables(const ScopedVariables&) = delete;
  ScopedVariables& operator=(const ScopedVariables&) = delete;

 private:
  std::vector<std::tuple<const char*, std::string, bool>> m_saved;
};

struct ProxyCase {
  // Also becomes the GoogleTest name of the case, so it must be unique and use only letters,
  // digits and underscores.
  const char* name;
  const char* url;
  std::vector<std::pair<const char*, const char*>> variables;
  // An empty text means that no proxy is to be used.
  const char* expected;
};
class ProxyPolicyEnvironment : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(ProxyPolicyEnvironment, TakesTheSchemesVariableUnlessBypassed) {
  // The credentials object is shared across the process, and the environment counts only while no
  // server is set there, so anything left by another test is cleared first.
  ProxyCredentials::Instance().SetServer("");
  // Must be a named object: a temporary would restore the environment before Apply reads it.
  const ScopedVariables variables(GetParam().variables);
  HttpRequest request;
  request.url = GetParam().url;
  ProxyPolicy::Apply(request);
  EXPECT_EQ(request.proxy.url, GetParam().expected);
  EXPECT_TRUE(request.proxy.user.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ProxyPolicyEnvironment,
    ::testing::Values(
        ProxyCase{"None", "http://h.example/x", {}, ""},
        ProxyCase{"Http", "http://h.example/x", {{"http_proxy", "http://p:1"}}, "http://p:1"},
        ProxyCase{"HttpUpper", "http://h.example/x", {{"HTTP_PROXY", "http://P:2"}}, "http://P:2"},
        ProxyCase{"LowerBeforeUpper",
                  "http://h.example/x",
                  {{"http_proxy", "http://p:1"}, {"HTTP_PROXY", "http://P:2"}},
                  "http://p:1"},
        ProxyCase{"EmptyLowerGivesUpper",
                  "http://h.example/x",
                  {{"http_proxy", ""}, {"HTTP_PROXY", "http://P:2"}},
                  "http://P:2"},
        ProxyCase{"HttpsTakesItsOwn",
                  "https://h.example/x",
                  {{"http_proxy", "http://p:1"}, {"https_proxy", "http://s:3"}},
                  "http://s:3"},
        ProxyCase{"HttpsIgnoresHttp", "https://h.example/x", {{"http_proxy", "http://p:1"}}, ""},
        ProxyCase{
            "HttpsUpper", "HTTPS://h.example/x", {{"HTTPS_PROXY", "http://S:4"}}, "http://S:4"},
        ProxyCase{"AllAsFallback",
                  "https://h.example/x",
                  {{"http_proxy", "http://p:1"}, {"all_proxy", "http://a:5"}},
                  "http://a:5"},
        ProxyCase{"AllUpper", "http://h.example/x", {{"ALL_PROXY", "http://A:6"}}, "http://A:6"},
        ProxyCase{"SchemeBeforeAll",
                  "http://h.example/x",
                  {{"http_proxy", "http://p:1"}, {"all_proxy", "http://a:5"}},
                  "http://p:1"},
        ProxyCase{"LongerOrShorterNamesDoNotCount",
                  "http://h.example/x",
                  {{"http_proxy_x", "http://x:7"}, {"xhttp_proxy", "http://x:8"}},
                  ""},
        ProxyCase{"Bypassed",
                  "http://www.h.example/x",
                  {{"http_proxy", "http://p:1"}, {"no_proxy", "other.example, h.example"}},
                  ""},
        ProxyCase{"BypassedUpper",
                  "http://h.example:8080/x",
                  {{"http_proxy", "http://p:1"}, {"NO_PROXY", "h.example"}},
                  ""},
        ProxyCase{"EmptyNoProxyGivesUpper",
                  "http://h.example/x",
                  {{"http_proxy", "http://p:1"}, {"no_proxy", ""}, {"NO_PROXY", "*"}},
                  ""},
        ProxyCase{"NotBypassed",
                  "http://h.example.org/x",
                  {{"http_proxy", "http://p:1"}, {"no_proxy", "example"}},
                  "http://p:1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ltv::platform
