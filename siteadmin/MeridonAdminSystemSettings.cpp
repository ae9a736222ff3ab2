// MeridonAdminSystemSettings: system properties, log settings, config store, security config.
#include <iterator>

#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

HRESULT MeridonServerObjectAdmin::GetSecurityConfig(IJsonObject** outConfig) try {
  RETURN_IF_NULL_ARG(outConfig);
  *outConfig = nullptr;
  RETURN_HR_IF(E_FAIL, !m_context.Requester());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send({.path = {u"security", u"config"}}, answer));
  *outConfig = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetSystemProperties(IPropertySet**) { return NotAvailableYet(); }

HRESULT MeridonServerObjectAdmin::UpdateSystemProperties(IPropertySet*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetLogSettings(IMeridonServerLogSettings**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::EditLogSettings(IMeridonServerLogSettings*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetConfigStore(IMeridonServerConfigStore**) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::EditConfigStore(IMeridonServerConfigStore*) {
  return NotAvailableYet();
}

HRESULT MeridonServerObjectAdmin::GetUserPrivilege(BSTR user, LONG* outPrivilege) try {
  if (!outPrivilege) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  if (!user || !*user) return RefuseWith(E_INVALIDARG, refusal_texts::kName);
  // The site takes the user first and "f" after it.
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(ExactFieldList({{u"username", user}, {u"f", u"json"}}, parameters));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"security", u"users", u"getPrivilege"}, .access = AdminAccess::Change},
      nullptr, answer, false, parameters.Get()));
  Bstr privilege;
  if (!detail::FindNonEmptyString(answer.Get(), u"privilege", privilege)) {
    return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  }
  static constexpr const char16_t* kPrivileges[] = {u"ACCESS", u"PUBLISH", u"ADMINISTER"};
  for (LONG value = 0; value < static_cast<LONG>(std::size(kPrivileges)); ++value) {
    if (detail::EqualsNoCase(privilege.Get(), kPrivileges[value])) {
      *outPrivilege = value;
      return S_OK;
    }
  }
  return RefuseWith(E_FAIL, refusal_texts::kPrivilege);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
