// The request component's private view of its own request objects.
#pragma once

#include <vector>

#include "platform/http/HttpTransport.h"
#include "platform/http/IHttpRequest.h"

namespace ltv::platform {

// Asked of an IHttpRequest to read the headers a caller added; requests of another
// implementation do not answer it and are sent without extra headers.
inline constexpr IID IID_IPreparedRequest = {
    0x82D6351C, 0x53F9, 0x4BD6, {0xB9, 0x15, 0x4F, 0x85, 0x7E, 0x0A, 0x38, 0x21}};
struct IPreparedRequest : IUnknown {
  virtual std::vector<HttpHeader> ExtraHeaders() = 0;
};

}  // namespace ltv::platform

template <>
constexpr const IID& IidOf<ltv::platform::IPreparedRequest>() {
  return ltv::platform::IID_IPreparedRequest;
}
