// MeridonRestAdminContext: the site administration's request state, server check and checked
// request.
#pragma once

#include "connection/AdminBinding.h"
#include "platform/http/IRequestParameterList.h"

namespace ltv {

// The state every site operation works on: the bound connection, its request object and admin
// URL, the request time-out (600 seconds) and the site's version once the server check read it.
class MeridonRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 600;

  MeridonRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // The site's "currentVersion" from the admin root (asked until a version above 0 arrived).
  // The text "Cannot connect to this server." replaces the description of an E_UNEXPECTED
  // failure; a server that names another "serverType" fails with E_FAIL and the description
  // "Wrong connection type."; E_FAIL without a requester, an answer or a version.
  HRESULT GetServerVersion(double* outVersion) override;
  // Sends the request as it is (flag 1 reads, 0 changes) and reads its "status": S_OK for
  // "success" (any letter case), E_FAIL without "status", otherwise E_LTV_SERVER_REQUEST_FAILED
  // with one description built from the answer's messages. E_NOINTERFACE when the requester
  // cannot send a prepared request.
  HRESULT SendCheckedRequest(const platform::String& url, LONG flag,
                             IRequestParameterList* parameters);
};

}  // namespace ltv
