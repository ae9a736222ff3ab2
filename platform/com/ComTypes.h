// Basic COM types, result codes and the core interfaces of the platform's component runtime.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(LTV_PLATFORM_BUILD)
// Default visibility keeps these symbols exported even when the library is compiled with hidden
// visibility; code that merely uses the library sees an empty macro.
#define LTV_PLATFORM_API __attribute__((visibility("default")))
#else
#define LTV_PLATFORM_API
#endif

// COM's integer types keep their Windows widths on every host: LONG and ULONG are 32-bit.
using BYTE = std::uint8_t;
using CHAR = char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = std::int32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLOAT = float;
using DOUBLE = double;
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using LCID = DWORD;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using SIZE_T = std::size_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;

using OLECHAR = char16_t;
using WCHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using BSTR = OLECHAR*;  // 32-bit byte length stored before the first character
using VARIANT_BOOL = std::int16_t;
using VARTYPE = std::uint16_t;
using DATE = double;

using HANDLE = void*;
// Declared without a body so that HINSTANCE and HWND are distinct pointer types: passing one for
// the other fails to compile, which two void* aliases would allow.
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE__*;
struct HWND__;
using HWND = HWND__*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All 16 bits are set, so ~VARIANT_TRUE is VARIANT_FALSE. It does not equal TRUE (1); test a
// VARIANT_BOOL against VARIANT_FALSE instead.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// 16-byte identifier; laid out as on Windows.
struct GUID {
  // The first three fields are integers in host byte order, the last is plain bytes. On a
  // little-endian host a Data1 of 0x00020400 lies in memory as 00 04 02 00, so raw bytes do not
  // follow the order of the text form.
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using CATID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using REFCATID = const CATID&;

// Compares field by field because memcmp cannot run in a constant expression, and this operator
// can.
constexpr bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
constexpr bool IsEqualGUID(const GUID& a, const GUID& b) { return a == b; }
constexpr bool IsEqualIID(const IID& a, const IID& b) { return a == b; }
constexpr bool IsEqualCLSID(const CLSID& a, const CLSID& b) { return a == b; }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_NULL = GUID_NULL;
inline constexpr IID IID_NULL = GUID_NULL;

// Result codes.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// The top bit marks failure, which makes the signed value negative. S_FALSE (1) therefore counts
// as success, and a caller that must tell it from S_OK has to compare with S_OK directly.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Failure codes do not fit a positive 32-bit signed integer, hence the explicit cast: 0x80004001
// becomes -2147467263.
constexpr HRESULT MakeHresult(std::uint32_t value) { return static_cast<HRESULT>(value); }
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error) {
  // Zero and values that already have the top bit set pass through unchanged. Others keep their
  // low 16 bits under 0x8007: 1722 is 0x6BA and gives 0x800706BA, and 5 gives 0x80070005, the same
  // value as E_ACCESSDENIED.
  return static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error)
                                          : MakeHresult((error & 0x0000FFFFu) | 0x80070000u);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MakeHresult(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = MakeHresult(0x80004002);
inline constexpr HRESULT E_POINTER = MakeHresult(0x80004003);
inline constexpr HRESULT E_ABORT = MakeHresult(0x80004004);
inline constexpr HRESULT E_FAIL = MakeHresult(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = MakeHresult(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = MakeHresult(0x80070005);
inline constexpr HRESULT E_HANDLE = MakeHresult(0x80070006);
inline constexpr HRESULT E_OUTOFMEMORY = MakeHresult(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = MakeHresult(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHresult(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MakeHresult(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHresult(0x80040154);
inline constexpr HRESULT REGDB_E_READREGDB = MakeHresult(0x80040150);
inline constexpr HRESULT REGDB_E_WRITEREGDB = MakeHresult(0x80040151);
inline constexpr HRESULT REGDB_E_KEYMISSING = MakeHresult(0x80040152);
// A success code, so SUCCEEDED holds although some interfaces are absent; the hr of each MULTI_QI
// entry has to be looked at.
inline constexpr HRESULT CO_S_NOTALLINTERFACES = 0x00080012;
inline constexpr HRESULT CO_E_CLASSSTRING = MakeHresult(0x800401F3);
inline constexpr HRESULT CO_E_DLLNOTFOUND = MakeHresult(0x800401F8);
inline constexpr HRESULT CO_E_ERRORINDLL = MakeHresult(0x800401F9);
inline constexpr HRESULT SELFREG_E_CLASS = MakeHresult(0x80040201);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MakeHresult(0x80020005);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHresult(0x8002000A);
inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHresult(0x80020008);
inline constexpr HRESULT DISP_E_BADINDEX = MakeHresult(0x8002000B);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHresult(0x8002000D);
inline constexpr HRESULT STG_E_INVALIDFUNCTION = MakeHresult(0x80030001);
inline constexpr HRESULT STG_E_READFAULT = MakeHresult(0x8003001E);

// Win32 error codes returned by the registry functions.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
// HRESULT_FROM_WIN32 maps this to E_OUTOFMEMORY (14 is 0x0E), just as 87 (0x57) maps to
// E_INVALIDARG and 6 to E_HANDLE.
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_KEY_HAS_CHILDREN = 1020;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_SERVICE_DISABLED = 1058;
inline constexpr LONG RPC_S_SERVER_UNAVAILABLE = 1722;

// Class contexts.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
// The four single contexts above combined: 0x1 | 0x2 | 0x4 | 0x10.
inline constexpr DWORD CLSCTX_ALL = 0x17;
// Comes to 0x15, which is CLSCTX_ALL without the in-process handler.
inline constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER |
                                       CLSCTX_REMOTE_SERVER;

// Finds the IID of an interface type; each interface header specialises it.
template <class I>
constexpr const IID& IidOf();

// Core interfaces. Slot order is the published one; interfaces have no destructor.
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                     {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Callers built separately reach these methods by their position in the virtual table, so
// inserting or reordering one breaks them. A virtual destructor would add slots as well; objects
// are therefore let go through Release, not deleted through an interface pointer.
struct IUnknown {
  // On success the caller receives a reference of its own and owes one Release for it.
  virtual HRESULT QueryInterface(REFIID iid, void** outObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};
// The general template has no body, so an interface without a specialisation like this one cannot
// be used with IidOf. The result refers to an inline constant, which has one address across the
// program.
template <>
constexpr const IID& IidOf<IUnknown>() {
  return IID_IUnknown;
}

inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000,
                                          {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IClassFactory : IUnknown {
  // A non-null outer asks for aggregation; ComponentFactory turns that down with
  // CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** outObject) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;
};
template <>
constexpr const IID& IidOf<IClassFactory>() {
  return IID_IClassFactory;
}

// Incomplete types are enough here, since the methods below mention them only through pointers.
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
using DISPID = LONG;
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Declared ahead of its definition to break a cycle: Invoke takes a VARIANT pointer, while VARIANT
// itself holds an IDispatch pointer.
struct VARIANT;
// Late binding in two steps: GetIDsOfNames turns names into DISPIDs, and Invoke then takes such an
// id in place of a name.
struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* outCount) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, ITypeInfo** outInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                DISPID* outIds) = 0;
  virtual HRESULT Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params,
                         VARIANT* outResult, EXCEPINFO* outException, UINT* outArgError) = 0;
};
template <>
constexpr const IID& IidOf<IDispatch>() {
  return IID_IDispatch;
}

inline constexpr IID IID_IErrorInfo = {0x1CF2B120, 0x547D, 0x101B,
                                       {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// The reading half of an error object. Texts come back as BSTRs that the caller owns and frees
// with SysFreeString.
struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(GUID* outGuid) = 0;
  virtual HRESULT GetSource(BSTR* outSource) = 0;
  virtual HRESULT GetDescription(BSTR* outDescription) = 0;
  virtual HRESULT GetHelpFile(BSTR* outHelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* outHelpContext) = 0;
};
template <>
constexpr const IID& IidOf<IErrorInfo>() {
  return IID_IErrorInfo;
}

inline constexpr IID IID_ICreateErrorInfo = {0x22F03340, 0x547D, 0x101B,
                                             {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
// The writing half. The object from CreateErrorInfo implements both, so a caller fills it here and
// then queries it for IErrorInfo before passing it to SetErrorInfo.
struct ICreateErrorInfo : IUnknown {
  virtual HRESULT SetGUID(REFGUID guid) = 0;
  virtual HRESULT SetSource(LPOLESTR source) = 0;
  virtual HRESULT SetDescription(LPOLESTR description) = 0;
  virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
  virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};
template <>
constexpr const IID& IidOf<ICreateErrorInfo>() {
  return IID_ICreateErrorInfo;
}

inline constexpr IID IID_ISupportErrorInfo = {0xDF0B3D60, 0x548F, 0x101B,
                                              {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
struct ISupportErrorInfo : IUnknown {
  // The usual answers are S_OK for yes and S_FALSE for no. Both pass SUCCEEDED, so compare with
  // S_OK.
  virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};
template <>
constexpr const IID& IidOf<ISupportErrorInfo>() {
  return IID_ISupportErrorInfo;
}

// Activation on a named machine (CoCreateInstanceEx).
struct COSERVERINFO {
  DWORD dwReserved1;
  // Selects the machine only together with CLSCTX_REMOTE_SERVER; otherwise activation stays local.
  LPWSTR pwszName;
  void* pAuthInfo;
  DWORD dwReserved2;
};
// One entry per requested interface: the caller fills in pIID, the call fills in pItf and hr. Each
// non-null pItf carries a reference that the caller must release.
struct MULTI_QI {
  const IID* pIID;
  IUnknown* pItf;
  HRESULT hr;
};

// Component categories.
struct CATEGORYINFO {
  CATID catid;
  LCID lcid;
  // A fixed buffer that includes the terminating NUL, so a description has at most 127 UTF-16
  // units.
  OLECHAR szDescription[128];
};
inline constexpr CLSID CLSID_StdComponentCategoriesMgr = {
    0x0002E005, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_ICatRegister = {0x0002E012, 0x0000, 0x0000,
                                         {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr CATID CATID_Programmable = {0x40FC6ED5, 0x2438, 0x11CF,
                                             {0xA3, 0xDB, 0x08, 0x00, 0x36, 0xF1, 0x25, 0x02}};
struct ICatRegister : IUnknown {
  virtual HRESULT RegisterCategories(ULONG count, CATEGORYINFO* categories) = 0;
  virtual HRESULT UnRegisterCategories(ULONG count, CATID* categories) = 0;
  // Implemented categories say what a class offers, and they are what CategoryMgr walks; the
  // required ones further down say what a class needs from its host.
  virtual HRESULT RegisterClassImplCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
  virtual HRESULT UnRegisterClassImplCategories(REFCLSID clsid, ULONG count,
                                                CATID* categories) = 0;
  virtual HRESULT RegisterClassReqCategories(REFCLSID clsid, ULONG count, CATID* categories) = 0;
  virtual HRESULT UnRegisterClassReqCategories(REFCLSID clsid, ULONG count,
                                               CATID* categories) = 0;
};
template <>
constexpr const IID& IidOf<ICatRegister>() {
  return IID_ICatRegister;
}

// VARIANT and SAFEARRAY.
enum VARENUM : VARTYPE {
  // Zero, so a VARIANT filled with zero bytes is a valid empty one.
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  // A flag added to an element type: VT_ARRAY | VT_BSTR is 0x2008, and masking with VT_TYPEMASK
  // gives back 8, VT_BSTR.
  VT_ARRAY = 0x2000,
  // With this flag the value is a pointer to storage held elsewhere, which the variant does not
  // own: VT_BYREF | VT_I4 (0x4003) is read through plVal, plain VT_I4 through lVal.
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

// A fixed-point amount scaled by 10,000: 1.5 is held as 15000.
struct CY {
  LONGLONG int64;
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  // Indices run from lLbound to lLbound + cElements - 1: a lower bound of 1 with 5 elements ends
  // at 5. With no elements the upper bound is one below the lower.
  LONG lLbound;
};
struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  // While this is above zero the data must stay where it is; each lock or data access needs its
  // matching unlock.
  ULONG cLocks;
  PVOID pvData;
  // Declared with one entry, but an array of more dimensions has further bounds directly behind
  // it. sizeof(SAFEARRAY) therefore covers a single dimension, and copying the struct by value
  // would lose the rest.
  SAFEARRAYBOUND rgsabound[1];
};
inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
// This and the next three flags tell what the elements own, and so whether destroying the array
// must free strings, release interfaces or clear variants.
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

struct IRecordInfo;
// The type word, three reserved words, then the value; 24 bytes on a 64-bit host.
struct VARIANT {
  // Decides which union member is valid. Change it together with the value: clearing a variant
  // acts on this word, so a stale VT_BSTR would free whatever bits bstrVal holds.
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    CY cyVal;
    DATE date;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    LONGLONG* pllVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    DATE* pdate;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    PVOID byref;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    CHAR* pcVal;
    USHORT* puiVal;
    ULONG* pulVal;
    ULONGLONG* pullVal;
    // The widest member: its two pointers make the union 16 bytes on a 64-bit host, where the
    // other members need 8.
    struct {
      PVOID pvRecord;
      IRecordInfo* pRecInfo;
    } brecVal;
  };
};
using VARIANTARG = VARIANT;
// The type and reserved words take 8 bytes, the two pointers of brecVal the rest: 24 bytes with
// 8-byte pointers, 16 with 4-byte ones.
static_assert(sizeof(VARIANT) == 8 + 2 * sizeof(void*), "VARIANT layout");
static_assert(sizeof(GUID) == 16, "GUID layout");

// VariantChangeType flags.
inline constexpr USHORT VARIANT_NOVALUEPROP = 0x1;
// Asks for "True" or "False" instead of a number when a boolean is converted to text.
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;
