// IHttpRequesterOptions: switches of one requester.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IHttpRequesterOptions = {
    0xA4AED16C, 0xC41D, 0x4132, {0xAE, 0x29, 0x81, 0x64, 0xC3, 0xB9, 0x5A, 0xAD}};
// Per-requester switches.
struct IHttpRequesterOptions : IUnknown {
  using BaseInterface = IUnknown;
  // 1-2. A PEM file of CAs trusted instead of the system's (empty: the system's).
  virtual HRESULT put_CaCertificateFile(BSTR path) = 0;
  virtual HRESULT get_CaCertificateFile(BSTR* outPath) = 0;
  // 3-4. 1 (the default): redirections are followed (at most 10, never from https to http,
  //      no credentials to another host); 0: a redirection status reaches the caller.
  virtual HRESULT get_FollowRedirects(LONG* outFollow) = 0;
  virtual HRESULT put_FollowRedirects(LONG follow) = 0;
  // 5. Cancels the request in progress (from any thread): it ends with 0x8004021F.
  virtual HRESULT Cancel() = 0;
  // 6. The SHA-256 (hex) of the certificate last refused, empty when none; the certificate
  //    the user is asked to accept.
  virtual HRESULT get_RefusedCertificate(BSTR* outSha256) = 0;
  // 7-8. The URL of the owning portal of a federated request: the Referer sent with the
  //      federated token (externalToken) when the set names no externalReferer.
  virtual HRESULT get_OwningPortalUrl(BSTR* outUrl) = 0;
  virtual HRESULT put_OwningPortalUrl(BSTR url) = 0;
};
template <>
constexpr const IID& IidOf<IHttpRequesterOptions>() {
  return IID_IHttpRequesterOptions;
}
