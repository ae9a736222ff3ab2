// AdminRequest: building, sending and reading one administration call.
#include "connection/AdminRequest.h"

#include <optional>

#include "LTVClient/ResultCodes.h"
#include "connection/AdminBinding.h"
#include "connection/ConnectionProperties.h"
#include "connection/ResponseJson.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/StringIds.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonReader.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/HttpResults.h"
#include "platform/http/IHttpRequesterOptions.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IJsonResponse.h"
#include "platform/http/IMessageChannel.h"
#include "platform/http/IRESTParameters.h"
#include "platform/http/IRestEventRequester.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

// Turns an AdminCall into one HTTP exchange, and its outcome into an HRESULT, an answer object or
// an error text. The URL is built first, so a path that cannot be sent is refused before anything
// goes out; the time-out is then held by a local object until the send is over. Ordinary answers
// come through the requester's own Send, while status checks and verdicts go out as prepared
// requests whose response is read here. SendPreparedAdminCall stands apart, as it creates its own
// channel instead of using the caller's requester. The senders shared with other files turn
// exceptions into HRESULTs.
HRESULT RefuseUnbound(HRESULT hr) { return RefuseWithString(hr, kStringAdminNotBound); }

// Joins base, segments, optional slash and query: "/admin" with the segments "services" and
// "Roads" and the query "x=1" gives "/admin/services/Roads?x=1". The query is appended as it
// stands, so the caller must have encoded it. The URL grows in a local and is moved out at the
// end, so on false outUrl is empty and never half built.
bool AdminCallUrl(const platform::String& baseUrl, const AdminCall& call,
                  platform::String& outUrl) {
  outUrl.clear();
  platform::String url = baseUrl;
  for (const AdminPathSegment& segment : call.path) {
    // Tested on the raw text, before encoding: a name such as "a/b" would otherwise address two
    // path levels instead of one. Only a segment marked mayHoldSlashes may span levels.
    if (!segment.mayHoldSlashes && segment.text.find(u'/') != platform::String::npos) {
      return false;
    }
    std::u16string encoded;
    if (!platform::ServiceUtilities::EncodePathSegments(segment.text, encoded)) return false;
    url += u'/';
    url += encoded;
  }
  if (call.trailingSlash) url += u'/';
  if (call.query && *call.query) {
    url += u'?';
    url += call.query;
  }
  outUrl = std::move(url);
  return true;
}

// A new parameter list holding `first` (when not NULL) and then `fields` in order.
static HRESULT FieldList(const AdminField* first, const std::vector<AdminField>& fields,
                         ComPtr<IRequestParameterList>& outParameters) {
  outParameters = nullptr;
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RequestParameterList, nullptr, kConnectionCreateContext,
                                    IidOf<IRequestParameterList>(), parameters.PutVoid()));
  RETURN_HR_IF(E_FAIL, !parameters);
  if (first) {
    RETURN_IF_FAILED(parameters->AddString(Bstr(first->name).Get(), Bstr(first->value).Get()));
  }
  // Fields are added in the given order and equal names are not merged, so a caller's own "f"
  // would be added after the "f" that JsonFieldList puts first.
  for (const AdminField& field : fields) {
    RETURN_IF_FAILED(parameters->AddString(Bstr(field.name).Get(), Bstr(field.value).Get()));
  }
  outParameters = std::move(parameters);
  return S_OK;
}

HRESULT JsonFieldList(const std::vector<AdminField>& fields,
                      ComPtr<IRequestParameterList>& outParameters) {
  const AdminField json{u"f", u"json"};
  return FieldList(&json, fields, outParameters);
}

// Adds no "f" of its own, so the caller decides whether and where the answer format is named.
HRESULT OrderedFieldList(const std::vector<AdminField>& fields,
                         ComPtr<IRequestParameterList>& outParameters) {
  return FieldList(nullptr, fields, outParameters);
}

// The URL of `call`, or E_INVALIDARG with the error text for a path that cannot be sent.
static HRESULT CallUrl(const platform::String& baseUrl, const AdminCall& call,
                       platform::String& outUrl) {
  // AdminCallUrl reports only false; the error text is attached here, so that the senders with a
  // call refuse a bad path in the same way.
  if (AdminCallUrl(baseUrl, call, outUrl)) return S_OK;
  InstallDescriptionOnly(
      u"The request names a path that cannot be sent (\".\", \"..\" or a "
      u"\"/\" inside a name).");
  return E_INVALIDARG;
}

