// Activation on a named machine, answered from the machine table that a host installs.
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/Holders.h"
#include "platform/core/String.h"

namespace {

struct MachineEntry {
  DWORD cookie;
  std::u16string machine;
  CLSID clsid;
  IUnknown* classObject;  // the reference taken at registration
};

}  // namespace

static std::mutex& MachineMutex() {
  static std::mutex s_mutex;
  return s_mutex;
}

static std::vector<MachineEntry>& Machines() {
  static std::vector<MachineEntry> s_machines;
  return s_machines;
}

// What `machine` answers for `clsid`, with a reference for the caller; the failure otherwise.
static HRESULT FindMachineClass(const char16_t* machine, REFCLSID clsid, IUnknown** outObject) {
  *outObject = nullptr;
  std::lock_guard lock(MachineMutex());
  bool known = false;
  for (const MachineEntry& entry : Machines()) {
    if (ltv::platform::WideCompareNoCase(entry.machine.c_str(), machine) != 0) continue;
    known = true;
    if (entry.clsid == clsid) {
      entry.classObject->AddRef();
      *outObject = entry.classObject;
      return S_OK;
    }
  }
  return known ? REGDB_E_CLASSNOTREG : HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE);
}

// The new object a machine's entry makes: a class object creates one, anything else is it.
static HRESULT CreateOnMachine(const char16_t* machine, REFCLSID clsid, IUnknown* outer,
                               IUnknown** outObject) {
  IUnknown* answer = nullptr;
  const HRESULT found = FindMachineClass(machine, clsid, &answer);
  if (FAILED(found)) return found;
  IClassFactory* factory = nullptr;
  HRESULT hr = S_OK;
  if (SUCCEEDED(answer->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)))) {
    hr = factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(outObject));
    factory->Release();
  } else if (outer) {
    hr = CLASS_E_NOAGGREGATION;
  } else {
    hr = answer->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(outObject));
  }
  answer->Release();
  return hr;
}

extern "C" {

HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD context, COSERVERINFO* serverInfo,
                           DWORD count, MULTI_QI* results) try {
  if (!results || count == 0) return E_INVALIDARG;
  for (DWORD i = 0; i < count; ++i) {
    if (!results[i].pIID) return E_INVALIDARG;
    results[i].pItf = nullptr;
    results[i].hr = E_NOINTERFACE;
  }
  IUnknown* object = nullptr;
  HRESULT created = S_OK;
  if ((context & CLSCTX_REMOTE_SERVER) && serverInfo && serverInfo->pwszName &&
      serverInfo->pwszName[0]) {
    created = CreateOnMachine(serverInfo->pwszName, clsid, outer, &object);
  } else {
    created =
        CoCreateInstance(clsid, outer, context, IID_IUnknown, reinterpret_cast<void**>(&object));
  }
  if (FAILED(created)) {
    for (DWORD i = 0; i < count; ++i) results[i].hr = created;
    return created;
  }
  DWORD answered = 0;
  for (DWORD i = 0; i < count; ++i) {
    results[i].hr =
        object->QueryInterface(*results[i].pIID, reinterpret_cast<void**>(&results[i].pItf));
    if (SUCCEEDED(results[i].hr)) ++answered;
  }
  object->Release();
  if (answered == 0) return E_NOINTERFACE;
  return answered == count ? S_OK : CO_S_NOTALLINTERFACES;
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

HRESULT CoRegisterRemoteMachine(LPCOLESTR machine, REFCLSID clsid, IUnknown* classObject,
                                DWORD* outCookie) try {
  if (!outCookie) return E_POINTER;
  *outCookie = 0;
  if (!machine || !machine[0] || !classObject) return E_INVALIDARG;
  static DWORD s_lastCookie = 0;
  IUnknown* replaced = nullptr;
  {
    std::lock_guard lock(MachineMutex());
    std::vector<MachineEntry>& machines = Machines();
    for (auto it = machines.begin(); it != machines.end(); ++it) {
      if (it->clsid == clsid &&
          ltv::platform::WideCompareNoCase(it->machine.c_str(), machine) == 0) {
        replaced = it->classObject;
        machines.erase(it);
        break;
      }
    }
    machines.push_back(MachineEntry{++s_lastCookie, machine, clsid, classObject});
    classObject->AddRef();
    *outCookie = s_lastCookie;
  }
  if (replaced) replaced->Release();  // outside the lock: its destructor may use the table
  return S_OK;
} catch (...) {
  return ltv::platform::holders::CaughtHresult();
}

HRESULT CoRevokeRemoteMachine(DWORD cookie) {
  return ltv::platform::holders::RevokeRegistration(MachineMutex(), Machines(), cookie,
                                                    &MachineEntry::classObject);
}

}  // extern "C"
