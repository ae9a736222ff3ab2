// LHBAdminHostedServices: the signed-in user's hosted services as configurations and their status.
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/ILHBServerObjectConfigurationImpl.h"
#include "LTVClient/model/ILHBServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectConfigurationStatusImpl.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "portal/HostedItemLookups.h"
#include "portal/LHBServerObjectAdmin.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// Presents the signed-in user's hosted services as server object configurations, configuration
// infos and a status. Listing pages through the portal search, turns each usable result into a
// configuration and collects these in an enumerator, which the infos method then walks to build
// its own. A single configuration comes from the item lookup by name and type but goes through the
// same conversion, so listed and single objects are filled alike. The status is made locally
// without asking the portal.
static constexpr LONG kSearchPageSize = 100;

// A hosted service's configuration made from one search result: E_FAIL without a title or type.
static HRESULT ConfigurationFromSearchResult(IJsonObject* result,
                                             ComPtr<IServerObjectConfiguration>& outConfiguration) {
  // Cleared first and set only at the very end, so a failure on the way never hands out a
  // half-filled configuration.
  outConfiguration = nullptr;
  RETURN_HR_IF(E_FAIL, !result);
  Bstr title;
  Bstr type;
  if (!detail::FindNonEmptyString(result, u"title", title)) return RefuseAnswerWithout(u"title");
  if (!detail::FindNonEmptyString(result, u"type", type)) return RefuseAnswerWithout(u"type");
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBServerObjectConfiguration, configuration.Put()));
  RETURN_IF_FAILED(configuration->put_Name(title.Get()));
  // The portal's wording is converted back, so a "Map Service" result yields the type name
  // "MapServer"; an unlisted type keeps the portal's text.
  RETURN_IF_FAILED(configuration->put_TypeName(Bstr(ToServerObjectType(type.View())).Get()));
  ComPtr<ILHBServerObjectConfigurationImpl> impl =
      configuration.TryAs<ILHBServerObjectConfigurationImpl>();
  ComPtr<ILHBServerObjectConfiguration> hosted =
      configuration.TryAs<ILHBServerObjectConfiguration>();
  // One object has to offer both interfaces: `impl` takes the raw JSON and `hosted` the hosted
  // values. Both are checked before either is used.
  RETURN_HR_IF(E_NOINTERFACE, !impl || !hosted);
  RETURN_IF_FAILED(impl->putref_ItemJSON(result));
  Bstr url;
  if (detail::FindString(result, u"url", url)) {
    // A "url" member that is present but has no text is stored as an empty string instead of
    // passing null; if the member is absent, the property is not touched.
    RETURN_IF_FAILED(hosted->put_ServiceURL(url.Get() ? url.Get() : InlineBstr(u"").Get()));
  }
  Bstr id;
  // The item id is optional here. GetItemServiceConfiguration and GetInitialCacheSettings read it
  // back later and refuse a configuration that lacks it.
  if (detail::FindNonEmptyString(result, u"id", id)) RETURN_IF_FAILED(hosted->put_ItemID(id.Get()));
  outConfiguration = std::move(configuration);
  return S_OK;
}

// One page of the user's hosted services from `start` (1-based) into `list`: S_FALSE when more
// may follow (start moves on by a page), S_OK after the last (start back to 1).
static HRESULT SearchHostedServices(const LHBRestAdminContext& context, const Bstr& user,
                                    const Bstr& url, LONG& start,
                                    CEnumServerObjectConfiguration& list) {
  // The user name is escaped because it stands inside a quoted phrase of the query.
  const platform::String query = platform::String::Format(
      u"owner:\"%s\" AND typekeywords:\"Hosted Service\"", SearchPhraseValue(user.View()));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(
      context.Send(url.ToString(),
                   {.path = {u"sharing", u"search"},
                    .fields = {{u"start", platform::String::Format(u"%d", start)},
                               {u"num", platform::String::Format(u"%d", kSearchPageSize)},
                               {u"q", query}}},
                   answer));
  ComPtr<IJsonArray> results = detail::FindArray(answer.Get(), u"results");
  if (!results) return RefuseAnswerWithout(u"results");
  const LONG count = detail::ElementCount(results.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> result = detail::ElementObject(results.Get(), i);
    // An element that is not an object fails the listing, unlike an object that merely lacks a
    // title or type, which is left out below.
    if (!result) return RefuseAnswerWithout(u"results");
    ComPtr<IServerObjectConfiguration> configuration;
    // A result that makes no configuration is left out; the page goes on.
    if (SUCCEEDED(ConfigurationFromSearchResult(result.Get(), configuration)) && configuration) {
      // A failure to add is returned at once, since going on would give a list with silent gaps.
      RETURN_IF_FAILED(list.Add(configuration.Get(), false));
    }
  }
  // The test uses the number of results received, not of configurations added, so left-out results
  // do not end the paging early. With 250 services the pages start at 1, 101 and 201, and the
  // third, with 50 results, is the last. With exactly 200 the third page is empty and ends the
  // loop.
  if (count < kSearchPageSize) {
    start = 1;
    return S_OK;
  }
  start += kSearchPageSize;
  return S_FALSE;
}

