// AnswerResult: the request component's result table applied to one answer.
#pragma once

#include <string>

#include "platform/data/IJsonObject.h"
#include "platform/data/JsonEvents.h"
#include "platform/http/HttpHolders.h"

namespace ltv::platform {

struct AnswerVerdict {
  HRESULT hr = S_OK;
  std::u16string message;       // the server's message, else the result's text
  http::Ref<IJsonObject> json;  // the parsed object body, when it is one
  bool tokenRejected = false;   // 401, or a JSON error 498/499/401
};

// status and body of a completed exchange; plainHttp: the URL was http://. A 2xx body that is
// not JSON fails with E_HTTP_ENDPOINT_UNSUPPORTED only when wantJson.
LTV_PLATFORM_API HRESULT JudgeAnswer(LONG status, const std::string& body, bool plainHttp,
                                     bool wantJson, AnswerVerdict* outVerdict);

// Hands `body` to `events` as it is parsed when JudgeAnswer would find it a JSON object without
// an "error" object and succeed: S_OK then. S_FALSE for any other answer, which JudgeAnswer is to
// judge; E_OUTOFMEMORY when the parse ran out of memory.
LTV_PLATFORM_API HRESULT ReadAnswerEvents(LONG status, const std::string& body,
                                          json::JsonEvents& events);

// The result of an HTTP status or a JSON error code alone (S_OK for 1xx-3xx).
LTV_PLATFORM_API HRESULT ResultOfStatus(LONG code, bool plainHttp, const std::u16string& message);

}  // namespace ltv::platform
