// The one way the local test servers write JSON answers: values built with nlohmann's ordered
// JSON (members keep the order they were added in, texts are escaped), and the error and
// not-found answers every route shares.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/LocalHttpServer.h"

namespace ltv::test {

using JsonValue = nlohmann::ordered_json;

// A JSON string literal of `text`: quotes, backslashes and control characters escaped, UTF-8
// kept as it is (malformed bytes become U+FFFD).
std::string JsonQuoted(std::string_view text);
// `value` written compactly, with the escaping of JsonQuoted.
std::string JsonDump(const JsonValue& value);

// An answer of `value`; an answer of a JSON text the test gave, sent as it is.
Reply JsonReply(const JsonValue& value, int status = 200);
Reply JsonTextReply(std::string body, int status = 200);
// {"error":{"code":code,"message":message,"details":[...]}} with HTTP status 200, as a site
// reports errors.
Reply JsonErrorReply(int code, std::string_view message,
                     std::initializer_list<std::string_view> details = {});
// The answer to a path no route serves: HTTP 404 with a JSON error 404.
Reply NotFoundReply();

}  // namespace ltv::test
