// LHBAdminJobs: a hosted service's jobs: list, read, page, cancel, rerun.
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

HRESULT LHBServerObjectAdmin::GetJobs(IServerObjectConfiguration*, IJsonObject**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetJob(IServerObjectConfiguration*, BSTR, IJsonObject**) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::CancelServiceOperation(IServerObjectConfiguration*) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::CancelJob(IServerObjectConfiguration*, BSTR) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::RerunJob(IServerObjectConfiguration*, BSTR) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::RerunJobInErrorMode(IServerObjectConfiguration*, BSTR) {
  return NotAvailableYet();
}

HRESULT LHBServerObjectAdmin::GetJobsPage(IServerObjectConfiguration*, BSTR, BSTR, BSTR, BSTR,
                                          IJsonObject**) {
  return NotAvailableYet();
}

}  // namespace ltv
