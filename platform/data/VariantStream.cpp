// The stream form of a VARIANT (values of property sets and other persisted bags).
#include <cstring>

#include "platform/com/ComApi.h"
#include "platform/com/VarTypes.h"
#include "platform/data/Persist.h"
#include "platform/data/PersistHolders.h"

namespace ltv::platform {

// VARIANT arrays nest inside one another; a crafted stream must not exhaust the stack.
static constexpr int kMaxVariantDepth = 64;
// Shared by reading and writing on one thread. It counts the StreamWriteVariant and
// StreamReadVariant calls now active, including those reached again through array elements.
static thread_local int t_variantDepth = 0;

namespace {
// Counts a call for as long as the guard lives, so every early return gives its level back. The
// constructor counts before TooDeep is asked: the 64th nested call still passes and the 65th is
// refused. A copied guard would subtract twice, hence no copying.
class VariantDepthGuard {
 public:
  VariantDepthGuard() { ++t_variantDepth; }
  ~VariantDepthGuard() { --t_variantDepth; }
  VariantDepthGuard(const VariantDepthGuard&) = delete;
  VariantDepthGuard& operator=(const VariantDepthGuard&) = delete;
  bool TooDeep() const { return t_variantDepth > kMaxVariantDepth; }
};
}  // namespace

static bool IsObjectType(VARTYPE type) { return type == VT_UNKNOWN || type == VT_DISPATCH; }

// Base types with a stream form, as plain values and as array elements.
static bool HasForm(VARTYPE base, bool inArray) {
  // VT_EMPTY and VT_NULL have no payload and stand only as plain values; VT_VARIANT stands only as
  // an array's element type. Types not named here have a form if ValueSize knows a size for them.
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      return !inArray;
    case VT_VARIANT:
      return inArray;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return true;
    default:
      return ValueSize(base) != 0;
  }
}

// The fewest bytes one element's form takes, to bound counts read from a stream.
static ULONGLONG MinimumFormSize(VARTYPE base) {
  if (base == VT_BSTR) return 4;
  // A nested variant takes at least its 16-bit type, which is all that VT_EMPTY writes.
  if (base == VT_VARIANT) return 2;
  if (IsObjectType(base)) return 16;
  return ValueSize(base);
}

// The slot is the address of the element, not its value: for a string a pointer to the BSTR, for
// an object a pointer to the interface pointer. A VT_VARIANT element goes back into
// StreamWriteVariant and so counts towards the depth limit.
static HRESULT WriteElement(IStream* stream, VARTYPE base, const void* slot) {
  if (base == VT_BSTR) return WriteString(stream, *static_cast<BSTR const*>(slot));
  if (base == VT_VARIANT) return StreamWriteVariant(stream, *static_cast<const VARIANT*>(slot));
  if (IsObjectType(base)) return SaveObject(*static_cast<IUnknown* const*>(slot), stream, FALSE);
  return BqStreamWrite(stream, slot, static_cast<ULONG>(ValueSize(base)));
}

// Reads one element into a zeroed slot.
static HRESULT ReadElement(IStream* stream, VARTYPE base, void* slot,
                           std::span<const CLSID> allowedClasses) {
  if (base == VT_BSTR) return ReadString(stream, static_cast<BSTR*>(slot));
  if (base == VT_VARIANT)
    return StreamReadVariant(stream, static_cast<VARIANT*>(slot), allowedClasses);
  if (IsObjectType(base)) {
    // The interface asked for must match the pointer type the slot is later used as. The allowed
    // classes are passed on through every nested array, so they apply at any depth.
    return LoadObject(static_cast<void**>(slot), base == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                      stream, nullptr, allowedClasses);
  }
  return BqStreamRead(stream, slot, static_cast<ULONG>(ValueSize(base)), nullptr);
}

static HRESULT WriteArray(IStream* stream, VARTYPE base, SAFEARRAY* array) {
  if (!array) {
    // A NULL array is kept as a lower bound of 0 and the count 0xFFFFFFFF.
    HRESULT hr = StreamWriteInt32(stream, 0);
    return SUCCEEDED(hr) ? StreamWriteInt32(stream, -1) : hr;
  }
  if (SafeArrayGetDim(array) != 1) return DISP_E_BADVARTYPE;
  const ULONG count = array->rgsabound[0].cElements;
  // This count is the mark for a NULL array and would be read back as one.
  if (count == 0xFFFFFFFFu) return DISP_E_BADVARTYPE;
  HRESULT hr = StreamWriteInt32(stream, array->rgsabound[0].lLbound);
  if (SUCCEEDED(hr)) hr = StreamWriteInt32(stream, static_cast<LONG>(count));
  if (FAILED(hr)) return hr;
  void* data = nullptr;
  hr = SafeArrayAccessData(array, &data);
  if (FAILED(hr)) return hr;
  // Elements of fixed size lie side by side and go out as one block; the others need a form of
  // their own, one by one.
  if (ValueSize(base) != 0 && !IsObjectType(base) && base != VT_BSTR && base != VT_VARIANT) {
    hr = BqStreamWrite(stream, data, static_cast<ULONG>(count * ValueSize(base)));
  } else {
    const std::size_t size = array->cbElements;
    for (ULONG i = 0; i < count && SUCCEEDED(hr); ++i) {
      hr = WriteElement(stream, base, static_cast<const BYTE*>(data) + i * size);
    }
  }
  // Reached after a failed write as well, because the access above locks the array and must be
  // paired with this call.
  SafeArrayUnaccessData(array);
  return hr;
}

