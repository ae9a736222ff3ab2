// What the example host's steps share.
#include "DemoSupport.h"

void SetValue(IPropertySet* set, const char16_t* name, VARIANT value) {
  BSTR key = SysAllocString(name);
  set->SetProperty(key, value);
  SysFreeString(key);
  VariantClear(&value);
}

void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(ltv::platform::Utf8ToUtf16(text).c_str());
  SetValue(set, name, value);
}

void SetNumber(IPropertySet* set, const char16_t* name, LONG number) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = number;
  SetValue(set, name, value);
}

void SetFlag(IPropertySet* set, const char16_t* name, bool flag) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BOOL;
  value.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  SetValue(set, name, value);
}

void SetSiteAdminProperties(IPropertySet* set, const std::string& adminUrl,
                            const std::string& password) {
  SetText(set, u"URL", adminUrl);
  SetText(set, u"USER", "demo");
  SetText(set, u"PASSWORD", password);
  SetNumber(set, u"CONNECTIONMODE", 1);  // administration
  SetNumber(set, u"SERVERTYPE", 1);      // a site
  // The demo's site serves plain http on this machine only, so its login may travel so too.
  SetFlag(set, u"ALLOWINSECURETOKENURL", true);
}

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
