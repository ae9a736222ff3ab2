// AdminRefusals: the description-only error object of the administrations' refusals.
#include "frame/AdminRefusals.h"

#include "frame/ComPtr.h"
#include "frame/ComponentModule.h"
#include "platform/com/ComApi.h"

namespace ltv {

// Puts a fresh error object in place as the thread's current one, replacing what was there; both
// refusal functions below go through it and hand the caller's code back unchanged. If the object
// cannot be created, the earlier one stays.
void InstallDescriptionOnly(const platform::String& description) {
  ComPtr<ICreateErrorInfo> creator;
  if (FAILED(CreateErrorInfo(creator.Put())) || !creator) return;
  creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  ComPtr<IErrorInfo> info;
  if (SUCCEEDED(creator.As(info.Put()))) SetErrorInfo(0, info.Get());
}

HRESULT RefuseWith(HRESULT hr, const char16_t* text) {
  InstallDescriptionOnly(text);
  return hr;
}

HRESULT RefuseWithString(HRESULT hr, UINT stringId) {
  platform::String text;
  text.LoadStringW(ComponentModule::ResourceModule(), stringId);
  InstallDescriptionOnly(text);
  return hr;
}

}  // namespace ltv
