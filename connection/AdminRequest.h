// AdminRequest: the description of one administration call and the one path that sends it.
#pragma once

#include <utility>
#include <vector>

#include "frame/ComPtr.h"
#include "platform/core/String.h"
#include "platform/data/IJsonObject.h"
#include "platform/http/IRequestParameterList.h"
#include "platform/http/IRestRequester.h"

namespace ltv {

// Whether a call only reads the server (a GET with the fields in the query) or changes it (a
// form POST); the values are the request component's flag.
enum class AdminAccess : LONG { Change = 0, Read = 1 };

// What the caller reads of the answer: the JSON object (E_FAIL when none came), the answer's
// "status" checked by the site's rule (sent past the request component's own reading of the
// answer, so the server's failure report becomes one description), or nothing.
enum class AdminAnswer { Json, CheckedStatus, None };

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
// `timeoutSeconds` above 0 replaces the context's time-out for this call.
struct AdminCall {
  std::vector<AdminPathSegment> path{};
  AdminAccess access = AdminAccess::Read;
  std::vector<AdminField> fields{};
  AdminAnswer answer = AdminAnswer::Json;
  bool trailingSlash = false;
  LONG timeoutSeconds = 0;
};

// The one request path of the administrations. Builds "<baseUrl>/<encoded segments>", refusing
// an unsafe segment with E_INVALIDARG and an error text before any request; puts "f" = "json"
// first and the call's fields after it; E_FAIL without a requester. Under a ScopedRequestTimeout
// of the call's (or else `timeoutSeconds`; 0 keeps the request object's own) time-out it sends once
// and reads the answer as the call says: the send's failure comes back unchanged with the request
// component's error object. `outAnswer` is the JSON answer for AdminAnswer::Json and NULL
// otherwise.
HRESULT SendAdminCall(IRestRequester* requester, const platform::String& baseUrl,
                      LONG timeoutSeconds, const AdminCall& call, ComPtr<IJsonObject>& outAnswer);

// SendAdminCall for what text fields cannot carry: `parameters` (begun by JsonFieldList, then a
// boolean, a JSON object or a secret) is sent in place of the call's fields, and for
// AdminAnswer::Json the answer is taken whole with the request component's SendRaw, a JSON object
// or array (E_FAIL when none came). The same refusals, time-out and results as SendAdminCall.
HRESULT SendPreparedAdminCall(IRestRequester* requester, const platform::String& baseUrl,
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

// Installs a new error object for the calling thread whose only content is `description`: the
// administrations' own failure texts carry a description and nothing else.
void InstallDescriptionOnly(const platform::String& description);

}  // namespace ltv
