// CertificatePolicy: how an exchange checks the server's certificate.
#pragma once

#include <string>

#include "platform/data/IPropertySet.h"
#include "platform/http/HttpTransport.h"

namespace ltv::platform {

// Certificates are verified. A set whose SSLVERIFYPEER is false does not turn that off: it
// accepts the one certificate the server showed when it was refused (the certificate the user
// was asked about), pinned by its SHA-256 under kPinKey in that set for that server; a set
// without such a pin verifies as usual, so the user is asked again.
class LTV_PLATFORM_API CertificatePolicy {
 public:
  static constexpr const char16_t* kPinKey = u"SSLPINNEDCERTIFICATE";
  // `props` may be NULL; caFile replaces the system's CAs when not empty.
  static void Apply(IPropertySet* props, bool verifyPeer, const std::string& caFile,
                    HttpRequest& request);
  // A certificate that the server at `url` showed and that was refused.
  static void NoteRefused(const std::string& url, const std::string& sha256);
};

}  // namespace ltv::platform
