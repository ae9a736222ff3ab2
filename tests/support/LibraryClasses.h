// Makes the library's classes creatable by CLSID inside a test program, as they are once the
// library is registered.
#pragma once

#include <cstdlib>
#include <vector>

#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "platform/com/ComApi.h"

namespace ltv::test {

// Registers the class factory of every row of the object map, once per process; the
// registrations are revoked when the process exits.
inline void RegisterLibraryClasses() {
  static std::vector<DWORD> s_cookies;
  static const bool s_registered = [] {
    for (const ClassRow& row : ClassRows()) {
      IClassFactory* factory = row.createFactory();
      DWORD cookie = 0;
      if (SUCCEEDED(CoRegisterClassObject(*row.clsid, factory, CLSCTX_INPROC_SERVER, 0, &cookie))) {
        s_cookies.push_back(cookie);
      }
      factory->Release();
    }
    // Runs before the platform's table of registrations is destroyed.
    std::atexit([] {
      for (DWORD cookie : s_cookies) CoRevokeClassObject(cookie);
      s_cookies.clear();
    });
    return true;
  }();
  static_cast<void>(s_registered);
}

// Creates a class by CLSID through the platform's activation, as the library's own code does.
template <class I>
ComPtr<I> CreateByClsid(REFCLSID clsid) {
  RegisterLibraryClasses();
  ComPtr<I> object;
  BqCreateInstance(clsid, object.Put());
  return object;
}

}  // namespace ltv::test