// The prepared request of `call` to `url`: a bare request for `withoutFields`, otherwise a REST
// request with "f" = "json" and the call's fields.
static HRESULT PrepareRequest(const platform::String& url, const AdminCall& call,
                              bool withoutFields, ComPtr<IHttpRequest>& outRequest) {
  outRequest = nullptr;
  const Bstr target(url);
  // The enum's numeric value is handed on as the read flag, so the values of AdminAccess must stay
  // in step with what put_ReadRequest and Set take.
  const LONG flag = static_cast<LONG>(call.access);
  // This branch ignores call.fields altogether and does not name "f" either; only the URL, with
  // any query in it, and the read flag reach the request.
  if (withoutFields) {
    ComPtr<IHttpRequest> request;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequest, request.Put()));
    RETURN_HR_IF(E_FAIL, !request);
    RETURN_IF_FAILED(request->put_Url(target.Get()));
    RETURN_IF_FAILED(request->put_ReadRequest(flag));
    outRequest = std::move(request);
    return S_OK;
  }
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList(call.fields, parameters));
  ComPtr<IRESTParameters> request;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RestRequest, nullptr, kConnectionCreateContext,
                                    IID_IRESTParameters, request.PutVoid()));
  RETURN_HR_IF(E_FAIL, !request);
  RETURN_IF_FAILED(request->Set(target.Get(), flag, parameters.Get()));
  // Set belongs to IRESTParameters, but the sender takes an IHttpRequest, so the same object is
  // asked for its other interface once it is filled.
  outRequest = request.TryAs<IHttpRequest>();
  RETURN_HR_IF(E_FAIL, !outRequest);
  return S_OK;
}

HRESULT SendPreparedAdminCall(IPropertySet* properties, const platform::String& baseUrl,
                              const AdminCall& call, const PreparedCallOptions& options,
                              ComPtr<IHttpResponse>& outResponse, bool& outSent) try {
  outResponse = nullptr;
  // Stays false through all the preparation, so a caller that gets a failure with outSent false
  // knows that no request left this function.
  outSent = false;
  platform::String url;
  RETURN_IF_FAILED(CallUrl(baseUrl, call, url));
  ComPtr<IMessageChannel> channel;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_HttpRequester, nullptr, kConnectionCreateContext,
                                    IID_IMessageChannel, channel.PutVoid()));
  RETURN_HR_IF(E_FAIL, !channel);
  if (properties) RETURN_IF_FAILED(channel->put_Properties(properties));
  ComPtr<IHttpRequesterOptions> requesterOptions = channel.TryAs<IHttpRequesterOptions>();
  ComPtr<IHttpSender> sender = channel.TryAs<IHttpSender>();
  // The channel must offer both interfaces even when no option is set; checking here keeps the
  // later uses free of null tests.
  RETURN_HR_IF(E_FAIL, !requesterOptions || !sender);
  if (!options.followRedirects) RETURN_IF_FAILED(requesterOptions->put_FollowRedirects(0));
  if (!options.owningPortalUrl.empty()) {
    RETURN_IF_FAILED(requesterOptions->put_OwningPortalUrl(Bstr(options.owningPortalUrl).Get()));
  }
  ComPtr<IHttpRequest> request;
  RETURN_IF_FAILED(PrepareRequest(url, call, options.withoutFields, request));
  // Runs once the URL, flag and fields are in place, so the callback sees the request as it will
  // be sent. A failure from it ends the call with outSent still false.
  if (options.beforeSend) RETURN_IF_FAILED(options.beforeSend(request.Get()));
  // A time-out of 0 leaves the request object's own time-out in force.
  std::optional<ScopedRequestTimeout> timeout;
  if (call.timeoutSeconds > 0) timeout.emplace(channel.Get(), call.timeoutSeconds);
  // Set before the send and not after it: when Send fails, the server may still have received the
  // request, and the caller must be able to tell that from a failure in the preparation.
  outSent = true;
  return sender->Send(request.Get(), 0, outResponse.Put());
} catch (...) {
  return HresultFromCaughtException();
}

