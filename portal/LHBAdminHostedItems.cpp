// LHBAdminHostedItems: hosted items: looking one up by name, its related definition, deleting it.
#include "connection/ConnectionProperties.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "platform/core/DelimitedList.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

namespace {
// Finds, describes and deletes the signed-in user's hosted items through portal requests. Lookups
// by name or title build a quoted search from escaped values, send it through the shared context
// and accept a result only after comparing its member and owner again. A type passes through one
// table of pairs, read in either direction, because the portal and the server objects spell it
// differently. Deleting chains the steps: split the name, look up the folder id, find the item,
// check both ids, then send the change. A lookup without a match succeeds with an empty output, so
// callers must test the output as well as the HRESULT.
struct TypePair {
  const char16_t* serverObject;
  const char16_t* portal;
};
}  // namespace

static constexpr TypePair kTypePairs[] = {
    {u"MapServer", u"Map Service"},           {u"FeatureServer", u"Feature Service"},
    {u"ImageServer", u"Image Service"},       {u"GPServer", u"Geoprocessing Service"},
    {u"GeocodeServer", u"Geocoding Service"}, {u"VectorTileServer", u"Vector Tile Service"},
    {u"SceneServer", u"Scene Service"},       {u"StreamServer", u"Stream Service"},
};

// Compares without regard to case and answers in the table's spelling, so u"mapserver" gives u"Map
// Service". A type outside the table comes back unchanged, and an empty one stays empty, which
// FindHostedServiceItem then refuses.
platform::String ToPortalServiceType(std::u16string_view serverObjectType) {
  for (const TypePair& pair : kTypePairs) {
    if (EqualNoCase(serverObjectType, pair.serverObject)) return pair.portal;
  }
  return platform::String(serverObjectType);
}

// The reverse walk over the same table: u"Feature Service" gives u"FeatureServer". A pair added to
// the table therefore works in both directions at once, provided neither of its texts occurs in
// another pair.
platform::String ToServerObjectType(std::u16string_view portalType) {
  for (const TypePair& pair : kTypePairs) {
    if (EqualNoCase(portalType, pair.portal)) return pair.serverObject;
  }
  return platform::String(portalType);
}

