// LHBRestAdminContext: binding the portal administration, its requests and its progress report.
#include "portal/LHBRestAdminContext.h"

#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/frame/IProgressStepper.h"
#include "connection/AdminBinding.h"
#include "connection/ConnectionProperties.h"
#include "frame/Result.h"
#include "platform/http/RedirectPolicy.h"
#include "portal/PortalSignInLookups.h"

namespace ltv {

// Ties portal requests to one bound connection. Binding takes the connection's request object and,
// when it names one, its own address; that address later limits where a request may go. Send first
// needs a request object, then checks the portal address, and only after both hands the call to
// one of the two shared send paths. The portal address is an argument of each call, and
// PortalUserAndUrl can fetch it from the sign-in state. The progress and refusal helpers work on
// their arguments alone.
HRESULT LHBRestAdminContext::BindConnection(IUnknown* connection) {
  if (!connection) {
    Unbind();
    return S_OK;
  }
  ComPtr<ILTVServerConnectionImpl2> impl = TryAs<ILTVServerConnectionImpl2>(connection);
  // Returns before Binding() is written, so a connection of the wrong kind leaves the earlier
  // binding in force.
  RETURN_HR_IF(E_FAIL, !impl);
  Binding().requester = ConnectionRequester(impl.Get());
  RETURN_HR_IF(E_FAIL, !Requester());
  RestoreFamilyTimeout();
  Binding().connection = connection;
  // The connection's own address bounds where the requests, and so its token, may go.
  Binding().adminUrl.clear();
  ComPtr<IPropertySet> properties;
  // The second key is read only when the first read reports false. A connection without properties
  // keeps the cleared address, which puts PortalAddressAllowedFor on its https rule.
  if (SUCCEEDED(impl->get_ConnectionProperties(properties.Put())) && properties &&
      !ReadTextProperty(properties.Get(), connection_keys::kAdminUrl, Binding().adminUrl)) {
    ReadTextProperty(properties.Get(), connection_keys::kUrl, Binding().adminUrl);
  }
  return S_OK;
}

void LHBRestAdminContext::Unbind() {
  Binding().connection = nullptr;
  Binding().requester = nullptr;
  Binding().adminUrl.clear();
  SetCachedVersion(0.0);
}

bool PortalAddressAllowedFor(const platform::String& ownAddress,
                             const platform::String& portalUrl) {
  const std::string portal = platform::Utf16ToUtf8(portalUrl);
  // With no address to compare against, the scheme alone decides: an https portal on another host
  // passes, an http one does not.
  if (ownAddress.empty()) {
    return platform::RedirectPolicy::CredentialOrigin(portal).starts_with("https://");
  }
  return platform::RedirectPolicy::SameCredentialOrigin(platform::Utf16ToUtf8(ownAddress), portal);
}

bool LHBRestAdminContext::PortalAddressAllowed(const platform::String& portalUrl) const {
  return PortalAddressAllowedFor(AdminUrl(), portalUrl);
}

HRESULT LHBRestAdminContext::Send(const platform::String& portalUrl, const AdminCall& call,
                                  ComPtr<IJsonObject>& outAnswer, PortalTimeout timeout,
                                  IRequestParameterList* parameters) const {
  outAnswer = nullptr;
  RETURN_IF_FAILED(RequireRequester());
  if (!PortalAddressAllowed(portalUrl)) {
    InstallDescriptionOnly(
        u"The signed-in portal's address is not the connection's own https address; no request "
        u"was sent to it.");
    return E_ACCESSDENIED;
  }
  platform::String base = portalUrl;
  // One slash goes, not all of them: "a/" becomes "a", but "a//" becomes "a/".
  if (!base.empty() && base.back() == u'/') base.pop_back();
  const LONG seconds = timeout == PortalTimeout::Scoped ? Timeout() : 0;
  if (parameters) {
    return SendAdminCallWithParameters(Requester(), base, seconds, call, parameters, outAnswer);
  }
  return SendAdminCall(Requester(), base, seconds, call, outAnswer);
}

bool LHBRestAdminContext::ReportProgressAndContinue(ICancelTracker* tracker,
                                                    const OLECHAR* message) {
  if (!tracker) return true;
  ComPtr<IProgressSink> sink;
  tracker->get_ProgressSink(sink.Put());
  if (sink) {
    if (message) sink->put_Message(Bstr(message).Get());
    if (ComPtr<IProgressStepper> stepper = sink.TryAs<IProgressStepper>()) {
      stepper->Step();
      LONG maximum = 0;
      LONG position = 0;
      stepper->get_MaxRange(&maximum);
      stepper->get_Position(&position);
      // Wraps the indicator so that a long run keeps moving: with a maximum of 10, the step that
      // reaches 10 sets it back to 1. Both values start at 0, so getters that write nothing also
      // lead to position 1.
      if (position >= maximum) stepper->put_Position(1);
    }
  }
  // A continue query that fails without answering counts as a stop.
  VARIANT_BOOL goOn = VARIANT_FALSE;
  tracker->Continue(&goOn);
  return goOn == VARIANT_TRUE;
}

HRESULT PortalUserAndUrl(Bstr& outUser, Bstr& outUrl) {
  // A failed user lookup returns here, before the URL is asked for.
  RETURN_IF_FAILED(GetPortalUserName(outUser.Put()));
  return GetPortalUrl(outUrl.Put());
}

HRESULT RefuseAnswerWithout(const char16_t* member, HRESULT hr) {
  return RefuseWith(
      hr, platform::String::Format(u"The portal's answer holds no \"%s\".", member).c_str());
}

}  // namespace ltv
