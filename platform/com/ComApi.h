// The component runtime's C API: strings, variants, safe arrays, error objects, activation.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

extern "C" {

// Task memory.
LTV_PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size);
LTV_PLATFORM_API LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
LTV_PLATFORM_API void CoTaskMemFree(LPVOID block);

// BSTR: a 32-bit byte-length prefix, the UTF-16 characters, then a 16-bit NUL.
LTV_PLATFORM_API BSTR SysAllocString(const OLECHAR* text);
LTV_PLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
LTV_PLATFORM_API BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
LTV_PLATFORM_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
LTV_PLATFORM_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
LTV_PLATFORM_API void SysFreeString(BSTR text);
LTV_PLATFORM_API UINT SysStringLen(BSTR text);
LTV_PLATFORM_API UINT SysStringByteLen(BSTR text);

// VARIANT.
LTV_PLATFORM_API void VariantInit(VARIANT* value);
LTV_PLATFORM_API HRESULT VariantClear(VARIANT* value);
LTV_PLATFORM_API HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Locale-independent conversion (numbers use '.', booleans read "True"/"False" and numbers).
LTV_PLATFORM_API HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source,
                                           USHORT flags, VARTYPE type);

// SAFEARRAY (one or more dimensions; the library uses one).
LTV_PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds);
LTV_PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
LTV_PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
LTV_PLATFORM_API HRESULT SafeArrayLock(SAFEARRAY* array);
LTV_PLATFORM_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
LTV_PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** outData);
LTV_PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
LTV_PLATFORM_API HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* outValue);
LTV_PLATFORM_API HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
LTV_PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* outBound);
LTV_PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* outBound);
LTV_PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array);
LTV_PLATFORM_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
LTV_PLATFORM_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* outType);
LTV_PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** outCopy);
LTV_PLATFORM_API HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* newBound);

// Per-thread error objects. GetErrorInfo hands the object over and clears the slot.
LTV_PLATFORM_API HRESULT CreateErrorInfo(ICreateErrorInfo** outCreator);
LTV_PLATFORM_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);
LTV_PLATFORM_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** outErrorInfo);

// GUIDs and ProgIDs. Texts are the 38-character upper-case form with braces.
LTV_PLATFORM_API INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT bufferLength);
LTV_PLATFORM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* outText);
LTV_PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* outClsid);
LTV_PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID* outIid);
LTV_PLATFORM_API HRESULT CoCreateGuid(GUID* outGuid);
// The ProgID registered under HKEY_CLASSES_ROOT\CLSID\{...}\ProgID, in task memory.
LTV_PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* outProgId);
LTV_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* outClsid);

// Activation: the platform's own components first, then InprocServer32 libraries from the
// registry store, loaded with dlopen and asked through DllGetClassObject.
LTV_PLATFORM_API HRESULT CoInitialize(LPVOID reserved);
LTV_PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
LTV_PLATFORM_API void CoUninitialize();
LTV_PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo,
                                          REFIID iid, LPVOID* outObject);
LTV_PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context,
                                          REFIID iid, LPVOID* outObject);
// Class objects registered by the process itself; consulted before every other source.
LTV_PLATFORM_API HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject,
                                               DWORD context, DWORD flags, DWORD* outCookie);
LTV_PLATFORM_API HRESULT CoRevokeClassObject(DWORD cookie);
// Drops libraries loaded for activation whose DllCanUnloadNow answers S_OK.
LTV_PLATFORM_API void CoFreeUnusedLibraries();

// Activation on a named machine. There is no remote activation: a host (or a test) installs a
// table of machines, each with the object it answers activation of a class with (a class object,
// asked through IClassFactory, or else the object itself). With CLSCTX_REMOTE_SERVER and a
// machine name: a machine not in the table fails with HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE),
// a class it does not serve with REGDB_E_CLASSNOTREG, a class object's refusal with its result.
// Without them the activation is local, as CoCreateInstance. Each requested interface gets its
// own result; E_NOINTERFACE when none was answered, CO_S_NOTALLINTERFACES when some were not.
LTV_PLATFORM_API HRESULT CoCreateInstanceEx(REFCLSID clsid, IUnknown* outer, DWORD context,
                                            COSERVERINFO* serverInfo, DWORD count,
                                            MULTI_QI* results);
// Installs `classObject` (a reference is kept) as what `machine` (letter case ignored) answers
// for `clsid`; a later entry for the same machine and class takes the place of the earlier.
LTV_PLATFORM_API HRESULT CoRegisterRemoteMachine(LPCOLESTR machine, REFCLSID clsid,
                                                 IUnknown* classObject, DWORD* outCookie);
// Removes the entry (and the machine, when it was its last); E_INVALIDARG for an unknown cookie.
LTV_PLATFORM_API HRESULT CoRevokeRemoteMachine(DWORD cookie);

}  // extern "C"

// The core library's creation function: CoCreateInstance with the same arguments.
LTV_PLATFORM_API HRESULT BqCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context,
                                          REFIID iid, void** outObject);

// Typed form of BqCreateInstance.
template <class I>
HRESULT BqCreateInstance(REFCLSID clsid, I** outObject, DWORD context = CLSCTX_ALL) {
  return BqCreateInstance(clsid, nullptr, context, IidOf<I>(), reinterpret_cast<void**>(outObject));
}