// Prepares text for use between double quotes in a search query; the caller supplies the quotes.
// For example, My "A" becomes My \"A\".
platform::String SearchPhraseValue(std::u16string_view value) {
  platform::String escaped;
  for (char16_t c : value) {
    // The backslash needs escaping too: a value ending in one would otherwise turn the closing
    // quote of the phrase into part of the text.
    if (c == u'\\' || c == u'"') escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

// Ids become segments of a request path, where "/" would start another segment, "?" a query and
// "#" a fragment, while "." and ".." are relative steps. On refusal this sets only the
// description; the caller chooses the HRESULT.
bool PortalIdAllowed(std::u16string_view id) {
  if (!id.empty() && id != u"." && id != u".." &&
      id.find_first_of(u"/?#") == std::u16string_view::npos) {
    return true;
  }
  InstallDescriptionOnly(
      u"The portal item or folder id is empty, \".\" or \"..\", or holds \"/\", \"?\" or \"#\"; "
      u"no request was sent.");
  return false;
}

// False both when the member cannot be read and when its text differs; case is ignored.
static bool MemberEquals(IJsonObject* item, const char16_t* member, std::u16string_view value) {
  Bstr text;
  return detail::FindString(item, member, text) && EqualNoCase(text.View(), value);
}

// The first result of "results" whose `member` is `value` and whose owner is `user`. A search
// matches words, not whole names, so a result is used only when it is the one asked for.
static HRESULT SearchForItem(const LHBRestAdminContext& context, const platform::String& url,
                             AdminAccess access, const platform::String& query,
                             const char16_t* member, std::u16string_view value,
                             std::u16string_view user, ComPtr<IJsonObject>& outItem) {
  outItem = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.Send(
      url, {.path = {u"sharing", u"search"}, .access = access, .fields = {{u"q", query}}}, answer));
  ComPtr<IJsonArray> results = detail::FindArray(answer.Get(), u"results");
  if (!results) return RefuseAnswerWithout(u"results");
  const LONG count = detail::ElementCount(results.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> item = detail::ElementObject(results.Get(), i);
    // With `value` "Roads", a hit titled "Main Roads" is passed over while "roads" is accepted, as
    // long as the owner matches too.
    if (item && MemberEquals(item.Get(), member, value) &&
        MemberEquals(item.Get(), u"owner", user)) {
      outItem = std::move(item);
      return S_OK;
    }
  }
  // No match is not a failure: S_OK with a null `outItem` lets the caller try another query or
  // report the absence itself.
  return S_OK;
}

// Runs up to two searches for an item with the "Hosted Service" keyword, the given portal type and
// the signed-in user as owner. `portalType` must already be in the portal's wording, so callers
// convert with ToPortalServiceType first.
HRESULT FindHostedServiceItem(const LHBRestAdminContext& context, const OLECHAR* name,
                              const OLECHAR* portalType, ComPtr<IJsonObject>& outItem) {
  outItem = nullptr;
  RETURN_HR_IF(E_FAIL, !name || !*name || !portalType || !*portalType);
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  platform::String title = name;
  // Only the part after the last slash is searched for: "Utilities/Roads" looks for "Roads".
  if (title.find(u'/') != platform::String::npos) {
    const platform::DelimitedList parts(name, u"/", true, true);
    title = parts.Get(parts.Count() - 1);
  }
  const platform::String owner = SearchPhraseValue(user.View());
  const platform::String type = SearchPhraseValue(portalType);
  const platform::String phrase = SearchPhraseValue(title);
  // The order matters: an item whose title matches wins, and "name" is tried only when the title
  // search gives nothing.
  static constexpr const char16_t* kMembers[] = {u"title", u"name"};
  for (const char16_t* member : kMembers) {
    const platform::String query = platform::String::Format(
        u"owner:\"%s\" AND typekeywords:\"Hosted Service\" AND type:\"%s\" AND %s:\"%s\"", owner,
        type, member, phrase);
    // The query carries the escaped phrase, but the comparison gets the plain `title`; comparing
    // with the escaped text would miss titles that hold quotes or backslashes.
    RETURN_IF_FAILED(SearchForItem(context, url.ToString(), AdminAccess::Read, query, member, title,
                                   user.View(), outItem));
    if (outItem) break;
  }
  return S_OK;
}

// Unlike FindHostedServiceItem, this asks for no "Hosted Service" keyword, uses the title whole
// even if it holds a slash, searches once and sends with AdminAccess::Change.
HRESULT FindItemByTitle(const LHBRestAdminContext& context, const OLECHAR* title,
                        const OLECHAR* type, ComPtr<IJsonObject>& outItem) {
  outItem = nullptr;
  RETURN_HR_IF(E_FAIL, !title || !*title || !type || !*type);
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  const platform::String query = platform::String::Format(
      u"owner:\"%s\" AND type:\"%s\" AND title:\"%s\"", SearchPhraseValue(user.View()),
      SearchPhraseValue(type), SearchPhraseValue(title));
  return SearchForItem(context, url.ToString(), AdminAccess::Change, query, u"title", title,
                       user.View(), outItem);
}

// Reads the user's content listing and scans its "folders" for a title equal to `folder`, ignoring
// case. The first match decides, even if a later entry has the same title.
HRESULT FindFolderId(const LHBRestAdminContext& context, const OLECHAR* folder,
                     const platform::String& user, const platform::String& portalUrl,
                     Bstr& outFolderId) {
  RETURN_HR_IF(E_FAIL, !folder || !*folder);
  RETURN_IF_FAILED(context.RequireRequester());
  outFolderId = Bstr();
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.Send(
      portalUrl, {.path = {u"sharing", u"rest", u"content", u"users", user}, .trailingSlash = true},
      answer));
  ComPtr<IJsonArray> folders = detail::FindArray(answer.Get(), u"folders");
  if (!folders) return RefuseAnswerWithout(u"folders");
  const LONG count = detail::ElementCount(folders.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> entry = detail::ElementObject(folders.Get(), i);
    // An entry that is not an object fails the whole lookup, whereas SearchForItem merely skips
    // such a result.
    if (!entry) return RefuseAnswerWithout(u"folders");
    if (MemberEquals(entry.Get(), u"title", folder)) {
      return detail::FindString(entry.Get(), u"id", outFolderId) ? S_OK
                                                                 : RefuseAnswerWithout(u"id");
    }
  }
  // An unknown folder gives S_OK with an empty id, so the caller has to test `outFolderId`.
  return S_OK;
}

// Asks for the items related to `itemId` by "Service2Data" and looks at the first one only.
// `outIsDefinition` may be null when the caller does not care about the type.
HRESULT FindRelatedServiceDefinition(const LHBRestAdminContext& context, const OLECHAR* itemId,
                                     Bstr& outRelatedId, bool* outIsDefinition) {
  RETURN_IF_FAILED(context.RequireRequester());
  if (outIsDefinition) *outIsDefinition = false;
  // A null id is treated as empty, which PortalIdAllowed refuses before anything is sent.
  const std::u16string_view id = itemId ? itemId : u"";
  RETURN_HR_IF(E_INVALIDARG, !PortalIdAllowed(id));
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  // The portal's related-items request takes "relationshipType" first and "f" after it.
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(
      OrderedFieldList({{u"relationshipType", u"Service2Data"}, {u"f", u"json"}}, parameters));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(context.Send(
      url.ToString(),
      {.path = {u"sharing", u"content", u"items", platform::String(id), u"relatedItems"}}, answer,
      PortalTimeout::Scoped, parameters.Get()));
  ComPtr<IJsonArray> related = detail::FindArray(answer.Get(), u"relatedItems");
  ComPtr<IJsonObject> first = related ? detail::ElementObject(related.Get(), 0) : nullptr;
  if (!first) return RefuseAnswerWithout(u"relatedItems");
  Bstr type;
  // A first item without a type still gives S_OK but leaves `outRelatedId` as it was. Callers in
  // need of the id must therefore check that it is not empty.
  if (!detail::FindString(first.Get(), u"type", type)) return S_OK;
  if (outIsDefinition) *outIsDefinition = EqualNoCase(type.View(), u"Service Definition");
  return detail::FindString(first.Get(), u"id", outRelatedId) ? S_OK : RefuseAnswerWithout(u"id");
}