// The caller chooses the code for a response that offers no IJsonResponse; SendForVerdict, for
// one, passes E_NOINTERFACE. Failures in the JSON itself come from GetResponseJson unchanged.
HRESULT ReadPreparedJsonAnswer(IHttpResponse* response, HRESULT noJson,
                               ComPtr<IJsonObject>& outAnswer) {
  outAnswer = nullptr;
  ComPtr<IJsonResponse> json = TryAs<IJsonResponse>(response);
  RETURN_HR_IF(noJson, !json);
  return GetResponseJson(json.Get(), outAnswer.Put());
}

// The first steps of a send with the call's own fields: the URL (refused when unsafe), the
// requester checked, "f" = "json" and the fields, the call's time-out put on.
static HRESULT PrepareSend(IRestRequester* requester, const platform::String& baseUrl,
                           LONG timeoutSeconds, const AdminCall& call, platform::String& outUrl,
                           ComPtr<IRequestParameterList>& outParameters,
                           std::optional<ScopedRequestTimeout>& outTimeout) {
  // The URL is checked before the requester, so a bad path gives E_INVALIDARG even on an unbound
  // object.
  RETURN_IF_FAILED(CallUrl(baseUrl, call, outUrl));
  if (!requester) return RefuseUnbound();
  RETURN_IF_FAILED(JsonFieldList(call.fields, outParameters));
  // A time-out of 0 leaves the request object's own time-out in force.
  const LONG seconds = call.timeoutSeconds > 0 ? call.timeoutSeconds : timeoutSeconds;
  // The call's own time-out wins over the context's: 600 on the call and 60 on the context gives
  // 600, 0 and 60 gives 60, and 0 and 0 puts nothing on. It is built in the caller's optional
  // because a local one would end on return, before the caller sends.
  if (seconds > 0) outTimeout.emplace(requester, seconds);
  return S_OK;
}

// Sends `url` with `parameters` as a prepared request, past the request component's own reading
// of the answer; E_NOINTERFACE when the requester cannot send one, E_FAIL when no answer came.
static HRESULT SendPastAnswerReading(IRestRequester* requester, const platform::String& url,
                                     AdminAccess access, IRequestParameterList* parameters,
                                     ComPtr<IHttpResponse>& outResponse) {
  outResponse = nullptr;
  ComPtr<IRESTParameters> request;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RestRequest, request.Put()));
  RETURN_IF_FAILED(request->Set(Bstr(url).Get(), static_cast<LONG>(access), parameters));
  // The caller's own requester does the sending, through its IHttpSender interface; only the
  // request object is new.
  ComPtr<IHttpSender> sender = TryAs<IHttpSender>(requester);
  ComPtr<IHttpRequest> prepared = request.TryAs<IHttpRequest>();
  if (!sender || !prepared) {
    InstallDescriptionOnly(u"The request component cannot send a prepared request.");
    return E_NOINTERFACE;
  }
  RETURN_IF_FAILED(sender->Send(prepared.Get(), 0, outResponse.Put()));
  RETURN_HR_IF(E_FAIL, !outResponse);
  return S_OK;
}

// Whether the request component's refusal of a 2xx JSON answer is about the check itself. A
// refused token or a missing permission (or https) is about the request: no verdict was given.
static bool IsVerdictRefusal(HRESULT refusal) {
  // S_OK passes too, so an answer that the component did not refuse at all also counts as a
  // verdict.
  return refusal != platform::E_UNAUTHORIZED && refusal != platform::E_HTTP_ACCESS_DENIED &&
         refusal != platform::E_HTTP_HTTPS_REQUIRED;
}

