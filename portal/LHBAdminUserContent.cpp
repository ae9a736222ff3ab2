// LHBAdminUserContent: the user's content, folders and groups, and the portal's federated servers.
#include "LTVClient/portal/ILHBFederatedServerInfo.h"
#include "LTVClient/portal/ILHBGroupInfo.h"
#include "connection/ConnectionProperties.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// The user's root content, or one folder's ("sharing/rest/content/users/<user>[/<folder>]").
static HRESULT SendUserContent(const LHBRestAdminContext& context, const OLECHAR* folder,
                               std::vector<AdminField> fields, ComPtr<IJsonObject>& outAnswer) {
  // The user name is part of the path and the portal URL is the base, so nothing can be sent until
  // both are known.
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  AdminCall call{.path = {u"sharing", u"rest", u"content", u"users", user.ToString()},
                 .fields = std::move(fields)};
  if (folder && *folder) {
    // The folder id becomes a segment of the request path, so an id that PortalIdAllowed rejects
    // must stop here, before it is appended.
    RETURN_HR_IF(E_INVALIDARG, !PortalIdAllowed(folder));
    call.path.emplace_back(platform::String(folder));
  }
  return context.Send(url.ToString(), call, outAnswer);
}

// A null or empty folder reads the root content. The answer is handed over unparsed, and the
// caller owns the reference; outContent stays null if the request fails.
HRESULT LHBServerObjectAdmin::GetUserContent(BSTR folder, IJsonObject** outContent) try {
  if (!outContent) return RefuseWith(E_INVALIDARG, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester(E_INVALIDARG));
  *outContent = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(SendUserContent(m_context, folder, {}, answer));
  *outContent = answer.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Gives the folders as one text of title|id pairs separated by semicolons: "Maps" with id a1 and
// "Old" with id b2 give "Maps|a1;Old|b2". The separators are not escaped, so a title containing
// "|" or ";" appears as it is.
HRESULT LHBServerObjectAdmin::GetUserFolders(BSTR* outFolders) try {
  if (!outFolders) return RefuseWith(E_INVALIDARG, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester(E_INVALIDARG));
  *outFolders = nullptr;
  ComPtr<IJsonObject> answer;
  // One item is asked for: the answer lists every folder whatever the page.
  RETURN_IF_FAILED(SendUserContent(m_context, nullptr, {{u"start", u"1"}, {u"num", u"1"}}, answer));
  ComPtr<IJsonArray> folders = detail::FindArray(answer.Get(), u"folders");
  if (!folders) return RefuseAnswerWithout(u"folders");
  platform::String text;
  const LONG count = detail::ElementCount(folders.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> folder = detail::ElementObject(folders.Get(), i);
    Bstr title;
    Bstr id;
    // A folder is listed only with both a title and an id, as half a pair would break the text's
    // format.
    if (!folder || !detail::FindNonEmptyString(folder.Get(), u"title", title) ||
        !detail::FindNonEmptyString(folder.Get(), u"id", id)) {
      continue;
    }
    // Tests the text rather than the index, so skipped folders at the start leave no leading
    // semicolon.
    if (!text.empty()) text += u';';
    text += title.ToString() + u"|" + id.ToString();
  }
  *outFolders = Bstr(text).Detach();
  // S_FALSE tells the caller that the request worked but gave no folder to list; a test with
  // SUCCEEDED alone does not show the difference.
  return text.empty() ? S_FALSE : S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// A group's information: E_FAIL without "id" or "title", or for a view-only group without
// "owner". A group the user owns is never view-only for that user.
static HRESULT GroupInfoFromJson(IJsonObject* group, ComPtr<ILHBGroupInfo>& outInfo) {
  outInfo = nullptr;
  Bstr id;
  Bstr title;
  RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(group, u"id", id) ||
                           !detail::FindNonEmptyString(group, u"title", title));
  // A group without "isViewOnly" counts as not view-only, because the lookup's result is not
  // checked and this default stands.
  VARIANT_BOOL viewOnly = VARIANT_FALSE;
  detail::FindBoolean(group, u"isViewOnly", viewOnly);
  // The owner and the user's name are needed only to settle this case, so other groups are
  // accepted without "owner".
  if (viewOnly == VARIANT_TRUE) {
    Bstr owner;
    Bstr user;
    RETURN_HR_IF(E_FAIL, !detail::FindNonEmptyString(group, u"owner", owner));
    RETURN_HR_IF(E_FAIL, FAILED(GetPortalUserName(user.Put())));
    // The comparison ignores case, so an owner "Ann" and a user "ann" are the same person and the
    // flag is cleared.
    if (EqualNoCase(owner.View(), user.View())) viewOnly = VARIANT_FALSE;
  }
  ComPtr<ILHBGroupInfo> info;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBGroupInfo, info.Put()));
  RETURN_IF_FAILED(info->put_ID(id.Get()));
  RETURN_IF_FAILED(info->put_Title(title.Get()));
  RETURN_IF_FAILED(info->put_IsViewOnly(viewOnly == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE));
  outInfo = std::move(info);
  return S_OK;
}

