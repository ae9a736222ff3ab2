// The example host's administration step: creates, starts, stops and deletes a service on the
// demo's site through the administration object of a connection, as a host does.
#include "DemoServices.h"

#include <LTVClient/LTVClient.h>

#include <cstdio>
#include <string>

#include "DemoSupport.h"

namespace {

BSTR Text(const char16_t* text) { return SysAllocString(text); }

// One line for a step: what was done, or why it could not be.
bool Report(HRESULT hr, const char* done, const char* failed) {
  if (SUCCEEDED(hr)) {
    std::printf("  %s\n", done);
    return true;
  }
  std::string reason = ErrorText("");
  if (!reason.empty()) reason = ": " + reason;
  std::printf("  %s (0x%08X%s)\n", failed, static_cast<unsigned>(hr), reason.c_str());
  return false;
}

// The service's life: created from a new configuration, started, stopped and deleted.
bool LiveAndDelete(IServerObjectAdmin* admin) {
  IServerObjectConfiguration* configuration = nullptr;
  admin->CreateConfiguration(&configuration);
  if (!configuration) return Report(E_FAIL, "", "could not make a service configuration");
  BSTR name = Text(u"Lakes");
  BSTR type = Text(u"MapServer");
  configuration->put_Name(name);
  configuration->put_TypeName(type);
  // What a step did, with the run state the site reports after it.
  const auto changed = [&](HRESULT hr, const std::string& done, const char* failed) {
    const std::string state = SUCCEEDED(hr) ? ": it is " + RunState(admin, name, type) : "";
    return Report(hr, (done + state).c_str(), failed);
  };
  bool ok = changed(admin->AddConfiguration(configuration), "created the map service Lakes",
                    "could not create the service Lakes");
  configuration->Release();
  ok = ok && changed(admin->StartConfiguration(name, type), "started it", "could not start it");
  ok = ok && changed(admin->StopConfiguration(name, type), "stopped it", "could not stop it");
  ok = ok && Report(admin->DeleteConfiguration(name, type), "deleted it", "could not delete it");
  SysFreeString(name);
  SysFreeString(type);
  return ok;
}

}  // namespace

int RunServiceDemo(const std::string& adminUrl, const std::string& password) {
  std::printf("A service's life on the site:\n");
  ILTVServerConnectionFactory* factory = nullptr;
  IPropertySet* set = nullptr;
  CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER,
                   IID_ILTVServerConnectionFactory, reinterpret_cast<void**>(&factory));
  CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                   reinterpret_cast<void**>(&set));
  if (!factory || !set) {
    if (factory) factory->Release();
    if (set) set->Release();
    return Report(E_FAIL, "", "the library's classes are not there") ? 0 : 1;
  }
  SetSiteAdminProperties(set, adminUrl, password);

  bool ok = false;
  ILTVServerConnection* connection = nullptr;
  if (Report(factory->Open(set, 0, &connection), "connected for administration",
             "could not connect")) {
    ILTVServerConnectionAdmin* holder = nullptr;
    IServerObjectAdmin* admin = nullptr;
    connection->QueryInterface(IID_ILTVServerConnectionAdmin, reinterpret_cast<void**>(&holder));
    if (holder) holder->get_ServerObjectAdmin(&admin);
    ok = admin ? LiveAndDelete(admin)
               : Report(E_ACCESSDENIED, "", "the connection has no administration object");
    if (admin) admin->Release();
    if (holder) holder->Release();
    connection->Release();
  }
  set->Release();
  ClearConnectionCache(factory);
  factory->Release();
  return ok ? 0 : 1;
}
