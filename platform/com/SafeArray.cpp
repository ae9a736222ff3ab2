// SAFEARRAY: creation, element ownership, lock counting, bounds-checked access, copy and redim.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/ComApi.h"
#include "platform/com/VarTypes.h"

namespace ltv::platform {

namespace {

// Hidden words in front of every descriptor this layer allocates; the element type sits right
// before the descriptor, where FADF_HAVEVARTYPE says to look for it.
struct ArrayPrefix {
  std::uint32_t reserved[3];
  std::uint32_t type;
};

}  // namespace

static_assert(sizeof(ArrayPrefix) % alignof(SAFEARRAY) == 0);

constexpr ULONG kMaxLocks = 0xFFFF;

static ArrayPrefix* PrefixOf(SAFEARRAY* array) { return reinterpret_cast<ArrayPrefix*>(array) - 1; }

static std::size_t DescriptorSize(UINT dims) {
  return offsetof(SAFEARRAY, rgsabound) + dims * sizeof(SAFEARRAYBOUND);
}

static SAFEARRAY* AllocateDescriptor(UINT dims) {
  void* block = std::calloc(1, sizeof(ArrayPrefix) + DescriptorSize(dims));
  if (!block) return nullptr;
  return reinterpret_cast<SAFEARRAY*>(static_cast<ArrayPrefix*>(block) + 1);
}

static void FreeDescriptor(SAFEARRAY* array) { std::free(PrefixOf(array)); }

// The element count over all dimensions; false when it does not fit memory.
static bool CountElements(const SAFEARRAY* array, std::size_t& outCount) {
  std::size_t count = 1;
  for (UINT i = 0; i < array->cDims; ++i) {
    const std::size_t n = array->rgsabound[i].cElements;
    if (n != 0 && count > std::numeric_limits<std::size_t>::max() / n) return false;
    count *= n;
  }
  if (array->cbElements != 0 &&
      count > std::numeric_limits<std::size_t>::max() / array->cbElements) {
    return false;
  }
  outCount = count;
  return true;
}

static std::size_t ElementCount(const SAFEARRAY* array) {
  std::size_t count = 0;
  CountElements(array, count);
  return count;
}

static void* Slot(const SAFEARRAY* array, std::size_t index) {
  return static_cast<char*>(array->pvData) + index * array->cbElements;
}

// The interface stored in a slot of an FADF_UNKNOWN or FADF_DISPATCH array.
static IUnknown* InterfaceAt(const SAFEARRAY* array, void* stored) {
  if (array->fFeatures & FADF_DISPATCH) return static_cast<IDispatch*>(stored);
  return static_cast<IUnknown*>(stored);
}

static bool HoldsInterfaces(const SAFEARRAY* array) {
  return (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) != 0;
}

// Frees what elements [from, to) own and zeroes them.
static bool HoldsPlainData(const SAFEARRAY* array) {
  return (array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT)) == 0;
}

static void ReleaseElements(SAFEARRAY* array, std::size_t from, std::size_t to) {
  // Plain data owns nothing: one pass zeroes it.
  if (HoldsPlainData(array)) {
    if (to > from) std::memset(Slot(array, from), 0, (to - from) * array->cbElements);
    return;
  }
  for (std::size_t i = from; i < to; ++i) {
    void* slot = Slot(array, i);
    if (array->fFeatures & FADF_BSTR) {
      SysFreeString(*static_cast<BSTR*>(slot));
    } else if (HoldsInterfaces(array)) {
      if (void* stored = *static_cast<void**>(slot)) InterfaceAt(array, stored)->Release();
    } else if (array->fFeatures & FADF_VARIANT) {
      VariantClear(static_cast<VARIANT*>(slot));
    }
    std::memset(slot, 0, array->cbElements);
  }
}

// Copies one element value into a zeroed slot, giving the slot its own reference or copy.
static HRESULT CopyElementInto(const SAFEARRAY* array, void* slot, const void* value) {
  if (array->fFeatures & FADF_BSTR) {
    const BSTR text = *static_cast<const BSTR*>(value);
    if (!text) return S_OK;
    BSTR copy = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
    if (!copy) return E_OUTOFMEMORY;
    *static_cast<BSTR*>(slot) = copy;
    return S_OK;
  }
  if (HoldsInterfaces(array)) {
    void* stored = *static_cast<void* const*>(value);
    if (stored) InterfaceAt(array, stored)->AddRef();
    *static_cast<void**>(slot) = stored;
    return S_OK;
  }
  if (array->fFeatures & FADF_VARIANT) {
    VariantInit(static_cast<VARIANT*>(slot));
    return VariantCopy(static_cast<VARIANT*>(slot), static_cast<const VARIANT*>(value));
  }
  std::memcpy(slot, value, array->cbElements);
  return S_OK;
}

