// AdminRequest: the description of one administration call and the one path that sends it.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "frame/AdminRefusals.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/JsonEvents.h"
#include "platform/http/IHttpRequest.h"
#include "platform/http/IHttpResponse.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// Whether a call only reads the server (a GET with the fields in the query) or changes it (a
// form POST); the values are the request component's flag.
enum class AdminAccess : LONG { Change = 0, Read = 1 };

// What the caller reads of the answer: the JSON object (E_FAIL when none came), the JSON object
// when one came (SendAdminCall only: a success without one is still a success, the answer
// NULL), the answer's "status" checked by the site's rule (sent past the request component's own
// reading of the answer, so the server's failure report becomes one description), nothing, or a
// check's verdict: the JSON object of a 2xx answer even when its "error" member makes the
// request component judge it a refusal (a failed check is an answer, not a failure). A token or
// permission refusal in such an answer, and every other failure, come back as the request
// component's, with its error object.
enum class AdminAnswer { Json, JsonIfAny, CheckedStatus, None, Verdict };

// One segment of a call's path. Fixed segments and single values (a service name, a machine)
// may hold no "/"; a value marked `mayHoldSlashes` (a folder path, a data item path) is split
// at "/" and each part encoded. "." and ".." are refused in either.
struct AdminPathSegment {
  // Implicit, so that a path reads as a list of literals: {u"services", name, u"start"}.
  AdminPathSegment(const char16_t* fixed) : text(fixed) {}
  AdminPathSegment(platform::String value, bool slashes = false)
      : text(std::move(value)), mayHoldSlashes(slashes) {}

  platform::String text;
  bool mayHoldSlashes = false;
};

// One request field, sent after "f" = "json" in the order of the call.
struct AdminField {
  platform::String name;
  platform::String value;
};

// An administration call: the path below the context's base URL, read or change, the fields
// and the answer kind. `trailingSlash` ends the URL in "/" (the admin root is "<base>/").
// `timeoutSeconds` above 0 replaces the context's time-out for this call. `query`, when not
// empty, is a fixed query the URL itself carries ("?" and the text, as it is), for the few
// requests whose URL names a field that also travels among the fields.
struct AdminCall {
  std::vector<AdminPathSegment> path{};
  AdminAccess access = AdminAccess::Read;
  std::vector<AdminField> fields{};
  AdminAnswer answer = AdminAnswer::Json;
  bool trailingSlash = false;
  LONG timeoutSeconds = 0;
  const char16_t* query = nullptr;
};

// The one request path of the administrations. Builds "<baseUrl>/<encoded segments>", refusing
// an unsafe segment with E_INVALIDARG and an error text before any request; puts "f" = "json"
// first and the call's fields after it; E_FAIL without a requester. Under a ScopedRequestTimeout
// of the call's (or else `timeoutSeconds`; 0 keeps the request object's own) time-out it sends once
// and reads the answer as the call says: the send's failure comes back unchanged with the request
// component's error object. `outAnswer` is the JSON answer for AdminAnswer::Json and JsonIfAny
// and NULL otherwise.
HRESULT SendAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                      LONG timeoutSeconds, const AdminCall& call, ComPtr<IJsonObject>& outAnswer);

// SendAdminCall for a JSON answer read by `events` as it is parsed, without a tree of it (for
// answers that may be large): the same refusals, fields and time-out; E_FAIL when the answer is
// no JSON object; E_NOINTERFACE when the requester cannot hand out parse events. `call.answer`
// is not read.
HRESULT SendAdminCallToEvents(IRestRequester* requester, const platform::String& baseUrl,
                              LONG timeoutSeconds, const AdminCall& call,
                              platform::json::JsonEvents& events);
