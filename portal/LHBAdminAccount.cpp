// LHBAdminAccount: the account: version, self description, role, privileges, quota, costs, fonts.
#include <limits>

#include "LTVClient/ResultCodes.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/Variant.h"
#include "platform/data/IStringList.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// The privileges that count, bit 3 upwards in this order; bits 0 to 2 are the role's.
static constexpr const char16_t* kPrivilegeBits[] = {
    u"features:user:edit",
    u"opendata:user:openDataAdmin",
    u"portal:admin:assignToGroups",
    u"portal:admin:changeUserRoles",
    u"portal:admin:deleteGroups",
    u"portal:admin:deleteItems",
    u"portal:admin:deleteUsers",
    u"portal:admin:disableUsers",
    u"portal:admin:inviteUsers",
    u"portal:admin:reassignGroups",
    u"portal:admin:reassignItems",
    u"portal:admin:updateGroups",
    u"portal:admin:updateItems",
    u"portal:admin:updateUsers",
    u"portal:admin:viewGroups",
    u"portal:admin:viewItems",
    u"portal:admin:viewUsers",
    u"portal:publisher:publishFeatures",
    u"portal:publisher:publishTiles",
    u"portal:user:createGroup",
    u"portal:user:createItem",
    u"portal:user:joinGroup",
    u"portal:user:joinNonOrgGroup",
    u"portal:user:shareGroupToOrg",
    u"portal:user:shareGroupToPublic",
    u"portal:user:shareToGroup",
    u"portal:user:shareToOrg",
    u"portal:user:shareToPublic",
};
// Entry n of the table sets bit n + 3. The 28 entries fill bits 3 to 30, which leaves the sign bit
// of a LONG clear. The order of the table is part of the result: an entry put in the middle would
// move the bits of those after it.
static constexpr int kFirstPrivilegeBit = 3;
// This and the publisher role are compared without regard to letter case; in GetUserPrivileges a
// different role counts as an ordinary user.
static constexpr const char16_t* kAdminRole = u"account_admin";
static constexpr const char16_t* kPublisherRole = u"account_publisher";

// The user's description ("sharing/community/users/<user>"); the request's own result with NULL
// when no answer came.
static HRESULT GetUserJson(const LHBRestAdminContext& context, ComPtr<IJsonObject>& outUser) {
  outUser = nullptr;
  RETURN_IF_FAILED(context.RequireRequester());
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  const HRESULT hr = context.Send(
      url.ToString(), {.path = {u"sharing", u"community", u"users", user.ToString()}}, outUser);
  // An answer outweighs a failure code. Without one, hr may even be a success, so callers test the
  // pointer as well as the result.
  return outUser ? S_OK : hr;
}

// The user's role and, when `outAccountId` is given, account id; empty values leave their
// outputs as they were.
static HRESULT GetUserAccountAndRole(const LHBRestAdminContext& context, Bstr& outRole,
                                     Bstr* outAccountId) {
  ComPtr<IJsonObject> user;
  RETURN_IF_FAILED(GetUserJson(context, user));
  RETURN_HR_IF(E_FAIL, !user);
  Bstr text;
  // A missing member is no failure here: the caller notices it only by an output that is still
  // empty.
  if (outAccountId && detail::FindNonEmptyString(user.Get(), u"accountId", text)) {
    *outAccountId = std::move(text);
  }
  if (detail::FindNonEmptyString(user.Get(), u"role", text)) outRole = std::move(text);
  return S_OK;
}

