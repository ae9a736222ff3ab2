// LHBAdminSharing: the sharing of portal items: reading it, sharing one service's item or a list.
#include "LTVClient/portal/ILHBSharingOptions.h"
#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "platform/data/IStringList.h"
#include "portal/HostedServiceAccess.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

namespace {
// Reads and changes who can see portal items. Reading finds the item behind a service's name and
// type, asks the portal for it, and turns the "sharing" member of the answer into an options
// object. Changing goes the other way: the options' access level and group lists become form
// fields of a share request, followed by a stop-sharing request if there are groups to leave.
// Sharing a service and sharing a list of items differ only in where the item ids come from, and
// both end in ShareAndUnshare.
constexpr LONG kSharedWithGroups = 1;
constexpr LONG kSharedWithAccount = 2;
constexpr LONG kSharedWithEveryone = 3;
}  // namespace

// Builds the options completely before handing them over, so outOptions is not written when a step
// fails.
static HRESULT ParseSharing(IJsonObject* answer, ILHBSharingOptions** outOptions) {
  ComPtr<IJsonObject> sharing = detail::FindObject(answer, u"sharing");
  if (!sharing) return RefuseAnswerWithout(u"sharing");
  ComPtr<ILHBSharingOptions> options;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBSharingOptions, options.Put()));
  // Stays 0 when "access" is missing, empty or none of the three words below, so "private" also
  // gives 0.
  LONG level = 0;
  Bstr access;
  if (detail::FindNonEmptyString(sharing.Get(), u"access", access)) {
    if (EqualNoCase(access.View(), u"public")) {
      level = kSharedWithEveryone;
    } else if (EqualNoCase(access.View(), u"account")) {
      level = kSharedWithAccount;
    } else if (EqualNoCase(access.View(), u"shared")) {
      level = kSharedWithGroups;
    }
  }
  RETURN_IF_FAILED(options->put_Access(level));
  ComPtr<IJsonArray> groups = detail::FindArray(sharing.Get(), u"groups");
  const LONG count = groups ? detail::ElementCount(groups.Get()) : 0;
  // Without groups the options' list is left unset rather than set to an empty one; JoinedGroups
  // and ListCount accept a null list for the same reason.
  if (count > 0) {
    ComPtr<IStringList> list;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, list.Put()));
    for (LONG i = 0; i < count; ++i) {
      Bstr group;
      // Entries that are not readable strings, or are empty, are dropped without failing the whole
      // read.
      if (detail::ElementString(groups.Get(), i, group) && !group.Empty()) {
        RETURN_IF_FAILED(list->Add(group.Get()));
      }
    }
    RETURN_IF_FAILED(options->putref_SharedGroups(list.Get()));
  }
  *outOptions = options.Detach();
  return S_OK;
}

// The entries of `list` joined by ","; an unset list gives the empty text.
static platform::String JoinedGroups(IStringList* list) {
  platform::String joined;
  LONG count = 0;
  if (!list || FAILED(list->Count(&count))) return joined;
  for (LONG i = 0; i < count; ++i) {
    Bstr group;
    // An unreadable entry is skipped before the separator is added, so "a", an unreadable entry
    // and "b" give "a,b".
    if (FAILED(list->Element(i, group.Put()))) continue;
    if (!joined.empty()) joined += u',';
    joined += group.View();
  }
  return joined;
}

// An unset list, or one whose count cannot be read, counts as empty, which makes ShareAndUnshare
// leave out the second request.
static LONG ListCount(IStringList* list) {
  LONG count = 0;
  if (!list || FAILED(list->Count(&count))) return 0;
  return count;
}

