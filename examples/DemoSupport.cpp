// What the example host's steps share.
#include "DemoSupport.h"

#include <LTVClient/LTVClient.h>

std::string ErrorText(const char* none) {
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) != S_OK || !error) return none;
  BSTR description = nullptr;
  error->GetDescription(&description);
  std::string text =
      description && *description ? ltv::platform::Utf16ToUtf8(description) : std::string(none);
  SysFreeString(description);
  error->Release();
  return text;
}

void ClearConnectionCache(IUnknown* factory) {
  if (!factory) return;
  ILTVServerConnectionFactoryImpl3* cache = nullptr;
  factory->QueryInterface(IID_ILTVServerConnectionFactoryImpl3, reinterpret_cast<void**>(&cache));
  if (cache) {
    cache->ClearConnectionCache();
    cache->Release();
  }
}