// The element index of `indices` (indices[0] is the first dimension and varies fastest).
static HRESULT ElementIndex(const SAFEARRAY* array, const LONG* indices, std::size_t& outIndex) {
  std::size_t index = 0;
  std::size_t stride = 1;
  for (UINT k = 0; k < array->cDims; ++k) {
    const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - k];
    const std::int64_t offset = std::int64_t{indices[k]} - bound.lLbound;
    if (offset < 0 || offset >= std::int64_t{bound.cElements}) return DISP_E_BADINDEX;
    index += static_cast<std::size_t>(offset) * stride;
    stride *= bound.cElements;
  }
  outIndex = index;
  return S_OK;
}

static USHORT FeaturesFor(VARTYPE type) {
  switch (type) {
    case VT_BSTR:
      return FADF_BSTR;
    case VT_UNKNOWN:
      return FADF_UNKNOWN;
    case VT_DISPATCH:
      return FADF_DISPATCH;
    case VT_VARIANT:
      return FADF_VARIANT;
    default:
      return 0;
  }
}

namespace {

// Releases a lock taken by the element functions; the count is known to be above zero.
class ScopedLock {
 public:
  explicit ScopedLock(SAFEARRAY* array) : m_array(array), m_hr(SafeArrayLock(array)) {}
  ~ScopedLock() {
    if (SUCCEEDED(m_hr)) SafeArrayUnlock(m_array);
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;
  HRESULT Result() const { return m_hr; }

 private:
  SAFEARRAY* m_array;
  HRESULT m_hr;
};

}  // namespace

}  // namespace ltv::platform

using namespace ltv::platform;

