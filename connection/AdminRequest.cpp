// AdminRequest: building, sending and reading one administration call.
#include "connection/AdminRequest.h"

#include <optional>

#include "LTVClient/ResultCodes.h"
#include "connection/AdminBinding.h"
#include "connection/ConnectionProperties.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/ScopedRequestTimeout.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonReader.h"
#include "platform/http/HttpComponents.h"
#include "platform/http/IHttpSender.h"
#include "platform/http/IRESTParameters.h"
#include "platform/http/ServiceUtilities.h"

namespace ltv {

void InstallDescriptionOnly(const platform::String& description) {
  ComPtr<ICreateErrorInfo> creator;
  if (FAILED(CreateErrorInfo(creator.Put())) || !creator) return;
  creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(creator.As(info.Put()))) SetErrorInfo(0, info.Get());
}

bool AdminCallUrl(const platform::String& baseUrl, const AdminCall& call,
                  platform::String& outUrl) {
  outUrl.clear();
  platform::String url = baseUrl;
  for (const AdminPathSegment& segment : call.path) {
    if (!segment.mayHoldSlashes && segment.text.find(u'/') != platform::String::npos) {
      return false;
    }
    std::u16string encoded;
    if (!platform::ServiceUtilities::EncodePathSegments(segment.text, encoded)) return false;
    url += u'/';
    url += encoded;
  }
  if (call.trailingSlash) url += u'/';
  outUrl = std::move(url);
  return true;
}

HRESULT JsonFieldList(const std::vector<AdminField>& fields,
                      ComPtr<IRequestParameterList>& outParameters) {
  outParameters = nullptr;
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RequestParameterList, nullptr, kConnectionCreateContext,
                                    IidOf<IRequestParameterList>(), parameters.PutVoid()));
  RETURN_IF_FAILED(parameters->AddString(InlineBstr(u"f").Get(), InlineBstr(u"json").Get()));
  for (const AdminField& field : fields) {
    RETURN_IF_FAILED(parameters->AddString(Bstr(field.name).Get(), Bstr(field.value).Get()));
  }
  outParameters = std::move(parameters);
  return S_OK;
}

// The call's URL, refused with E_INVALIDARG and a text for an unsafe segment; E_FAIL without a
// requester.
static HRESULT PrepareAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                                const AdminCall& call, platform::String& outUrl) {
  if (!AdminCallUrl(baseUrl, call, outUrl)) {
    InstallDescriptionOnly(
        u"The request names a path that cannot be sent (\".\", \"..\" or a "
        u"\"/\" inside a name).");
    return E_INVALIDARG;
  }
  RETURN_HR_IF(E_FAIL, !requester);
  return S_OK;
}

// Puts the call's (or else the context's) time-out on the request object; a time-out of 0 leaves
// the request object's own time-out in force.
static void ApplyTimeout(IRestRequester* requester, LONG timeoutSeconds, const AdminCall& call,
                         std::optional<ScopedRequestTimeout>& timeout) {
  const LONG seconds = call.timeoutSeconds > 0 ? call.timeoutSeconds : timeoutSeconds;
  if (seconds > 0) timeout.emplace(requester, seconds);
}

HRESULT SendPreparedAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                              LONG timeoutSeconds, const AdminCall& call,
                              IRequestParameterList* parameters,
                              ComPtr<IUnknown>& outAnswer) try {
  outAnswer = nullptr;
  platform::String url;
  RETURN_IF_FAILED(PrepareAdminCall(requester, baseUrl, call, url));
  RETURN_IF_NULL_ARG(parameters);
  std::optional<ScopedRequestTimeout> timeout;
  ApplyTimeout(requester, timeoutSeconds, call, timeout);
  if (call.answer == AdminAnswer::CheckedStatus) {
    return SendStatusCheckedRequest(requester, url, call.access, parameters);
  }
  const Bstr target(url);
  const LONG flag = static_cast<LONG>(call.access);
  if (call.answer == AdminAnswer::None) {
    return requester->Send(target.Get(), flag, parameters, nullptr);
  }
  RETURN_IF_FAILED(requester->SendRaw(target.Get(), flag, parameters, outAnswer.Put()));
  RETURN_HR_IF(E_FAIL, !outAnswer);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SendAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                      LONG timeoutSeconds, const AdminCall& call,
                      ComPtr<IJsonObject>& outAnswer) try {
  outAnswer = nullptr;
  platform::String url;
  RETURN_IF_FAILED(PrepareAdminCall(requester, baseUrl, call, url));
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(JsonFieldList(call.fields, parameters));
  std::optional<ScopedRequestTimeout> timeout;
  ApplyTimeout(requester, timeoutSeconds, call, timeout);
  if (call.answer == AdminAnswer::CheckedStatus) {
    return SendStatusCheckedRequest(requester, url, call.access, parameters.Get());
  }
  const Bstr target(url);
  const LONG flag = static_cast<LONG>(call.access);
  if (call.answer == AdminAnswer::None) {
    return requester->Send(target.Get(), flag, parameters.Get(), nullptr);
  }
  RETURN_IF_FAILED(requester->Send(target.Get(), flag, parameters.Get(), outAnswer.Put()));
  RETURN_HR_IF(E_FAIL, !outAnswer);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The non-empty strings of the array `name`; false when the answer has no such array.
static bool ReadStringLines(IJsonObject* object, const char16_t* name,
                            std::vector<platform::String>& lines) {
  ComPtr<IJsonArray> array;
  VARIANT_BOOL found = VARIANT_FALSE;
  if (FAILED(object->GetArray(Bstr(name).Get(), array.Put(), &found)) || found != VARIANT_TRUE ||
      !array) {
    return false;
  }
  LONG count = 0;
  array->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    VARIANT_BOOL isText = VARIANT_FALSE;
    if (SUCCEEDED(array->GetString(i, text.Put(), &isText)) && isText == VARIANT_TRUE &&
        !text.Empty()) {
      lines.push_back(text.ToString());
    }
  }
  return true;
}