// A check's answer (AdminAnswer::Verdict).
static HRESULT SendForVerdict(IRestRequester* requester, const platform::String& url,
                              AdminAccess access, IRequestParameterList* parameters,
                              ComPtr<IJsonObject>& outAnswer) {
  ComPtr<IHttpResponse> response;
  RETURN_IF_FAILED(SendPastAnswerReading(requester, url, access, parameters, response));
  LONG status = 0;
  RETURN_IF_FAILED(response->get_StatusCode(&status));
  ComPtr<IJsonResponse> json = TryAs<IJsonResponse>(response.Get());
  // Only 200 to 299 can carry a verdict. A JSON body under status 500, say, skips this block and
  // is read in the ordinary way below.
  if (json && status >= 200 && status < 300) {
    ComPtr<IJsonObject> answer;
    if (SUCCEEDED(json->get_Json(answer.Put())) && answer) {
      ComPtr<IErrorInfo> error;
      HRESULT refusal = S_OK;
      // refusal starts as S_OK, so the answer is turned away only if GetError writes one of the
      // three codes tested by IsVerdictRefusal.
      json->GetError(error.Put(), &refusal);
      if (IsVerdictRefusal(refusal)) {
        // S_OK is returned even when the component refused the answer: here it means that a
        // verdict arrived, and the caller has to read from the object whether it is a good one.
        outAnswer = std::move(answer);
        return S_OK;
      }
    }
  }
  // What gave no verdict ends here: no JSON interface, another status, no object, or a refusal
  // about the request. The ordinary reading then decides the result.
  return ReadPreparedJsonAnswer(response.Get(), E_NOINTERFACE, outAnswer);
}

