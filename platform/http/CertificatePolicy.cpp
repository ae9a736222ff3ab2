// CertificatePolicy: pins are "<origin> <sha256>" texts; refused certificates are remembered
// per origin for the life of the process.
#include "platform/http/CertificatePolicy.h"

#include <map>
#include <mutex>

#include "platform/http/HttpHolders.h"
#include "platform/http/RedirectPolicy.h"

namespace ltv::platform {

using namespace http;

// Decides how a request's TLS peer is checked: normal verification, or a pin on one certificate.
// NoteRefused records the fingerprint last refused for an origin; a later Apply with verifyPeer
// off turns that record into a pin and stores it in the property set. This mutex guards the shared
// record.
static std::mutex s_refusedMutex;

static std::map<std::string, std::string>& Refused() {
  static std::map<std::string, std::string> s_refused;
  return s_refused;
}

void CertificatePolicy::NoteRefused(const std::string& url, const std::string& sha256) {
  // An empty fingerprint would replace a usable record and later give an empty pin, which the
  // transport treats as none.
  if (sha256.empty()) return;
  std::lock_guard lock(s_refusedMutex);
  Refused()[RedirectPolicy::Origin(url)] = sha256;
}

void CertificatePolicy::Apply(IPropertySet* props, bool verifyPeer, const std::string& caFile,
                              HttpRequest& request) {
  request.tls.caFile = caFile;
  // Cleared first, so each early return below leaves normal verification in force.
  request.tls.pinnedSha256.clear();
  if (verifyPeer || !props || request.url.rfind("https:", 0) != 0) return;
  const std::string origin = RedirectPolicy::Origin(request.url);
  BstrHolder key(kPinKey);
  VariantHolder value;
  if (SUCCEEDED(props->GetProperty(key.Get(), value.Put())) && value.Get().vt == VT_BSTR) {
    const std::string pin = Utf8Of(value.Get().bstrVal);
    const std::size_t space = pin.find(' ');
    // A pin for another origin is passed over, and overwritten below if this origin has a refusal
    // on record.
    if (space != std::string::npos && pin.substr(0, space) == origin) {
      request.tls.pinnedSha256 = pin.substr(space + 1);
      return;
    }
  }
  std::string shown;
  {
    // Copied out under the lock, which is released before the property set is called.
    std::lock_guard lock(s_refusedMutex);
    const auto found = Refused().find(origin);
    if (found == Refused().end()) return;
    shown = found->second;
  }
  // The user accepted what was shown: the pin goes with the set from now on.
  VARIANT pinValue;
  VariantInit(&pinValue);
  BstrHolder pinText(Utf8ToUtf16(origin + " " + shown));
  pinValue.vt = VT_BSTR;
  // Borrowed from pinText, which must outlive the SetProperty call.
  pinValue.bstrVal = pinText.Get();
  props->SetProperty(key.Get(), pinValue);
  request.tls.pinnedSha256 = shown;
}

}  // namespace ltv::platform
