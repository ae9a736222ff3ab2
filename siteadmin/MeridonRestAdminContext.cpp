// MeridonRestAdminContext: binding, the server check, the checked request, the send paths with
// the answer cache, the shared JSON readers and the warning after a server message.
#include "siteadmin/MeridonRestAdminContext.h"

#include <utility>

#include "connection/LTVServerConnection.h"
#include "frame/ComponentModule.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/http/HttpComponents.h"
#include "platform/ui/Dialogs.h"
#include "servicedef/AdminServiceJson.h"

namespace ltv {

// Keeps what the request object reported and says in plain words that the site did not answer.
static void DescribeUnreachableServer() {
  ComPtr<IErrorInfo> current;
  if (GetErrorInfo(0, current.Put()) != S_OK || !current) return;
  ComPtr<ICreateErrorInfo> editable = current.TryAs<ICreateErrorInfo>();
  if (!editable) return;
  editable->SetDescription(const_cast<LPOLESTR>(u"Cannot connect to this server."));
  // GetErrorInfo took the object off the thread, so it has to be set again or the caller would
  // find no error at all. Only the description changed; the source and help fields stay as
  // reported.
  SetErrorInfo(0, current.Get());
}

HRESULT MeridonRestAdminContext::GetServerVersion(double* outVersion) try {
  bool known = false;
  ComPtr<IJsonObject> answer;
  // The path is empty and trailingSlash is set, so the admin root itself is asked. When known
  // comes back true, the answer is not looked at and the steps below are skipped.
  const HRESULT asked = AskServer(outVersion, AdminCall{.trailingSlash = true}, known, answer);
  // Has to come before the return on failure. Failures other than E_UNEXPECTED keep their own
  // description.
  if (asked == E_UNEXPECTED) DescribeUnreachableServer();
  RETURN_IF_FAILED(asked);
  if (known) return S_OK;
  platform::String serverType;
  // Tested before the version is taken, so another kind of server is turned down even if its reply
  // carries a version. An empty serverType counts as none.
  if (ReadJsonString(answer.Get(), u"serverType", serverType) && !serverType.empty()) {
    InstallDescriptionOnly(u"Wrong connection type.");
    return E_FAIL;
  }
  return TakeVersion(answer.Get(), outVersion);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonRestAdminContext::SendCheckedRequest(const platform::String& url, LONG flag,
                                                    IRequestParameterList* parameters) {
  return SendStatusCheckedRequest(Requester(), url, flag ? AdminAccess::Read : AdminAccess::Change,
                                  parameters);
}

HRESULT MeridonRestAdminContext::SendPlain(AdminCall call,
                                           IRequestParameterList* parameters) const {
  call.answer = AdminAnswer::None;
  ComPtr<IJsonObject> none;
  if (!parameters) return Send(call, none);
  return SendAdminCallWithParameters(Requester(), AdminUrl(), Timeout(), call, parameters, none);
}

HRESULT MeridonRestAdminContext::SendForAnswer(const AdminCall& call, const AnswerCacheKey* key,
                                               ComPtr<IJsonObject>& outAnswer, bool lookUp,
                                               IRequestParameterList* parameters) try {
  outAnswer = nullptr;
  if (key && lookUp) {
    ComPtr<IUnknown> kept;
    if (GetCachedResponse(m_answers, key->category, key->part1, key->part2, nullptr, kept.Put(),
                          key->maxAgeSeconds)) {
      // A kept value that is no JSON object counts as a miss, and the request is made after all.
      outAnswer = kept.TryAs<IJsonObject>();
      if (outAnswer) return S_OK;
    }
  }
  ComPtr<IRequestParameterList> list(parameters);
  if (!list) RETURN_IF_FAILED(JsonFieldList(call.fields, list));
  AdminCall reading = call;
  reading.answer = AdminAnswer::Json;
  const HRESULT sent = SendAdminCallWithParameters(Requester(), AdminUrl(), Timeout(), reading,
                                                   list.Get(), outAnswer);
  RETURN_IF_FAILED(sent);
  // A success code other than S_OK, such as S_FALSE, is handed on as S_OK but its answer is not
  // kept. With lookUp false the answer is still stored here, so such a read can supply later ones.
  if (key && sent == S_OK) {
    CacheResponse(m_answers, Variant::FromUnknown(outAnswer.Get()), key->category, key->part1,
                  key->part2, nullptr);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// "Roads/City/Main" with "MapServer" gives services, Roads, City/Main.MapServer and then the tail.
// A null type counts as empty text, so the last part would be "City/Main.".
std::vector<AdminPathSegment> ServicePath(const OLECHAR* fullName, const OLECHAR* type,
                                          std::initializer_list<AdminPathSegment> tail) {
  platform::String folder, name;
  SplitFolderAndName(fullName, folder, name);
  const platform::String typeText(type ? type : u"");
  std::vector<AdminPathSegment> path{u"services"};
  if (!folder.empty()) path.emplace_back(std::move(folder), true);
  // The name may hold "/" (only the first one splits off the folder); the type may not, so a
  // type with "/" leaves a single value that the request path refuses.
  const bool typeIsOneSegment = typeText.find(u'/') == platform::String::npos;
  // The second argument says whether the segment may hold "/". With the type "A/B" it is false, so
  // "Main.A/B" is refused when the URL is built, instead of spreading over two segments.
  path.emplace_back(name + u"." + typeText, typeIsOneSegment);
  path.insert(path.end(), tail.begin(), tail.end());
  return path;
}

// Builds a URL with the name as its sole segment on an empty base and throws the URL away; using
// AdminCallUrl itself keeps this test in step with the rule that real requests meet.
bool IsPathSafeName(const platform::String& text, bool mayHoldSlashes) {
  platform::String url;
  return AdminCallUrl(platform::String(), AdminCall{.path = {AdminPathSegment(text, mayHoldSlashes)}},
                      url);
}

HRESULT JsonStringArrayToEnum(IJsonObject* answer, const char16_t* member, const char16_t* skip,
                              IEnumBSTR** outEnum, ReturnedNames names) try {
  RETURN_IF_NULL_ARG(outEnum);
  *outEnum = nullptr;
  ComPtr<IJsonArray> array = answer ? detail::FindArray(answer, member) : nullptr;
  if (!array) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  std::vector<Bstr> texts;
  const LONG count = detail::ElementCount(array.Get());
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    // An element that cannot be read as text is passed over without failing the whole list. For
    // example, ["Roads", "", "SYSTEM"] with the skip text "System" leaves "Roads".
    if (!detail::ElementString(array.Get(), i, text) || text.Empty() ||
        detail::EqualsNoCase(text.Get(), skip)) {
      continue;
    }
    // A folder name the site sends goes into later paths; one that cannot is left out.
    if (names == ReturnedNames::PathSafeFolders && !IsPathSafeName(text.ToString(), true)) {
      continue;
    }
    texts.push_back(std::move(text));
  }
  return detail::MakeTextEnumerator(texts, outEnum);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT JsonToPropertySet(IJsonObject* json, IPropertySet* target) {
  RETURN_HR_IF(E_FAIL, !json || !target);
  return JsonObjectToPropertySet(json, target);
}

HRESULT GetStringProperty(IPropertySet* set, const char16_t* name, BSTR* outText) {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  if (!set) return S_OK;
  Variant value;
  RETURN_IF_FAILED(set->GetProperty(Bstr(name).Get(), value.Put()));
  // Nothing is converted: a property holding the number 5 fails here instead of giving "5".
  RETURN_HR_IF(E_FAIL, value.vt != VT_BSTR);
  *outText = SysAllocString(value.bstrVal ? value.bstrVal : u"");
  return *outText ? S_OK : E_OUTOFMEMORY;
}

// Nothing reaches the caller from here, not even an exception, so a warning that cannot be shown
// does not turn a successful operation into a failed one.
void ShowServerMessageWarning(IJsonObject* answer) try {
  if (!answer) return;
  Bstr status;
  if (!detail::FindString(answer, u"status", status) ||
      !detail::EqualsNoCase(status.Get(), u"success")) {
    return;
  }
  ComPtr<IJsonArray> messages = detail::FindArray(answer, u"messages");
  Bstr first;
  // Only element 0 is looked at: for ["", "Disk is low"] no box appears.
  if (!messages || detail::ElementCount(messages.Get()) == 0 ||
      !detail::ElementString(messages.Get(), 0, first) || first.Empty()) {
    return;
  }
  platform::String caption;
  caption.LoadStringW(ComponentModule::ResourceModule(), kStringWarningCaption);
  // MB_ICONEXCLAMATION is the warning icon (0x30).
  BqMessageBox(GetActiveWindow(), first.Get(), caption.c_str(), MB_ICONEXCLAMATION | MB_OK);
} catch (...) {
}

}  // namespace ltv