static HRESULT ReadArray(IStream* stream, VARTYPE base, SAFEARRAY** outArray,
                         std::span<const CLSID> allowedClasses) {
  *outArray = nullptr;
  LONG lowerBound = 0;
  LONG rawCount = 0;
  HRESULT hr = StreamReadInt32(stream, &lowerBound);
  if (SUCCEEDED(hr)) hr = StreamReadInt32(stream, &rawCount);
  if (FAILED(hr)) return hr;
  const ULONG count = static_cast<ULONG>(rawCount);
  // The lower bound is dropped here; the result is a null array, and the caller still sets the
  // array type.
  if (count == 0xFFFFFFFFu) return S_OK;
  ULONGLONG left = 0;
  hr = StreamBytesLeft(stream, &left);
  if (FAILED(hr)) return hr;
  // The product is taken in 64 bits so that it cannot wrap. For 0x40000000 elements of 4 bytes it
  // is 0x100000000, which is refused even if the stream is that long, since the block read below
  // passes its size as a ULONG.
  const ULONGLONG least = ULONGLONG{count} * MinimumFormSize(base);
  if (least > left || least > 0xFFFFFFFFull) return kStreamTruncated;
  persist::SafeArrayHolder array(SafeArrayCreateVector(base, lowerBound, count));
  if (!array.Get()) return E_OUTOFMEMORY;
  void* data = nullptr;
  hr = SafeArrayAccessData(array.Get(), &data);
  if (FAILED(hr)) return hr;
  if (!IsObjectType(base) && base != VT_BSTR && base != VT_VARIANT) {
    hr = BqStreamRead(stream, data, static_cast<ULONG>(count * ValueSize(base)), nullptr);
  } else {
    const std::size_t size = array.Get()->cbElements;
    for (ULONG i = 0; i < count && SUCCEEDED(hr); ++i) {
      hr = ReadElement(stream, base, static_cast<BYTE*>(data) + i * size, allowedClasses);
    }
  }
  // Must come before the holder can destroy the array on the failure path, as a locked array
  // cannot be destroyed.
  SafeArrayUnaccessData(array.Get());
  if (FAILED(hr)) return hr;
  *outArray = array.Detach();
  return S_OK;
}

HRESULT StreamWriteVariant(IStream* stream, const VARIANT& value) {
  if (!stream) return E_POINTER;
  VariantDepthGuard depth;
  if (depth.TooDeep()) return DISP_E_BADVARTYPE;
  const VARTYPE type = value.vt;
  const VARTYPE base = type & VT_TYPEMASK;
  const bool isArray = (type & VT_ARRAY) != 0;
  // Only a base type with an optional VT_ARRAY passes, so VT_BYREF is refused before anything is
  // written. For 0x2003 the base is VT_I4 and isArray is true.
  if ((type & ~(VT_TYPEMASK | VT_ARRAY)) != 0 || !HasForm(base, isArray)) {
    return DISP_E_BADVARTYPE;
  }
  HRESULT hr = StreamWriteInt16(stream, static_cast<SHORT>(type));
  if (FAILED(hr)) return hr;
  if (isArray) return WriteArray(stream, base, value.parray);
  if (base == VT_EMPTY || base == VT_NULL) return S_OK;
  if (base == VT_BSTR) return WriteString(stream, value.bstrVal);
  if (IsObjectType(base)) return SaveObject(value.punkVal, stream, FALSE);
  return WriteElement(stream, base, &value.llVal);
}

HRESULT StreamReadVariant(IStream* stream, VARIANT* outValue,
                          std::span<const CLSID> allowedClasses) {
  if (!outValue) return E_POINTER;
  // Done before the other checks, so each later failure leaves VT_EMPTY. VariantInit releases
  // nothing, so the caller must pass a variant that owns nothing.
  VariantInit(outValue);
  if (!stream) return E_POINTER;
  VariantDepthGuard depth;
  if (depth.TooDeep()) return STG_E_DOCFILECORRUPT;
  SHORT rawType = 0;
  HRESULT hr = StreamReadInt16(stream, &rawType);
  if (FAILED(hr)) return hr;
  const VARTYPE type = static_cast<VARTYPE>(rawType);
  const VARTYPE base = type & VT_TYPEMASK;
  const bool isArray = (type & VT_ARRAY) != 0;
  if ((type & ~(VT_TYPEMASK | VT_ARRAY)) != 0 || !HasForm(base, isArray)) {
    return STG_E_DOCFILECORRUPT;
  }
  VARIANT value;
  VariantInit(&value);
  if (isArray) {
    hr = ReadArray(stream, base, &value.parray, allowedClasses);
  } else if (base == VT_BSTR) {
    hr = ReadString(stream, &value.bstrVal);
  } else if (base != VT_EMPTY && base != VT_NULL) {
    hr = ReadElement(stream, base, &value.llVal, allowedClasses);
  }
  if (FAILED(hr)) return hr;
  // The type is set only once the payload has been read. The copy below then hands any string,
  // array or object to the caller, so the local must not be cleared.
  value.vt = type;
  *outValue = value;
  return S_OK;
}

}  // namespace ltv::platform
