// LHBAdminJobs: a hosted service's jobs: list, read, page, cancel, rerun.
#include "frame/AdminRefusals.h"
#include "frame/Result.h"
#include "portal/HostedServiceAccess.h"
#include "portal/LHBServerObjectAdmin.h"

namespace ltv {

// The service's admin URL on the hosting server, from the bound connection: E_FAIL for an empty
// name, type name or URL, or a URL of fewer than two segments.
static HRESULT JobsServiceUrl(const LHBRestAdminContext& context,
                              IServerObjectConfiguration* configuration, Bstr& outUrl) {
  // Cleared first so that a failed lookup cannot leave an earlier URL with the caller.
  outUrl = Bstr();
  HostedServiceValues values;
  RETURN_IF_FAILED(ReadHostedServiceValues(configuration, values));
  return HostingAdminServiceUrl(context, values, outUrl);
}

// Sends `call` below the service's admin URL. `outAnswer` NULL: the answer is not handed out.
static HRESULT SendJobCall(const LHBRestAdminContext& context,
                           IServerObjectConfiguration* configuration, AdminCall call,
                           IJsonObject** outAnswer) {
  // The service URL is worked out before the requester is checked, so a configuration without
  // usable values fails first.
  Bstr serviceUrl;
  RETURN_IF_FAILED(JobsServiceUrl(context, configuration, serviceUrl));
  RETURN_IF_FAILED(context.RequireRequester());
  // The call was passed by value, so this change stays local. It tells the sender that no answer
  // is wanted for the cancel and rerun calls.
  if (!outAnswer) call.answer = AdminAnswer::None;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendToHostingServer(context, serviceUrl.ToString(), call, answer));
  // Detach passes the reference to the caller. On failure the out pointer is not touched, which is
  // why the reading methods set it to null beforehand.
  if (outAnswer) *outAnswer = answer.Detach();
  return S_OK;
}

// Reads the values merely to see whether that works and drops them; JobsServiceUrl reads them
// again for the call. The early test lets each method choose its own code: E_POINTER for the
// reading calls, E_FAIL for the changing ones.
static bool HostedConfiguration(IServerObjectConfiguration* configuration) {
  HostedServiceValues values;
  return SUCCEEDED(ReadHostedServiceValues(configuration, values));
}

// A null BSTR becomes an empty string, so the path and field lists are never built from a null
// pointer.
static platform::String Text(BSTR text) { return text ? platform::String(text) : u""; }

// A paging value the hosting server reads: decimal digits, or "-1".
static bool PagingValueAllowed(BSTR text) {
  const std::u16string_view value = text ? text : u"";
  // The one signed value that passes: "-1" is accepted, while "-2", "+5" and " 5" fail the digit
  // test below.
  if (value == u"-1") return true;
  // Without this test the loop would accept an empty text, having found no wrong character in it.
  // The length of a number is not limited.
  if (value.empty()) return false;
  for (char16_t c : value) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Fetches the list at "jobs" below the service's admin URL and hands the portal's JSON on
// unchanged.
HRESULT LHBServerObjectAdmin::GetJobs(IServerObjectConfiguration* configuration,
                                      IJsonObject** outJobs) try {
  RETURN_HR_IF(E_POINTER, !HostedConfiguration(configuration));
  if (!outJobs) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outJobs = nullptr;
  return SendJobCall(m_context, configuration, {.path = {u"jobs"}}, outJobs);
} catch (...) {
  return HresultFromCaughtException();
}

// Same call as GetJobs with the job id as one more path segment.
HRESULT LHBServerObjectAdmin::GetJob(IServerObjectConfiguration* configuration, BSTR jobId,
                                     IJsonObject** outJob) try {
  RETURN_HR_IF(E_POINTER, !HostedConfiguration(configuration));
  if (!outJob) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outJob = nullptr;
  return SendJobCall(m_context, configuration, {.path = {u"jobs", Text(jobId)}}, outJob);
} catch (...) {
  return HresultFromCaughtException();
}

// Reads one page of a job's sub-resource. For start "0" and number "25" it asks for
// "jobs/<id>/<resource>" with start=0 and num=25.
HRESULT LHBServerObjectAdmin::GetJobsPage(IServerObjectConfiguration* configuration, BSTR jobId,
                                          BSTR resource, BSTR start, BSTR number,
                                          IJsonObject** outPage) try {
  RETURN_HR_IF(E_POINTER, !HostedConfiguration(configuration));
  if (!outPage) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  if (!jobId || !*jobId || !resource || !*resource || !start || !*start) {
    return RefuseWith(E_POINTER, refusal_texts::kArgument);
  }
  *outPage = nullptr;
  // A start of "-1" means there is nothing to fetch: the result is S_OK with a null page and no
  // request. The "-1" that PagingValueAllowed accepts therefore matters here just for the number.
  if (Text(start) == u"-1") return S_OK;
  // The number may be left empty (the server's own page size); otherwise both are numbers.
  if (!PagingValueAllowed(start) || (number && *number && !PagingValueAllowed(number))) {
    InstallDescriptionOnly(u"The start and number of a jobs page are digits or \"-1\".");
    return E_INVALIDARG;
  }
  return SendJobCall(m_context, configuration,
                     {.path = {u"jobs", Text(jobId), Text(resource)},
                      .fields = {{u"start", Text(start)}, {u"num", Text(number)}}},
                     outPage);
} catch (...) {
  return HresultFromCaughtException();
}

// "cancel" sits directly below the service URL, so this addresses the service as a whole, where
// CancelJob names one job.
HRESULT LHBServerObjectAdmin::CancelServiceOperation(
    IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_FAIL, !HostedConfiguration(configuration));
  // AdminAccess::Change marks the call as one that alters something on the server; the reading
  // calls above leave the access at its default.
  return SendJobCall(m_context, configuration, {.path = {u"cancel"}, .access = AdminAccess::Change},
                     nullptr);
} catch (...) {
  return HresultFromCaughtException();
}

// Cancels one job; the null answer pointer makes SendJobCall report just whether the call
// succeeded.
HRESULT LHBServerObjectAdmin::CancelJob(IServerObjectConfiguration* configuration, BSTR jobId) try {
  RETURN_HR_IF(E_FAIL, !HostedConfiguration(configuration));
  return SendJobCall(m_context, configuration,
                     {.path = {u"jobs", Text(jobId), u"cancel"}, .access = AdminAccess::Change},
                     nullptr);
} catch (...) {
  return HresultFromCaughtException();
}

// Reruns the job without a mode field, which is the one thing that sets it apart from
// RerunJobInErrorMode.
HRESULT LHBServerObjectAdmin::RerunJob(IServerObjectConfiguration* configuration, BSTR jobId) try {
  RETURN_HR_IF(E_FAIL, !HostedConfiguration(configuration));
  return SendJobCall(m_context, configuration,
                     {.path = {u"jobs", Text(jobId), u"rerun"}, .access = AdminAccess::Change},
                     nullptr);
} catch (...) {
  return HresultFromCaughtException();
}

// Posts to the same "rerun" path as RerunJob and adds mode=ERROR.
HRESULT LHBServerObjectAdmin::RerunJobInErrorMode(IServerObjectConfiguration* configuration,
                                                  BSTR jobId) try {
  RETURN_HR_IF(E_FAIL, !HostedConfiguration(configuration));
  return SendJobCall(m_context, configuration,
                     {.path = {u"jobs", Text(jobId), u"rerun"},
                      .access = AdminAccess::Change,
                      .fields = {{u"mode", u"ERROR"}}},
                     nullptr);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
