// CurlTransport: the HttpTransport over libcurl; the transports on one thread share their kept
// connections.
#pragma once

#include <memory>

#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// One requester's connection: exchanges are sent one at a time, and an open connection to the
// same server, made by this or another transport on the sending thread under the same TLS
// settings, carries the next exchange. Pinned and proxy-authenticated exchanges use connections
// of this transport's own.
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
