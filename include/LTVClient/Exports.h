// The library's six exports, for a host that links libLTVClient (a host that loads it with
// dlopen looks them up by these names and signatures).
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

extern "C" {

// S_OK when no object of the library is alive and no lock is held: the library may be unloaded.
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow();
// The class factory of `clsid` as `iid`; CLASS_E_CLASSNOTAVAILABLE for a class the library lacks.
__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid,
                                                                  LPVOID* outObject);
// These two do nothing and answer S_OK; registration is done by the two below.
__attribute__((visibility("default"))) HRESULT DllRegisterServer();
__attribute__((visibility("default"))) HRESULT DllUnregisterServer();
// Writes (removes) the keys of every class, ProgID and type library of the library in the
// registry store.
__attribute__((visibility("default"))) HRESULT quorDllRegisterServer();
__attribute__((visibility("default"))) HRESULT quorDllUnregisterServer();

}  // extern "C"