HRESULT LHBServerObjectAdmin::GetPortalSelf(IJsonObject** outSelf) try {
  if (!outSelf) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  // Stands before *outSelf is cleared, so without a requester the caller's pointer stays as it
  // was.
  RETURN_IF_FAILED(m_context.RequireRequester());
  *outSelf = nullptr;
  Bstr portalUrl;
  RETURN_IF_FAILED(GetPortalUrl(portalUrl.Put()));
  ComPtr<IJsonObject> answer;
  // Only E_FAIL without an answer is turned into S_OK; other failures are returned, with *outSelf
  // still NULL.
  const HRESULT hr =
      m_context.Send(portalUrl.ToString(), {.path = {u"sharing", u"portals", u"self"}}, answer);
  // An answer that is no object is no failure here: the caller gets NULL.
  if (FAILED(hr) && !(hr == E_FAIL && !answer)) return hr;
  *outSelf = answer.Detach();
  return S_OK;
} catch (...) {
  // The handler covers the whole method body, so an exception reaches the COM caller as an
  // HRESULT. The Bstr and ComPtr locals are already destroyed when it runs.
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetServerVersion(double* outVersion) try {
  if (!outVersion) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  // Looked at before the requester is demanded, so a kept version is answered without a requester
  // and without a request.
  if (m_context.CachedVersion() > 0.0) {
    *outVersion = m_context.CachedVersion();
    return S_OK;
  }
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      m_context.Send(url.ToString(), {.path = {u"sharing"}, .trailingSlash = true}, answer));
  double version = 0.0;
  // There is no fallback version: without the number, neither the cache nor *outVersion is
  // written.
  if (!detail::FindDouble(answer.Get(), u"currentVersion", version)) {
    return RefuseAnswerWithout(u"currentVersion");
  }
  // A version of 0 or below is not kept: the next call asks again.
  m_context.SetCachedVersion(version);
  *outVersion = version;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::IsPublisher(VARIANT_BOOL* outIsPublisher) try {
  if (!outIsPublisher) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outIsPublisher = VARIANT_FALSE;
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr role;
  Bstr accountId;
  // A failed lookup is not reported: the answer is S_OK with VARIANT_FALSE. An account id is
  // required besides the role, so a publisher role without one also gives false.
  if (FAILED(ltv::GetUserAccountAndRole(m_context, role, &accountId)) || role.Empty() ||
      accountId.Empty()) {
    return S_OK;
  }
  // Administrators count as publishers.
  if (EqualNoCase(role.View(), kPublisherRole) || EqualNoCase(role.View(), kAdminRole)) {
    *outIsPublisher = VARIANT_TRUE;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Gives quota minus usage in whole mebibytes, cut towards zero. A quota of 5242880 and a usage of
// 1572864 leave 3670016 bytes, which is 3.5 and becomes 3. A user over the quota gets a negative
// number, or 0 when less than one mebibyte over.
HRESULT LHBServerObjectAdmin::GetStorageQuota(LONGLONG* outMebibytes) try {
  if (!outMebibytes) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outMebibytes = 0;
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(
      url.ToString(), {.path = {u"sharing", u"community", u"users", user.ToString()}}, answer));
  Bstr quota;
  Bstr usage;
  detail::FindString(answer.Get(), u"storageQuota", quota);
  detail::FindString(answer.Get(), u"storageUsage", usage);
  // Texts at the ends of the range would overflow the difference: it stops at the ends too.
  const LONGLONG quotaBytes = detail::DecimalInt64(quota.Get());
  const LONGLONG usageBytes = detail::DecimalInt64(usage.Get());
  LONGLONG left = 0;
  // A difference overflows only when the signs differ, so the sign of the usage tells the
  // direction: taking away a negative usage runs over the top, taking away a positive one runs
  // below the bottom.
  if (__builtin_sub_overflow(quotaBytes, usageBytes, &left)) {
    left = usageBytes < 0 ? std::numeric_limits<LONGLONG>::max()
                          : std::numeric_limits<LONGLONG>::min();
  }
  *outMebibytes = left / 1048576;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetUserAccountAndRole(BSTR* outRole) try {
  if (!outRole) return RefuseWith(E_INVALIDARG, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr role;
  // The "ltv::" is needed: the member of the same name hides the free function inside this class.
  RETURN_IF_FAILED(ltv::GetUserAccountAndRole(m_context, role, nullptr));
  // A user without a role gives S_OK with *outRole not written, so the caller has to set it
  // beforehand.
  if (!role.Empty()) *outRole = role.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetPublishingCost(IStringList* names, IStringList* values,
                                                double* outTransactionCost, double* outMonthlyCost,
                                                double* outAvailableCredits, VARIANT_BOOL* outLarge,
                                                VARIANT_BOOL* outReportCost) try {
  // A missing argument is answered with S_OK and nothing is written, unlike in the other methods
  // here, so success alone does not prove that the outputs were filled.
  if (!names || !values || !outTransactionCost || !outMonthlyCost || !outAvailableCredits ||
      !outLarge || !outReportCost) {
    return S_OK;
  }
  *outTransactionCost = *outMonthlyCost = *outAvailableCredits = 0.0;
  *outLarge = VARIANT_FALSE;
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  AdminCall call{.path = {u"sharing", u"accounts", u"self", u"cost"}};
  LONG count = 0;
  // The two lists are paired by index, and the length of `values` decides how many pairs are read.
  values->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    Bstr value;
    // An index without a name is left out, while a name whose value is empty is still sent as a
    // field.
    if (FAILED(names->Element(i, name.Put())) || name.Empty()) continue;
    values->Element(i, value.Put());
    call.fields.push_back({name.ToString(), value.ToString()});
  }
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  // A failure of the request is folded into E_FAIL; its own code does not reach the caller.
  RETURN_HR_IF(E_FAIL,
               FAILED(m_context.Send(url.ToString(), call, answer, PortalTimeout::RequestObjects)));
  // Each member is optional: the lookups are not tested, and the method returns S_OK without them.
  detail::FindDouble(answer.Get(), u"availableCredits", *outAvailableCredits);
  detail::FindDouble(answer.Get(), u"transactionCreditCost", *outTransactionCost);
  detail::FindDouble(answer.Get(), u"monthlyCreditCost", *outMonthlyCost);
  detail::FindBoolean(answer.Get(), u"large", *outLarge);
  detail::FindBoolean(answer.Get(), u"reportCost", *outReportCost);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetPortalFonts(IUnknown** outAnswer) try {
  if (!outAnswer) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outAnswer = nullptr;
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  // The fonts answer may be an array, so it is sent raw; the address rules are the same.
  platform::String base = url.ToString();
  platform::String target;
  // SendRaw does not pass through m_context.Send, so the address has to be tested here, before the
  // target is built and requested.
  if (!m_context.PortalAddressAllowed(base)) {
    InstallDescriptionOnly(
        u"The signed-in portal's address is not the connection's own https address; no request "
        u"was sent to it.");
    return E_ACCESSDENIED;
  }
  if (!base.empty() && base.back() == u'/') base.pop_back();
  RETURN_HR_IF(E_INVALIDARG,
               !AdminCallUrl(base, {.path = {u"sharing", u"content", u"fonts"}}, target));
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  // Has to be a named object, so that it lives until SendRaw has returned; a temporary would be
  // gone before the request starts.
  ScopedRequestTimeout timeout(m_context.Requester(), m_context.Timeout());
  return m_context.Requester()->SendRaw(Bstr(target).Get(), 1, parameters.Get(), outAnswer);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetUserPrivileges(VARIANT* outPrivileges) try {
  if (!outPrivileges) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  ComPtr<IJsonObject> user;
  // Whatever went wrong, the caller gets E_FAIL and *outPrivileges is not written.
  RETURN_HR_IF(E_FAIL, FAILED(GetUserJson(m_context, user)) || !user);
  LONG bits = 0;
  Bstr role;
  // Without a role the user gets bit 2, and a privileges list is not looked at.
  if (!detail::FindNonEmptyString(user.Get(), u"role", role)) {
    bits = 1 << 2;
  } else {
    // One bit for the role: 1 for an administrator, 2 for a publisher, 4 for other roles.
    bits = EqualNoCase(role.View(), kAdminRole)       ? 1 << 0
           : EqualNoCase(role.View(), kPublisherRole) ? 1 << 1
                                                      : 1 << 2;
    // Where the portal lists privileges, they replace the role's bit.
    if (ComPtr<IJsonArray> privileges = detail::FindArray(user.Get(), u"privileges")) {
      // Since the count restarts at 0, an empty list gives 0 and not the role's bit.
      // "features:user:edit" and "opendata:user:openDataAdmin" together give 8 + 16 = 24.
      bits = 0;
      const LONG count = detail::ElementCount(privileges.Get());
      for (LONG i = 0; i < count; ++i) {
        Bstr name;
        // Elements that are no strings or are empty are passed over, and a name outside the table
        // sets no bit.
        if (!detail::ElementString(privileges.Get(), i, name) || name.Empty()) continue;
        for (int bit = 0; bit < static_cast<int>(std::size(kPrivilegeBits)); ++bit) {
          if (EqualNoCase(name.View(), kPrivilegeBits[bit])) {
            // Combined with OR, so a privilege listed twice changes nothing.
            bits |= static_cast<LONG>(1u << (bit + kFirstPrivilegeBit));
          }
        }
      }
    }
  }
  *outPrivileges = Variant::FromInt32(bits).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
