// CurlTransport: the HttpTransport over libcurl, one easy handle kept for keep-alive.
#pragma once

#include <memory>

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// One requester's connection: exchanges are sent one at a time over a reused handle, so an
// open connection to the same server carries the next exchange.
class LTV_PLATFORM_API CurlTransport final : public HttpTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  HRESULT Send(const HttpRequest& request, BodySink& sink, HttpResponseHead& outHead) override;

 private:
  struct Handle;
  std::unique_ptr<Handle> m_handle;
};

}  // namespace ltv::platform
