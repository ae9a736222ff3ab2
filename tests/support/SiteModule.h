// One family of resources of the local test site (LocalTestSite): its own state, lock and route
// table, added to the site's server when the site builds it and reset by the site's Reset.
#pragma once

#include <cstddef>
#include <string>

#include "support/LocalHttpServer.h"

namespace ltv::test {

class LocalTestSite;

class SiteModule {
 public:
  SiteModule(const SiteModule&) = delete;
  SiteModule& operator=(const SiteModule&) = delete;
  virtual ~SiteModule() = default;

  // Back to a new site's state.
  virtual void Reset() = 0;

 protected:
  explicit SiteModule(LocalTestSite& site) : m_site(site) {}
  LocalTestSite& Site() const { return m_site; }

  // One row of a module's route table: a method ("" for every method), a path under the site's
  // base path (exact, or a pattern with "{name}" captures) and the member that answers.
  template <class M>
  struct Route {
    const char* method;
    const char* path;
    Reply (M::*answer)(const RecordedRequest&, const Captures&);
  };
  template <class M, std::size_t N>
  void AddRoutes(M* module, const Route<M> (&routes)[N]) {
    for (const Route<M>& route : routes) {
      AddRoute(route.method, route.path,
               [module, answer = route.answer](const RecordedRequest& request,
                                               const Captures& captures) {
                 return (module->*answer)(request, captures);
               });
    }
  }
  // A route of `method` at the site's base path followed by `path`.
  void AddRoute(std::string method, const std::string& path, CapturingHandler handler);

 private:
  LocalTestSite& m_site;
};

}  // namespace ltv::test
