// What the example host's steps share.
#include "DemoSupport.h"

#include <stdlib.h>

#include <cstdio>

// Takes over what `value` owns: the parameter is a copy of the struct, but a BSTR in it is the
// caller's own, and VariantClear frees it. Callers must not use or free that string afterwards,
// which is why SetText has no cleanup.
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
  // VARIANT_TRUE is -1, not 1, so the bool is translated and not simply assigned.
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
  // GetErrorInfo also clears the thread's error object, so a second call for the same failure
  // gives `none`. It answers S_FALSE, a success code, when there is no object, hence the
  // comparison with S_OK.
  if (GetErrorInfo(0, &error) != S_OK || !error) return none;
  BSTR description = nullptr;
  error->GetDescription(&description);
  std::string text =
      description && *description ? ltv::platform::Utf16ToUtf8(description) : std::string(none);
  SysFreeString(description);
  error->Release();
  return text;
}

std::string RunState(IServerObjectAdmin* admin, BSTR name, BSTR type) {
  IServerObjectConfigurationStatus* status = nullptr;
  IMeridonServerObjectAdmin* site = nullptr;
  // When the object has the site interface, GetServiceStatus is used; otherwise `site` stays null
  // and the general GetConfigurationStatus answers.
  admin->QueryInterface(IID_IMeridonServerObjectAdmin, reinterpret_cast<void**>(&site));
  const HRESULT hr = site ? site->GetServiceStatus(name, type, &status)
                          : admin->GetConfigurationStatus(name, type, &status);
  if (site) site->Release();
  // A value no server state matches here: if no status arrives, -1 falls through to "in no known
  // state". Of the real values, 0 reads as "running" and 2 as "stopped".
  LONG state = -1;
  if (SUCCEEDED(hr) && status) status->get_Status(&state);
  if (status) status->Release();
  if (FAILED(hr)) return "in a state the server did not tell (" + ErrorText() + ")";
  return state == 0 ? "running" : state == 2 ? "stopped" : "in no known state";
}

void PrintFailure(const char* what, HRESULT hr) {
  std::printf("  %s failed (0x%08X): %s\n", what, static_cast<unsigned>(hr), ErrorText().c_str());
}

std::filesystem::path MakePrivateFolder() {
  std::error_code error;
  std::string folder = (std::filesystem::temp_directory_path(error) / "ltv-demo-XXXXXX").string();
  // mkdtemp replaces the six X's inside `folder` itself, so the string then holds the real name.
  // The error is tested first: without a temporary folder the path would be relative, and the
  // folder would land in the current directory.
  if (error || !mkdtemp(folder.data())) return {};
  return folder;
}

void ClearConnectionCache(IUnknown* factory) {
  if (!factory) return;
  ILTVServerConnectionFactoryImpl3* cache = nullptr;
  // A factory without this interface leaves `cache` null and nothing happens. The caller's own
  // reference isn't touched, so it must still release the factory, after this call.
  factory->QueryInterface(IID_ILTVServerConnectionFactoryImpl3, reinterpret_cast<void**>(&cache));
  if (cache) {
    cache->ClearConnectionCache();
    cache->Release();
  }
}