// Lists the groups named in the user's community entry. An empty "groups" array gives an empty
// enumerator, while a missing one is refused as a bad answer.
HRESULT LHBServerObjectAdmin::GetUserGroups(IEnumLHBGroupInfo** outGroups) try {
  if (!outGroups) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outGroups = nullptr;
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(
      url.ToString(), {.path = {u"sharing", u"community", u"users", user.ToString()}}, answer));
  ComPtr<IJsonArray> groups = detail::FindArray(answer.Get(), u"groups");
  if (!groups) return RefuseAnswerWithout(u"groups");
  ComPtr<CEnumLHBGroupInfo> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(groups.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> group = detail::ElementObject(groups.Get(), i);
    // An entry that is not an object makes the whole answer invalid, unlike an object with missing
    // members, which is only skipped below.
    if (!group) return RefuseAnswerWithout(u"groups");
    ComPtr<ILHBGroupInfo> info;
    // GroupInfoFromJson's failure is not passed on: one incomplete group is left out and the rest
    // are still returned.
    if (SUCCEEDED(GroupInfoFromJson(group.Get(), info)) && info) {
      RETURN_IF_FAILED(list->Add(info.Get(), false));
    }
  }
  // QueryInterface adds the caller's own reference, so the enumerator outlives the local pointer,
  // which releases its reference on return.
  return list->QueryInterface(IidOf<IEnumLHBGroupInfo>(), reinterpret_cast<void**>(outGroups));
} catch (...) {
  return HresultFromCaughtException();
}

// Lists the servers federated with the portal. Unlike the group list, it needs no user name, only
// the portal URL, and it reports a malformed answer as E_UNEXPECTED.
HRESULT LHBServerObjectAdmin::GetFederatedServers(IEnumLHBFederatedServerInfo** outServers) try {
  if (!outServers) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(m_context.RequireRequester());
  *outServers = nullptr;
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  ComPtr<IJsonObject> answer;
  const HRESULT sent = m_context.Send(
      url.ToString(), {.path = {u"sharing", u"portals", u"self", u"servers"}}, answer);
  // Only E_FAIL without an answer is changed to E_UNEXPECTED. E_FAIL with an answer, and other
  // failure codes, reach the caller unchanged through the next line.
  RETURN_HR_IF(E_UNEXPECTED, sent == E_FAIL && !answer);
  RETURN_IF_FAILED(sent);
  ComPtr<IJsonArray> servers = detail::FindArray(answer.Get(), u"servers");
  if (!servers) return RefuseAnswerWithout(u"servers", E_UNEXPECTED);
  ComPtr<CEnumLHBFederatedServerInfo> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  const LONG count = detail::ElementCount(servers.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> server = detail::ElementObject(servers.Get(), i);
    if (!server) return RefuseAnswerWithout(u"servers", E_UNEXPECTED);
    Bstr id;
    Bstr name;
    Bstr serverUrl;
    Bstr adminUrl;
    VARIANT_BOOL hosted = VARIANT_FALSE;
    // The results of these lookups are deliberately not tested: a server lacking a member is still
    // listed, with that text empty or, for "isHosted", with VARIANT_FALSE.
    detail::FindString(server.Get(), u"id", id);
    detail::FindString(server.Get(), u"name", name);
    detail::FindString(server.Get(), u"url", serverUrl);
    detail::FindString(server.Get(), u"adminUrl", adminUrl);
    detail::FindBoolean(server.Get(), u"isHosted", hosted);
    ComPtr<ILHBFederatedServerInfo> info;
    // From here a failure ends the whole call, and the local pointers release the partly filled
    // list, so the caller does not receive an incomplete one.
    RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBFederatedServerInfo, info.Put()));
    RETURN_IF_FAILED(info->put_ID(Bstr(id.View()).Get()));
    RETURN_IF_FAILED(info->put_Name(Bstr(name.View()).Get()));
    RETURN_IF_FAILED(info->put_URL(Bstr(serverUrl.View()).Get()));
    RETURN_IF_FAILED(info->put_AdminURL(Bstr(adminUrl.View()).Get()));
    RETURN_IF_FAILED(info->put_IsHosted(hosted == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE));
    RETURN_IF_FAILED(list->Add(info.Get(), false));
  }
  return list->QueryInterface(IidOf<IEnumLHBFederatedServerInfo>(),
                              reinterpret_cast<void**>(outServers));
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
