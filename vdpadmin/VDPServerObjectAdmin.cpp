// VDPServerObjectAdmin: binding, the server kind and its gate, the slots of its own.
#include "vdpadmin/VDPServerObjectAdmin.h"

#include "frame/AdminRefusals.h"
#include "frame/Result.h"
#include "frame/StringIds.h"
#include "frame/Stubs.h"

namespace ltv {

bool VDPServerObjectAdmin::SupportsErrorInfo(REFIID iid) {
  return AdminSupportsErrorInfo(iid, {IID_IVDPServerObjectAdmin, IID_ISupportErrorInfo});
}

HRESULT VDPServerObjectAdmin::BindConnection(IUnknown* connection) {
  return m_context.BindConnection(connection);
}

HRESULT VDPServerObjectAdmin::ForgetConnection() {
  m_context.ForgetConnection();
  return S_OK;
}

// Reported but not gated: the gate itself calls the context's GetServerVersion to learn the server
// kind, and the version can be asked of either kind.
HRESULT VDPServerObjectAdmin::GetServerVersion(double* outVersion) {
  return Reported([&] { return m_context.GetServerVersion(outVersion); });
}

// Runs outside Reported. The context gives its own text for a null pointer and otherwise returns
// S_OK, even when the server could not be asked.
HRESULT VDPServerObjectAdmin::IsDataSourceServer(LONG* outIsDataSourceServer) {
  return m_context.IsDataSourceServer(outIsDataSourceServer);
}

// A spatial data server keeps no portal item information.
HRESULT VDPServerObjectAdmin::GetServiceItemInfo(BSTR name, BSTR, BSTR, IItemInfo** outInfo) {
  if (!outInfo) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  return StubNullResult(name, outInfo);
}

HRESULT VDPServerObjectAdmin::GetServiceItemMetadata(BSTR name, BSTR, BSTR,
                                                     IPropertySet** outMetadata) {
  if (!outMetadata) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  return StubNullResult(name, outMetadata);
}

// Reported calls this only for a failed HRESULT and has cleared the thread's error object before
// the operation, so one found here comes from that operation and not from an earlier call.
HRESULT VDPServerObjectAdmin::ExplainFailure(HRESULT hr) {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo takes the error object off the thread, so it has to be set again for the host to
  // read it.
  if (GetErrorInfo(0, info.Put()) == S_OK && info) {
    SetErrorInfo(0, info.Get());  // the failure's own text stays
    return hr;
  }
  // The administrations' one text for an object that is not bound covers E_FAIL here.
  if (hr == E_FAIL) {
    return ReportErrorFromResource(hr, kStringAdminNotBound, 0, IID_IVDPServerObjectAdmin);
  }
  // The HRESULT alone picks the text. A mapping without a user name, for example, is refused with
  // E_INVALIDARG and gets the first one if no error object was left.
  const OLECHAR* text =
      hr == E_INVALIDARG ? u"A name, configuration or property the operation needs is "
                           u"missing, empty or of the wrong kind."
      : hr == E_POINTER ? refusal_texts::kResultPlace
                        : u"The spatial data server administration operation failed.";
  return ReportErrorFromText(hr, text, 0, IID_IVDPServerObjectAdmin);
}

// Works on m_serverTypes, as GetExtensionTypes does, and not on m_context, so the server-kind gate
// plays no part.
HRESULT VDPServerObjectAdmin::GetServerObjectTypes(IEnumServerObjectType** outTypes) {
  return CatalogServerObjectTypes(m_serverTypes, outTypes);
}

HRESULT VDPServerObjectAdmin::GetExtensionTypes(BSTR type,
                                                IEnumServerObjectExtensionType** outTypes) {
  return CatalogExtensionTypes(m_serverTypes, type, outTypes);
}

}  // namespace ltv
