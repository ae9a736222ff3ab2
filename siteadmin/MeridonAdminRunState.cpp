// MeridonAdminRunState: starting and stopping services, clusters and machines; a machine's status.
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

static bool IsEmpty(BSTR text) { return !text || !*text; }

HRESULT MeridonServerObjectAdmin::StartConfiguration(BSTR name, BSTR type) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  // The site's own verdict is in the answer's "status".
  ComPtr<IJsonObject> none;
  return m_context.Send(AdminCall{.path = ServicePath(name, type, {u"start"}),
                                  .access = AdminAccess::Change,
                                  .answer = AdminAnswer::CheckedStatus,
                                  .trailingSlash = true},
                        none);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::StopConfiguration(BSTR name, BSTR type) try {
  if (IsEmpty(name) || IsEmpty(type)) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  return m_context.SendPlain(AdminCall{.path = ServicePath(name, type, {u"stop"}),
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

// "<kind>/<name>/<action>/" with "f" = "json" alone; E_FAIL for an empty name.
static HRESULT SendNamedAction(const MeridonRestAdminContext& context, const char16_t* kind,
                               BSTR name, const char16_t* action) try {
  if (IsEmpty(name)) return RefuseWith(E_FAIL, refusal_texts::kName);
  return context.SendPlain(AdminCall{.path = {kind, platform::String(name), action},
                                     .access = AdminAccess::Change,
                                     .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::StartCluster(BSTR cluster) {
  return SendNamedAction(m_context, u"clusters", cluster, u"start");
}

HRESULT MeridonServerObjectAdmin::StopCluster(BSTR cluster) {
  return SendNamedAction(m_context, u"clusters", cluster, u"stop");
}

HRESULT MeridonServerObjectAdmin::StartMachine(BSTR machine) {
  return SendNamedAction(m_context, u"machines", machine, u"start");
}

HRESULT MeridonServerObjectAdmin::StopMachine(BSTR machine) {
  return SendNamedAction(m_context, u"machines", machine, u"stop");
}

// The slot hands out whether the machine runs rather than a numeric status: VARIANT_TRUE for a
// "realTimeState" of "STARTED" (any letter case), VARIANT_FALSE for any other state. An answer
// without a state leaves the caller's value as it was and still succeeds.
HRESULT MeridonServerObjectAdmin::GetMachineStatus(BSTR machine, VARIANT_BOOL* outStarted) try {
  if (IsEmpty(machine)) return RefuseWith(E_FAIL, refusal_texts::kName);
  if (!outStarted) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"machines", platform::String(machine), u"status"},
                .trailingSlash = true},
      nullptr, answer));
  Bstr state;
  if (detail::FindNonEmptyString(answer.Get(), u"realTimeState", state)) {
    *outStarted = detail::EqualsNoCase(state.Get(), u"STARTED") ? VARIANT_TRUE : VARIANT_FALSE;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
