// The library's exports and its load and unload hooks.
#include "LTVClient/Clsids.h"
#include "LTVClient/Exports.h"
#include "frame/ComponentModule.h"
#include "frame/Registration.h"

// Loading the library attaches the module (handle, resources); unloading detaches it.
__attribute__((constructor)) static void LibraryAttach() { ltv::ComponentModule::Attach(); }
__attribute__((destructor)) static void LibraryDetach() { ltv::ComponentModule::Detach(); }

extern "C" HRESULT DllCanUnloadNow() {
  try {
    return ltv::ComponentModule::Library().CanUnloadNow();
  } catch (...) {
    return S_FALSE;
  }
}

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* outObject) {
  try {
    return ltv::ComponentModule::Library().GetClassObject(clsid, iid, outObject);
  } catch (...) {
    if (outObject) *outObject = nullptr;
    return E_OUTOFMEMORY;
  }
}

// Registration is done only by the two functions below; these two do nothing.
extern "C" HRESULT DllRegisterServer() { return S_OK; }
extern "C" HRESULT DllUnregisterServer() { return S_OK; }

extern "C" HRESULT quorDllRegisterServer() {
  try {
    return ltv::RegisterObjectMap(LIBID_LTVClient, ltv::kLibraryName);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

extern "C" HRESULT quorDllUnregisterServer() {
  try {
    return ltv::UnregisterObjectMap();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}