// Every hosted service of the signed-in user, page after page; the folder narrows nothing.
static HRESULT ListHostedServices(const LHBRestAdminContext& context, BSTR folder,
                                  IEnumServerObjectConfiguration** outList) {
  // The output place is checked and cleared before any request, so the caller sees null after
  // every later failure.
  if (!outList) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outList = nullptr;
  Bstr user;
  Bstr url;
  RETURN_IF_FAILED(PortalUserAndUrl(user, url));
  // The folder only has to be non-null; its text is not used in the search.
  if (!folder) return RefuseWith(E_FAIL, refusal_texts::kArgument);
  RETURN_IF_FAILED(context.RequireRequester());
  ComPtr<CEnumServerObjectConfiguration> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  LONG start = 1;
  // S_FALSE is a success code, so RETURN_IF_FAILED lets it pass and the loop runs again; S_OK ends
  // it and a failure leaves the method with the pages so far dropped.
  HRESULT page = S_FALSE;
  while (page == S_FALSE) {
    page = SearchHostedServices(context, user, url, start, *list);
    RETURN_IF_FAILED(page);
  }
  // QueryInterface gives the caller a reference of its own, which keeps the list alive after the
  // local pointer is released.
  return list->QueryInterface(IidOf<IEnumServerObjectConfiguration>(),
                              reinterpret_cast<void**>(outList));
}

// Passes an empty string rather than null, because ListHostedServices refuses a null folder.
HRESULT LHBServerObjectAdmin::GetConfigurations(IEnumServerObjectConfiguration** outList) try {
  return ListHostedServices(m_context, InlineBstr(u"").Get(), outList);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT LHBServerObjectAdmin::GetFolderConfigurations(
    BSTR folder, IEnumServerObjectConfiguration** outList) try {
  return ListHostedServices(m_context, folder, outList);
} catch (...) {
  return HresultFromCaughtException();
}

// Builds the complete configuration list first and then one info per entry, in the same order. Any
// entry that cannot be converted fails the whole call, and `outInfos` stays null.
HRESULT LHBServerObjectAdmin::GetConfigurationInfos(
    BSTR folder, IEnumServerObjectConfigurationInfo** outInfos) try {
  if (!outInfos) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outInfos = nullptr;
  ComPtr<IEnumServerObjectConfiguration> configurations;
  // Any listing failure is reported as E_FAIL; the original code is not passed on.
  RETURN_HR_IF(E_FAIL, FAILED(ListHostedServices(m_context, folder, configurations.Put())) ||
                           !configurations);
  // The walk has to begin at the first entry, wherever filling the list left its position.
  configurations->Reset();
  ComPtr<CEnumServerObjectConfigurationInfo> infos;
  RETURN_IF_FAILED(MakeAtlObject(infos));
  for (;;) {
    ComPtr<IServerObjectConfiguration> configuration;
    const HRESULT next = configurations->Next(configuration.Put());
    RETURN_IF_FAILED(next);
    // The end is recognised by the null pointer, not by the HRESULT, since a success code alone
    // does not tell whether an entry was delivered.
    if (!configuration) break;
    ComPtr<ILHBServerObjectConfigurationInfo> entry;
    RETURN_HR_IF(E_FAIL,
                 FAILED(BqCreateInstance(CLSID_LHBServerObjectConfigurationInfo, entry.Put())));
    RETURN_IF_FAILED(entry->InitFromConfiguration(configuration.Get()));
    // The entry is initialised through its hosted interface, but the list takes the general one,
    // so that has to be queried before adding.
    ComPtr<IServerObjectConfigurationInfo> info = entry.TryAs<IServerObjectConfigurationInfo>();
    RETURN_HR_IF(E_NOINTERFACE, !info);
    RETURN_IF_FAILED(infos->Add(info.Get(), false));
  }
  return infos->QueryInterface(IidOf<IEnumServerObjectConfigurationInfo>(),
                               reinterpret_cast<void**>(outInfos));
} catch (...) {
  return HresultFromCaughtException();
}

// Needs no check of its own for name and type: a null type becomes an empty string, passes the
// conversion unchanged and is refused with E_FAIL by FindHostedServiceItem, as is a null or empty
// name.
HRESULT LHBServerObjectAdmin::GetConfiguration(BSTR name, BSTR type,
                                               IServerObjectConfiguration** outConfiguration) try {
  if (!outConfiguration) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outConfiguration = nullptr;
  ComPtr<IJsonObject> item;
  RETURN_IF_FAILED(
      FindHostedServiceItem(m_context, name, ToPortalServiceType(type ? type : u"").c_str(), item));
  // The lookup reports a missing service as success with no item; here that becomes E_FAIL.
  RETURN_HR_IF(E_FAIL, !item);
  ComPtr<IServerObjectConfiguration> configuration;
  RETURN_IF_FAILED(ConfigurationFromSearchResult(item.Get(), configuration));
  *outConfiguration = configuration.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Name and type are only required to be non-empty. They are not looked up, so S_OK from here does
// not prove that the service exists.
HRESULT LHBServerObjectAdmin::GetConfigurationStatus(
    BSTR name, BSTR type, IServerObjectConfigurationStatus** outStatus) try {
  if (!name || !*name || !type || !*type) return RefuseWith(E_FAIL, refusal_texts::kNameAndType);
  if (!outStatus) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outStatus = nullptr;
  ComPtr<IServerObjectConfigurationStatusImpl> status;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LHBServerObjectConfigurationStatus, status.Put()));
  // The portal reports no run state: every hosted service counts as started.
  RETURN_IF_FAILED(status->put_Status(0));
  // The status is written through the Impl interface and handed out through the plain one; both
  // belong to the same object.
  ComPtr<IServerObjectConfigurationStatus> result =
      status.TryAs<IServerObjectConfigurationStatus>();
  RETURN_HR_IF(E_NOINTERFACE, !result);
  *outStatus = result.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