// The result is the opposite of what the method's name suggests: the portal's "available" true
// becomes VARIANT_FALSE in `outTaken`, and false becomes VARIANT_TRUE.
HRESULT LHBServerObjectAdmin::IsServiceNameAvailable(BSTR name, BSTR type,
                                                     VARIANT_BOOL* outTaken) try {
  if (!name || !*name || !type || !*type) {
    return RefuseWith(E_INVALIDARG, refusal_texts::kNameAndType);
  }
  if (!outTaken) return RefuseWith(E_INVALIDARG, refusal_texts::kResultPlace);
  *outTaken = VARIANT_FALSE;
  Bstr url;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  RETURN_IF_FAILED(m_context.RequireRequester());
  ComPtr<IJsonObject> answer;
  RETURN_HR_IF(E_FAIL, FAILED(m_context.Send(
                           url.ToString(),
                           {.path = {u"sharing", u"accounts", u"self", u"isServiceNameAvailable"},
                            .fields = {{u"name", name}, {u"type", type}}},
                           answer, PortalTimeout::RequestObjects)));
  VARIANT_BOOL available = VARIANT_FALSE;
  // An answer without the member is an error rather than a guess in either direction; `outTaken`
  // then still holds VARIANT_FALSE.
  if (!detail::FindBoolean(answer.Get(), u"available", available)) {
    return RefuseAnswerWithout(u"available");
  }
  *outTaken = available == VARIANT_TRUE ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
} catch (...) {
  // Strings and containers can throw, and a C++ exception must not cross a COM method boundary, so
  // it is turned into an HRESULT here.
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::FindRelatedServiceDefinition(BSTR itemId, BSTR* outRelatedId) try {
  if (!outRelatedId) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outRelatedId = nullptr;
  Bstr related;
  // The ltv:: qualifier is needed, since the member of the same name would otherwise hide the free
  // function.
  const HRESULT hr = ltv::FindRelatedServiceDefinition(m_context, itemId, related, nullptr);
  *outRelatedId = related.Detach();
  return hr;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::DeleteConfiguration(BSTR name, BSTR type) try {
  if (!name || !*name || !type || !*type) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  platform::String folder;
  platform::String shortName;
  SplitFolderAndName(name, folder, shortName);
  Bstr url;
  Bstr user;
  RETURN_IF_FAILED(GetPortalUrl(url.Put()));
  RETURN_IF_FAILED(GetPortalUserName(user.Put()));
  Bstr folderId;
  if (!folder.empty()) {
    // A folder that cannot be found leaves the item to be deleted through the root.
    FindFolderId(m_context, folder.c_str(), user.ToString(), url.ToString(), folderId);
  }
  ComPtr<IJsonObject> item;
  RETURN_IF_FAILED(FindHostedServiceItem(m_context, name, ToPortalServiceType(type).c_str(), item));
  // Nothing found is a success for the lookup but a failure here, because there is nothing to
  // delete.
  RETURN_HR_IF(E_FAIL, !item);
  Bstr itemId;
  if (!detail::FindNonEmptyString(item.Get(), u"id", itemId)) return RefuseAnswerWithout(u"id");
  // Both ids come from portal answers and are checked before they enter the path. An empty folder
  // id is let through because it stands for the root.
  RETURN_HR_IF(E_INVALIDARG, !PortalIdAllowed(itemId.View()) ||
                                 (!folderId.Empty() && !PortalIdAllowed(folderId.View())));
  AdminCall call{.path = {u"sharing", u"content", u"users", user.ToString()},
                 .access = AdminAccess::Change,
                 .answer = AdminAnswer::None};
  if (!folderId.Empty()) call.path.emplace_back(folderId.ToString());
  // With user "ann", folder id "f1" and item id "i7" the path is
  // sharing/content/users/ann/f1/items/i7/delete; without a folder id the "f1" segment is missing.
  call.path.insert(call.path.end(), {u"items", itemId.ToString(), u"delete"});
  ComPtr<IJsonObject> none;
  return m_context.Send(url.ToString(), call, none);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