extern "C" {

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds) {
  const std::size_t elementSize = ValueSize(type);
  if (!bounds || dims == 0 || dims > std::numeric_limits<USHORT>::max() || elementSize == 0) {
    return nullptr;
  }
  SAFEARRAY* array = AllocateDescriptor(dims);
  if (!array) return nullptr;
  PrefixOf(array)->type = type;
  array->cDims = static_cast<USHORT>(dims);
  array->fFeatures = FADF_HAVEVARTYPE | FeaturesFor(type);
  array->cbElements = static_cast<ULONG>(elementSize);
  // The descriptor keeps the bounds in reverse order: rgsabound[0] is the last dimension.
  for (UINT i = 0; i < dims; ++i) array->rgsabound[i] = bounds[dims - 1 - i];
  std::size_t count = 0;
  if (!CountElements(array, count)) {
    FreeDescriptor(array);
    return nullptr;
  }
  // Zeroed memory is a valid empty element of every type (NULL BSTR and pointer, VT_EMPTY).
  array->pvData = std::calloc(count == 0 ? 1 : count, elementSize);
  if (!array->pvData) {
    FreeDescriptor(array);
    return nullptr;
  }
  return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
  SAFEARRAYBOUND bound = {count, lowerBound};
  return SafeArrayCreate(type, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (std::atomic_ref<ULONG>(array->cLocks).load() != 0) return DISP_E_ARRAYISLOCKED;
  ReleaseElements(array, 0, ElementCount(array));
  std::free(array->pvData);
  FreeDescriptor(array);
  return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  std::atomic_ref<ULONG> locks(array->cLocks);
  ULONG current = locks.load();
  do {
    if (current >= kMaxLocks) return E_UNEXPECTED;
  } while (!locks.compare_exchange_weak(current, current + 1));
  return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  std::atomic_ref<ULONG> locks(array->cLocks);
  ULONG current = locks.load();
  do {
    if (current == 0) return E_UNEXPECTED;
  } while (!locks.compare_exchange_weak(current, current - 1));
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** outData) {
  if (!array || !outData) return E_INVALIDARG;
  *outData = nullptr;
  const HRESULT hr = SafeArrayLock(array);
  if (FAILED(hr)) return hr;
  *outData = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) { return SafeArrayUnlock(array); }

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* outValue) {
  if (!array || !indices || !outValue) return E_INVALIDARG;
  std::size_t index = 0;
  HRESULT hr = ElementIndex(array, indices, index);
  if (FAILED(hr)) return hr;
  ScopedLock lock(array);
  if (FAILED(lock.Result())) return lock.Result();
  std::memset(outValue, 0, array->cbElements);
  return CopyElementInto(array, outValue, Slot(array, index));
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
  if (!array || !indices) return E_INVALIDARG;
  // BSTR and interface elements are passed as the pointer itself, which may be NULL.
  const bool byPointer = (array->fFeatures & FADF_BSTR) || HoldsInterfaces(array);
  if (!value && !byPointer) return E_INVALIDARG;
  std::size_t index = 0;
  HRESULT hr = ElementIndex(array, indices, index);
  if (FAILED(hr)) return hr;
  ScopedLock lock(array);
  if (FAILED(lock.Result())) return lock.Result();
  // Build the new element aside first, so a failed copy leaves the old one in place.
  alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)] = {};
  hr = CopyElementInto(array, fresh, byPointer ? static_cast<const void*>(&value) : value);
  if (FAILED(hr)) return hr;
  ReleaseElements(array, index, index + 1);
  std::memcpy(Slot(array, index), fresh, array->cbElements);
  return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* outBound) {
  if (!array || !outBound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  *outBound = array->rgsabound[array->cDims - dim].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* outBound) {
  if (!array || !outBound) return E_INVALIDARG;
  if (dim < 1 || dim > array->cDims) return DISP_E_BADINDEX;
  const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - dim];
  *outBound = static_cast<LONG>(std::int64_t{bound.lLbound} + bound.cElements - 1);
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

UINT SafeArrayGetElemsize(SAFEARRAY* array) { return array ? array->cbElements : 0; }

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* outType) {
  if (!array || !outType) return E_INVALIDARG;
  if (array->fFeatures & FADF_HAVEVARTYPE) {
    *outType = static_cast<VARTYPE>(PrefixOf(array)->type);
  } else if (array->fFeatures & FADF_BSTR) {
    *outType = VT_BSTR;
  } else if (array->fFeatures & FADF_UNKNOWN) {
    *outType = VT_UNKNOWN;
  } else if (array->fFeatures & FADF_DISPATCH) {
    *outType = VT_DISPATCH;
  } else if (array->fFeatures & FADF_VARIANT) {
    *outType = VT_VARIANT;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** outCopy) {
  if (!outCopy) return E_INVALIDARG;
  *outCopy = nullptr;
  if (!source) return S_OK;
  std::size_t count = 0;
  if (!CountElements(source, count)) return E_OUTOFMEMORY;
  SAFEARRAY* copy = AllocateDescriptor(source->cDims);
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, source, DescriptorSize(source->cDims));
  copy->cLocks = 0;
  copy->fFeatures = source->fFeatures &
                    (FADF_HAVEVARTYPE | FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT);
  if (copy->fFeatures & FADF_HAVEVARTYPE) PrefixOf(copy)->type = PrefixOf(source)->type;
  copy->pvData =
      std::calloc(count == 0 ? 1 : count, source->cbElements == 0 ? 1 : source->cbElements);
  if (!copy->pvData) {
    FreeDescriptor(copy);
    return E_OUTOFMEMORY;
  }
  if (HoldsPlainData(copy)) {
    if (count) std::memcpy(copy->pvData, source->pvData, count * source->cbElements);
    *outCopy = copy;
    return S_OK;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const HRESULT hr = CopyElementInto(copy, Slot(copy, i), Slot(source, i));
    if (FAILED(hr)) {
      SafeArrayDestroy(copy);
      return hr;
    }
  }
  *outCopy = copy;
  return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* newBound) {
  if (!array || !newBound) return E_INVALIDARG;
  if (std::atomic_ref<ULONG>(array->cLocks).load() != 0 || (array->fFeatures & FADF_FIXEDSIZE)) {
    return DISP_E_ARRAYISLOCKED;
  }
  // Only the last dimension changes: its elements are the outermost blocks of the data.
  const SAFEARRAYBOUND oldBound = array->rgsabound[0];
  const std::size_t oldCount = ElementCount(array);
  array->rgsabound[0] = *newBound;
  std::size_t newCount = 0;
  if (!CountElements(array, newCount)) {
    array->rgsabound[0] = oldBound;
    return E_OUTOFMEMORY;
  }
  if (newCount > oldCount) {
    void* grown = std::realloc(array->pvData, newCount * array->cbElements);
    if (!grown) {
      array->rgsabound[0] = oldBound;
      return E_OUTOFMEMORY;
    }
    array->pvData = grown;
    std::memset(Slot(array, oldCount), 0, (newCount - oldCount) * array->cbElements);
  } else if (newCount < oldCount) {
    ReleaseElements(array, newCount, oldCount);
    if (void* shrunk =
            std::realloc(array->pvData, (newCount == 0 ? 1 : newCount) * array->cbElements)) {
      array->pvData = shrunk;
    }
  }
  return S_OK;
}

}  // extern "C"
