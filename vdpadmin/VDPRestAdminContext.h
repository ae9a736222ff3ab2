// VDPRestAdminContext: the spatial data server administration's request state, server
// information and server-kind gate.
#pragma once

#include "connection/AdminBinding.h"

namespace ltv {

// The state every spatial data server operation works on: the bound connection, its request
// object and admin URL, the server kind, the request time-out (240 seconds) and the version.
class VDPRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 240;
  // Which kind of server a gated operation needs.
  enum class Gate { DataSource, Mapping };

  VDPRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // The server's "currentVersion" from the admin URL (asked until a version above 0 arrived);
  // a "serverType" in the answer also sets the server kind. E_FAIL without a requester, an
  // answer or a version.
  HRESULT GetServerVersion(double* outVersion) override;
  // 1 for a data source server (a "serverType" other than "Java VDP"), else 0; asks the server
  // while no version is known, whatever that request gives. E_POINTER for NULL.
  HRESULT IsDataSourceServer(LONG* outIsDataSourceServer);
  // S_OK when the server is of the kind `gate` names, E_UNEXPECTED when it is of the other;
  // the failure of finding out otherwise.
  HRESULT PassGate(Gate gate);

 private:
  LONG m_isDatasourceServer = 0;
};

}  // namespace ltv
