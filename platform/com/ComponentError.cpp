// Error objects installed by the platform's components.
#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"

namespace ltv::platform {

// Fills a new error object with the IID, source and description, then hands its IErrorInfo side to
// the calling thread's slot. If a step fails, the caller still gets hr back, not the later
// failure.
HRESULT ReportComponentError(HRESULT hr, REFIID iid, const char16_t* source,
                             const char16_t* description) {
  ICreateErrorInfo* creator = nullptr;
  if (FAILED(CreateErrorInfo(&creator)) || !creator) return hr;
  creator->SetGUID(iid);
  creator->SetSource(const_cast<LPOLESTR>(source));
  creator->SetDescription(const_cast<LPOLESTR>(description ? description : u""));
  IErrorInfo* info = nullptr;
  if (SUCCEEDED(creator->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
    SetErrorInfo(0, info);
    // SetErrorInfo added a reference for the slot, so the queried one is given back.
    info->Release();
  }
  creator->Release();
  return hr;
}

}  // namespace ltv::platform
