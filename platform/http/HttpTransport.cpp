// Helpers of the transport's value types.
#include "platform/http/HttpTransport.h"

#include <strings.h>

namespace ltv::platform {

const HttpHeader* FindHeader(const std::vector<HttpHeader>& headers, std::string_view name) {
  for (const HttpHeader& header : headers) {
    if (header.name.size() == name.size() &&
        strncasecmp(header.name.data(), name.data(), name.size()) == 0) {
      return &header;
    }
  }
  return nullptr;
}

}  // namespace ltv::platform