HRESULT SendAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                      LONG timeoutSeconds, const AdminCall& call,
                      ComPtr<IJsonObject>& outAnswer) try {
  outAnswer = nullptr;
  platform::String url;
  ComPtr<IRequestParameterList> parameters;
  std::optional<ScopedRequestTimeout> timeout;
  RETURN_IF_FAILED(PrepareSend(requester, baseUrl, timeoutSeconds, call, url, parameters, timeout));
  // The outcome is the HRESULT alone; outAnswer stays null even on success.
  if (call.answer == AdminAnswer::CheckedStatus) {
    return SendStatusCheckedRequest(requester, url, call.access, parameters.Get());
  }
  if (call.answer == AdminAnswer::Verdict) {
    return SendForVerdict(requester, url, call.access, parameters.Get(), outAnswer);
  }
  const Bstr target(url);
  const LONG flag = static_cast<LONG>(call.access);
  // Passes a null answer place to Send, since the caller wants only the HRESULT; outAnswer stays
  // null.
  if (call.answer == AdminAnswer::None) {
    return requester->Send(target.Get(), flag, parameters.Get(), nullptr);
  }
  RETURN_IF_FAILED(requester->Send(target.Get(), flag, parameters.Get(), outAnswer.Put()));
  // Only AdminAnswer::Json insists on an object. For another kind that gets this far, S_OK may
  // come with a null outAnswer, which the caller must test.
  RETURN_HR_IF(E_FAIL, !outAnswer && call.answer == AdminAnswer::Json);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SendAdminCallToEvents(IRestRequester* requester, const platform::String& baseUrl,
                              LONG timeoutSeconds, const AdminCall& call,
                              platform::json::JsonEvents& events) try {
  platform::String url;
  ComPtr<IRequestParameterList> parameters;
  std::optional<ScopedRequestTimeout> timeout;
  RETURN_IF_FAILED(PrepareSend(requester, baseUrl, timeoutSeconds, call, url, parameters, timeout));
  // Looked up before the send, so a requester without this interface is reported without sending
  // the request.
  const ComPtr<IRestEventRequester> sender = TryAs<IRestEventRequester>(requester);
  if (!sender) {
    InstallDescriptionOnly(u"The request component cannot read an answer as it arrives.");
    return E_NOINTERFACE;
  }
  const HRESULT sent = sender->SendToEvents(Bstr(url).Get(), static_cast<LONG>(call.access),
                                            parameters.Get(), &events);
  RETURN_IF_FAILED(sent);
  // RETURN_IF_FAILED lets success codes such as S_FALSE through. Here a success code other than
  // S_OK means that no JSON object was found, so it is turned into a failure that the caller
  // cannot overlook.
  if (sent != S_OK) {
    InstallDescriptionOnly(u"The server's answer holds no JSON object.");
    return E_FAIL;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The string member `name` of `object` as text; false when it is absent or no string.
static bool ReadText(IJsonObject* object, const char16_t* name, platform::String& outText) {
  outText.clear();
  Bstr text;
  if (!detail::FindString(object, name, text)) return false;
  outText = text.ToString();
  return true;
}

// The sends that take a caller-built parameter list: the URL (refused when unsafe), the
// requester and the list checked, the call's time-out put on (0 leaves the request object's own);
// a checked status and no answer are sent here, a JSON answer by `sendJson(target, flag)` under
// the same time-out.
template <class SendJson>
static HRESULT SendWithParameters(IRestRequester* requester, const platform::String& baseUrl,
                                  LONG timeoutSeconds, const AdminCall& call,
                                  IRequestParameterList* parameters, SendJson&& sendJson) {
  platform::String url;
  RETURN_IF_FAILED(CallUrl(baseUrl, call, url));
  if (!requester) return RefuseUnbound();
  // Checked after the URL and the requester, so with several things wrong the path is reported
  // first, then the missing requester, then the missing list.
  RETURN_IF_NULL_ARG(parameters);
  std::optional<ScopedRequestTimeout> timeout;
  const LONG seconds = call.timeoutSeconds > 0 ? call.timeoutSeconds : timeoutSeconds;
  if (seconds > 0) timeout.emplace(requester, seconds);
  if (call.answer == AdminAnswer::CheckedStatus) {
    return SendStatusCheckedRequest(requester, url, call.access, parameters);
  }
  const Bstr target(url);
  const LONG flag = static_cast<LONG>(call.access);
  if (call.answer == AdminAnswer::None) {
    return requester->Send(target.Get(), flag, parameters, nullptr);
  }
  // Takes the remaining answer kinds, Verdict included. The callable runs before this function
  // returns, which keeps the time-out object alive during its send.
  return sendJson(target.Get(), flag);
}

HRESULT SendAdminCallWithParameters(IRestRequester* requester, const platform::String& baseUrl,
                                    LONG timeoutSeconds, const AdminCall& call,
                                    IRequestParameterList* parameters,
                                    ComPtr<IJsonObject>& outAnswer) try {
  outAnswer = nullptr;
  return SendWithParameters(
      requester, baseUrl, timeoutSeconds, call, parameters, [&](BSTR target, LONG flag) -> HRESULT {
        const HRESULT sent = requester->Send(target, flag, parameters, outAnswer.Put());
        RETURN_IF_FAILED(sent);
        RETURN_HR_IF(E_FAIL, !outAnswer);
        // Hands back the requester's own success code, so a value such as S_FALSE reaches the
        // caller; SendAdminCall returns S_OK at this point instead.
        return sent;
      });
} catch (...) {
  return HresultFromCaughtException();
}

// The non-empty strings of the array `name`; false when the answer has no such array.
static bool ReadStringLines(IJsonObject* object, const char16_t* name,
                            std::vector<platform::String>& lines) {
  ComPtr<IJsonArray> array = detail::FindArray(object, name);
  // False means only that the array is absent. An empty array gives true and no lines, a
  // difference that FailureLines relies on.
  if (!array) return false;
  const LONG count = detail::ElementCount(array.Get());
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    VARIANT_BOOL isText = VARIANT_FALSE;
    // Elements that cannot be read, are no string or are empty are passed over without ending the
    // loop: ["a", 5, ""] adds just "a".
    if (SUCCEEDED(array->GetString(i, text.Put(), &isText)) && isText == VARIANT_TRUE &&
        !text.Empty()) {
      lines.push_back(text.ToString());
    }
  }
  return true;
}

// False has two meanings, which outHasState separates: a state other than "STARTED", or no state
// text at all. Case does not matter, so "Started" counts as started.
static bool IsStarted(IJsonObject* object, bool& outHasState) {
  platform::String state;
  outHasState = ReadText(object, u"state", state);
  return outHasState && EqualNoCase(state, u"STARTED");
}

// "Machine: <name> [<messages>]" for a machine that did not start and reported why.
static void AddMachineLine(IJsonObject* machine, std::vector<platform::String>& lines) {
  bool hasState = false;
  // A machine without a state is skipped like a started one, since nothing says that it failed.
  if (IsStarted(machine, hasState) || !hasState) return;
  ComPtr<IJsonArray> reports = detail::FindArray(machine, u"reports");
  if (!reports) return;
  const LONG count = detail::ElementCount(reports.Get());
  platform::String messages;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> report = detail::ElementObject(reports.Get(), i);
    if (!report) continue;
    bool reportHasState = false;
    platform::String message;
    // The order of the tests matters: IsStarted fills reportHasState, which is read next, and the
    // message is looked up only for a report that has a state and did not start.
    if (IsStarted(report.Get(), reportHasState) || !reportHasState ||
        !ReadText(report.Get(), u"message", message) || message.empty()) {
      continue;
    }
    if (!messages.empty()) messages += u", ";
    messages += message;
  }
  // A stopped machine whose reports give no usable message gets no line, rather than one with
  // empty brackets.
  if (messages.empty()) return;
  platform::String name;
  if (!ReadText(machine, u"machine", name) || name.empty()) name = u"no machine name";
  // The machine "M1" in state "STOPPED" with the failed reports "a" and "b" gives "Machine: M1 [a,
  // b]". The messages are appended outside Format, so a "%" in the server's text is not taken for
  // a placeholder.
  lines.push_back(platform::String::Format(u"Machine: %s [", name) + messages + u"]");
}

// The lines of a failure report: the messages, the detail's message, the machines' reports.
static std::vector<platform::String> FailureLines(IJsonObject* answer) {
  std::vector<platform::String> lines;
  // The generic line stands in only for a missing "messages" array; an empty array adds nothing.
  if (!ReadStringLines(answer, u"messages", lines)) lines.push_back(u"Generic Server Error.");
  ComPtr<IJsonObject> details = detail::FindObject(answer, u"detail");
  // The detail and its machines are optional, so an answer without them still yields the lines
  // gathered so far.
  if (!details) return lines;
  platform::String message;
  if (ReadText(details.Get(), u"message", message) && !message.empty()) lines.push_back(message);
  ComPtr<IJsonArray> machines = detail::FindArray(details.Get(), u"machines");
  if (!machines) return lines;
  const LONG count = detail::ElementCount(machines.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> machine = detail::ElementObject(machines.Get(), i);
    if (machine) AddMachineLine(machine.Get(), lines);
  }
  return lines;
}

// Success needs more than a delivered response: the body must load as a JSON object whose "status"
// is the text "success" in any case. Failures to send, read or parse return their own codes, while
// another status becomes E_LTV_SERVER_REQUEST_FAILED with the server's messages as error text.
HRESULT SendStatusCheckedRequest(IRestRequester* requester, const platform::String& url,
                                 AdminAccess access, IRequestParameterList* parameters) try {
  ComPtr<IHttpResponse> response;
  RETURN_IF_FAILED(SendPastAnswerReading(requester, url, access, parameters, response));
  Bstr body;
  RETURN_IF_FAILED(response->get_Text(body.Put()));
  ComPtr<IJsonReader> reader;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonReader, reader.Put()));
  // An absent body is passed as empty text, so that the reader is never given a null string.
  RETURN_IF_FAILED(reader->SetInput(Variant::FromString(body.Get() ? body.Get() : u"")));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, answer.Put()));
  RETURN_IF_FAILED(answer->Load(reader.Get()));
  platform::String status;
  // An object without a "status" text gives a bare E_FAIL, before any failure lines are gathered.
  RETURN_HR_IF(E_FAIL, !ReadText(answer.Get(), u"status", status));
  if (EqualNoCase(status, u"success")) return S_OK;
  platform::String description(u"ERROR: ");
  const std::vector<platform::String> lines = FailureLines(answer.Get());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes before every line but the first: "a" and "b" give "ERROR: a,", a line
    // break and " b". With no lines, the text is just "ERROR: ".
    if (i) description += u",\n ";
    description += lines[i];
  }
  InstallDescriptionOnly(description);
  return E_LTV_SERVER_REQUEST_FAILED;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SendAdminCallWithRawAnswer(IRestRequester* requester, const platform::String& baseUrl,
                                   LONG timeoutSeconds, const AdminCall& call,
                                   IRequestParameterList* parameters,
                                   ComPtr<IUnknown>& outAnswer) try {
  outAnswer = nullptr;
  return SendWithParameters(
      requester, baseUrl, timeoutSeconds, call, parameters, [&](BSTR target, LONG flag) -> HRESULT {
        // Reached for neither a checked status nor AdminAnswer::None, so for those two S_OK comes
        // with a null outAnswer; otherwise success guarantees an object. Unlike the JSON variant,
        // it is handed out as a plain IUnknown, and the caller asks it for the interface it needs.
        RETURN_IF_FAILED(requester->SendRaw(target, flag, parameters, outAnswer.Put()));
        RETURN_HR_IF(E_FAIL, !outAnswer);
        return S_OK;
      });
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
