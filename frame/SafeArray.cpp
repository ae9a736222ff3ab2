// SafeArray: locking, counting and accessing the viewed array.
#include "frame/SafeArray.h"

#include "platform/com/ComApi.h"

namespace ltv {

// Copies the VARIANT's type and pointer, not the array, and locks what they lead to; the
// destructor follows the same copy to unlock, so a by-reference array pointer must stay unchanged
// meanwhile.
SafeArray::SafeArray(const VARIANT& source) : m_sourceType(source.vt) {
  VariantInit(&m_view);
  m_view.vt = source.vt;
  // byref shares its union with parray and pparray, so one copy serves both forms.
  m_view.byref = source.byref;
  if (SAFEARRAY* array = Array()) SafeArrayLock(array);
}

SafeArray::~SafeArray() {
  if (SAFEARRAY* array = Array()) SafeArrayUnlock(array);
}

SAFEARRAY* SafeArray::Array() const {
  if (!(m_sourceType & VT_ARRAY)) return nullptr;
  if (m_sourceType & VT_BYREF) return m_view.pparray ? *m_view.pparray : nullptr;
  return m_view.parray;
}

ULONG SafeArray::GetCount() const {
  const SAFEARRAY* array = Array();
  return array ? array->rgsabound[0].cElements : m_fallbackCount;
}

void* SafeArray::AccessData() {
  SAFEARRAY* array = Array();
  if (!array) return m_fallbackData;
  void* data = nullptr;
  // Takes a second lock on top of the constructor's, which UnaccessData releases.
  if (FAILED(SafeArrayAccessData(array, &data))) return nullptr;
  return data;
}

void SafeArray::UnaccessData() {
  if (SAFEARRAY* array = Array()) SafeArrayUnaccessData(array);
}

}  // namespace ltv
