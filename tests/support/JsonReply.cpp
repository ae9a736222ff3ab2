// JSON answers of the local test servers.
#include "support/JsonReply.h"

namespace ltv::test {

// Turns JSON values into text and wraps them as replies, with JsonDump fixing the escaping and
// JsonTextReply the content type for the other functions.
std::string JsonDump(const JsonValue& value) {
  // An indent of -1 writes one line; the replace handler keeps malformed UTF-8 from throwing.
  return value.dump(-1, ' ', false, JsonValue::error_handler_t::replace);
}

std::string JsonQuoted(std::string_view text) { return JsonDump(JsonValue(std::string(text))); }

Reply JsonReply(const JsonValue& value, int status) {
  return JsonTextReply(JsonDump(value), status);
}

Reply JsonTextReply(std::string body, int status) {
  return Reply{status, std::move(body), "application/json", {}, 0};
}

Reply JsonErrorReply(int code, std::string_view message,
                     std::initializer_list<std::string_view> details) {
  JsonValue list = JsonValue::array();
  for (const std::string_view detail : details) list.push_back(std::string(detail));
  return JsonReply(
      JsonValue{{"error", {{"code", code}, {"message", std::string(message)}, {"details", list}}}});
}

Reply NotFoundReply() {
  Reply reply = JsonErrorReply(404, "Not found");
  // The 404 given above only fills the body; JsonErrorReply leaves the HTTP status at 200.
  reply.status = 404;
  return reply;
}

}  // namespace ltv::test