// SendAdminCall with a parameter list the caller built, sent as it is (for the few calls whose
// fields do not begin with "f" = "json"; `call.fields` is not read), and the request
// component's own success code returned unchanged, so that a caller can tell an exact S_OK.
HRESULT SendAdminCallWithParameters(IRestRequester* requester, const platform::String& baseUrl,
                                    LONG timeoutSeconds, const AdminCall& call,
                                    IRequestParameterList* parameters,
                                    ComPtr<IJsonObject>& outAnswer);

// SendAdminCall for what text fields cannot carry: `parameters` (begun by JsonFieldList, then a
// boolean, a JSON object or a secret) is sent in place of the call's fields, and for
// AdminAnswer::Json the answer is taken whole with the request component's SendRaw, a JSON object
// or array (E_FAIL when none came). The same refusals, time-out and results as SendAdminCall.
HRESULT SendAdminCallWithRawAnswer(IRestRequester* requester, const platform::String& baseUrl,
                                   LONG timeoutSeconds, const AdminCall& call,
                                   IRequestParameterList* parameters, ComPtr<IUnknown>& outAnswer);

// The URL of `call` below `baseUrl`; false (outUrl empty) for a segment that is "." or "..", or
// a single value that holds "/".
bool AdminCallUrl(const platform::String& baseUrl, const AdminCall& call, platform::String& outUrl);

// A new parameter list holding "f" = "json" and then `fields` in order.
HRESULT JsonFieldList(const std::vector<AdminField>& fields,
                      ComPtr<IRequestParameterList>& outParameters);

// Sends `url` with `parameters` past the request component's own reading of the answer and
// checks the answer's "status": S_OK for "success" (any letter case), E_FAIL without "status",
// otherwise E_LTV_SERVER_REQUEST_FAILED with one description built from the answer's messages
// (an error object holding the description only). E_NOINTERFACE when the requester cannot send
// a prepared request.
HRESULT SendStatusCheckedRequest(IRestRequester* requester, const platform::String& url,
                                 AdminAccess access, IRequestParameterList* parameters);

// What a call sent as a prepared request of its own needs of the request component beyond the
// shared path: the connection's probes and the federation.
struct PreparedCallOptions {
  // false: a redirection status is the answer rather than followed.
  bool followRedirects = true;
  // The request object's owning portal; empty: none is set.
  platform::String owningPortalUrl{};
  // true: the URL alone, no fields (the redirection probe asks only where the server is).
  bool withoutFields = false;
  // Called with the prepared request just before it is sent (the federation adds the server
  // key); its failure stops the call.
  std::function<HRESULT(IHttpRequest*)> beforeSend{};
};

// Sends `call` below `baseUrl` on a new request object made with `properties` (none for NULL)
// as a prepared request: the URL, the refusal of an unsafe segment, "f" = "json" first and the
// call's time-out are those of SendAdminCall. Hands out the answer whatever its status; the
// call's answer kind is not read. `outSent` says whether the request was handed to the request
// component: the result is then the send's own, with its error object.
HRESULT SendPreparedAdminCall(IPropertySet* properties, const platform::String& baseUrl,
                              const AdminCall& call, const PreparedCallOptions& options,
                              ComPtr<IHttpResponse>& outResponse, bool& outSent);

// The JSON object of a prepared call's answer, read through IJsonResponse: an error answer
// installs its error object and returns its code (never success); `noJson` when the answer
// cannot be read as JSON at all.
HRESULT ReadPreparedJsonAnswer(IHttpResponse* response, HRESULT noJson,
                               ComPtr<IJsonObject>& outAnswer);

// A new parameter list holding `fields` in the caller's order, "f" among them where the caller
// puts it: only for a peer that reads the fields in their order.
HRESULT OrderedFieldList(const std::vector<AdminField>& fields,
                         ComPtr<IRequestParameterList>& outParameters);

// Installs the one text (from the string table) with which every administration object says it
// is used before it is bound to a connection, as a description-only error object, and returns
// `hr` (E_FAIL where the operation gives no other code).
HRESULT RefuseUnbound(HRESULT hr = E_FAIL);

}  // namespace ltv