// The share (or, with `share` false, the stop-sharing) request of `itemIds` below the user's
// content.
static AdminCall ShareCall(ILHBSharingOptions* options, const platform::String& user,
                           const platform::String& itemIds, bool share) {
  ComPtr<IStringList> groups;
  if (share) {
    options->get_SharedGroups(groups.Put());
  } else {
    options->get_UnsharedGroups(groups.Put());
  }
  AdminCall call{
      .path = {u"sharing", u"content", u"users", user, share ? u"shareItems" : u"unshareItems"},
      .access = AdminAccess::Change,
      .fields = {{u"items", itemIds}, {u"groups", JoinedGroups(groups.Get())}},
      .answer = AdminAnswer::None};
  // Only a share request carries the access flags; a stop-sharing request names items and groups
  // alone.
  if (share) {
    LONG level = 0;
    options->get_Access(&level);
    call.fields.push_back({u"everyone", level == kSharedWithEveryone ? u"true" : u"false"});
    // Everyone includes the account, so level 3 sends everyone=true and account=true, level 2
    // sends false and true, and levels 1 and 0 send false for both.
    call.fields.push_back({u"account", level == kSharedWithEveryone || level == kSharedWithAccount
                                           ? u"true"
                                           : u"false"});
  }
  return call;
}

// Shares `itemIds`, then stops sharing them with the options' groups to leave, when there are
// any and the share succeeded; the result of the last request.
static HRESULT ShareAndUnshare(const LHBRestAdminContext& context, ILHBSharingOptions* options,
                               const platform::String& user, const platform::String& portalUrl,
                               const platform::String& itemIds) {
  RETURN_IF_FAILED(context.RequireRequester());
  ComPtr<IJsonObject> none;
  // Sent even when there are no groups to share with, since the request also carries the access
  // level. A failure ends here with the groups to leave untouched; if the second request fails
  // instead, the share already made is not undone.
  RETURN_IF_FAILED(context.Send(portalUrl, ShareCall(options, user, itemIds, true), none));
  ComPtr<IStringList> leave;
  options->get_UnsharedGroups(leave.Put());
  if (ListCount(leave.Get()) == 0) return S_OK;
  return context.Send(portalUrl, ShareCall(options, user, itemIds, false), none);
}

// Resolves the service's name and type to an item id, then reads that item below the signed-in
// user's content. Missing arguments, including a null outOptions, are refused with E_FAIL.
HRESULT LHBServerObjectAdmin::GetItemSharing(BSTR name, BSTR type,
                                             ILHBSharingOptions** outOptions) try {
  if (!name || !*name || !type || !*type) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outOptions) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outOptions = nullptr;
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr itemId;
  RETURN_IF_FAILED(FindServiceItemId(m_context, name, type, itemId));
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.Send(
      url.ToString(),
      {.path = {u"sharing", u"content", u"users", user.ToString(), u"items", itemId.ToString()},
       .trailingSlash = true},
      answer));
  // A successful request can still leave no answer object, and ParseSharing needs one to search.
  RETURN_HR_IF(E_FAIL, !answer);
  return ParseSharing(answer.Get(), outOptions);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::ShareServiceItem(BSTR name, BSTR type,
                                               ILHBSharingOptions* options) try {
  if (!name || !*name || !type || !*type) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!options) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  // Checked here although ShareAndUnshare checks again, because the item lookup below already uses
  // the context.
  RETURN_IF_FAILED(m_context.RequireRequester());
  Bstr itemId;
  RETURN_IF_FAILED(FindServiceItemId(m_context, name, type, itemId));
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  return ShareAndUnshare(m_context, options, user.ToString(), url.ToString(), itemId.ToString());
} catch (...) {
  return HresultFromCaughtException();
}

// Takes item ids directly and passes the text on unchanged as the "items" field, so no lookup by
// name takes place. The requester check is left to ShareAndUnshare.
HRESULT LHBServerObjectAdmin::ShareItems(BSTR itemIds, ILHBSharingOptions* options) try {
  if (!options || !itemIds || !*itemIds) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  return ShareAndUnshare(m_context, options, user.ToString(), url.ToString(),
                         platform::String(itemIds));
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