static bool IsStarted(IJsonObject* object, bool& outHasState) {
  platform::String state;
  outHasState = ReadJsonString(object, u"state", state);
  return outHasState && EqualNoCase(state, u"STARTED");
}

// "Machine: <name> [<messages>]" for a machine that did not start and reported why.
static void AddMachineLine(IJsonObject* machine, std::vector<platform::String>& lines) {
  bool hasState = false;
  if (IsStarted(machine, hasState) || !hasState) return;
  ComPtr<IJsonArray> reports;
  VARIANT_BOOL found = VARIANT_FALSE;
  if (FAILED(machine->GetArray(Bstr(u"reports").Get(), reports.Put(), &found)) ||
      found != VARIANT_TRUE || !reports) {
    return;
  }
  LONG count = 0;
  reports->get_Count(&count);
  platform::String messages;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> report;
    VARIANT_BOOL isObject = VARIANT_FALSE;
    if (FAILED(reports->GetObject(i, report.Put(), &isObject)) || isObject != VARIANT_TRUE ||
        !report) {
      continue;
    }
    bool reportHasState = false;
    platform::String message;
    if (IsStarted(report.Get(), reportHasState) || !reportHasState ||
        !ReadJsonString(report.Get(), u"message", message) || message.empty()) {
      continue;
    }
    if (!messages.empty()) messages += u", ";
    messages += message;
  }
  if (messages.empty()) return;
  platform::String name;
  if (!ReadJsonString(machine, u"machine", name) || name.empty()) name = u"no machine name";
  lines.push_back(platform::String::Format(u"Machine: %s [", name) + messages + u"]");
}

// The lines of a failure report: the messages, the detail's message, the machines' reports.
static std::vector<platform::String> FailureLines(IJsonObject* answer) {
  std::vector<platform::String> lines;
  if (!ReadStringLines(answer, u"messages", lines)) lines.push_back(u"Generic Server Error.");
  ComPtr<IJsonObject> detail;
  VARIANT_BOOL found = VARIANT_FALSE;
  if (FAILED(answer->GetObject(Bstr(u"detail").Get(), detail.Put(), &found)) ||
      found != VARIANT_TRUE || !detail) {
    return lines;
  }
  platform::String message;
  if (ReadJsonString(detail.Get(), u"message", message) && !message.empty()) {
    lines.push_back(message);
  }
  ComPtr<IJsonArray> machines;
  found = VARIANT_FALSE;
  if (FAILED(detail->GetArray(Bstr(u"machines").Get(), machines.Put(), &found)) ||
      found != VARIANT_TRUE || !machines) {
    return lines;
  }
  LONG count = 0;
  machines->get_Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> machine;
    VARIANT_BOOL isObject = VARIANT_FALSE;
    if (SUCCEEDED(machines->GetObject(i, machine.Put(), &isObject)) && isObject == VARIANT_TRUE &&
        machine) {
      AddMachineLine(machine.Get(), lines);
    }
  }
  return lines;
}

HRESULT SendStatusCheckedRequest(IRestRequester* requester, const platform::String& url,
                                 AdminAccess access, IRequestParameterList* parameters) try {
  ComPtr<IRESTParameters> request;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_RestRequest, request.Put()));
  RETURN_IF_FAILED(request->Set(Bstr(url).Get(), static_cast<LONG>(access), parameters));
  ComPtr<IHttpSender> sender = TryAs<IHttpSender>(requester);
  ComPtr<IHttpRequest> prepared = request.TryAs<IHttpRequest>();
  RETURN_HR_IF(E_NOINTERFACE, !sender || !prepared);
  ComPtr<IHttpResponse> response;
  RETURN_IF_FAILED(sender->Send(prepared.Get(), 0, response.Put()));
  RETURN_HR_IF(E_FAIL, !response);
  Bstr body;
  RETURN_IF_FAILED(response->get_Text(body.Put()));
  ComPtr<IJsonReader> reader;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonReader, reader.Put()));
  RETURN_IF_FAILED(reader->SetInput(Variant::FromString(body.Get() ? body.Get() : u"")));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, answer.Put()));
  RETURN_IF_FAILED(answer->Load(reader.Get()));
  platform::String status;
  RETURN_HR_IF(E_FAIL, !ReadJsonString(answer.Get(), u"status", status));
  if (EqualNoCase(status, u"success")) return S_OK;
  platform::String description(u"ERROR: ");
  const std::vector<platform::String> lines = FailureLines(answer.Get());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i) description += u",\n ";
    description += lines[i];
  }
  InstallDescriptionOnly(description);
  return E_LTV_SERVER_REQUEST_FAILED;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
