// EnumBSTR: copying the strings in, handing copies out.
#include "frame/EnumBSTR.h"

#include <new>

#include "platform/com/ComApi.h"

namespace ltv {

// Enumerates a private copy of the BSTRs taken at construction, handing out a fresh copy per call.
EnumBSTR::EnumBSTR(const HeapArray<BSTR>& strings) {
  if (!m_strings.CopyStrings(strings)) {
    // The destructor does not run when a constructor throws, so the partial copies are freed here.
    m_strings.FreeStrings();
    throw std::bad_alloc();
  }
}

EnumBSTR::~EnumBSTR() { m_strings.FreeStrings(); }

HRESULT EnumBSTR::Next(BSTR* outText) {
  if (!outText) return E_POINTER;
  *outText = nullptr;
  if (m_cursor >= m_strings.Count()) return S_FALSE;
  const BSTR text = m_strings[m_cursor];
  BSTR copy = SysAllocString(text);
  // A NULL element is returned as NULL with S_OK; only a failed copy is an error, and it leaves
  // the cursor in place.
  if (!copy && text) return E_OUTOFMEMORY;
  ++m_cursor;
  *outText = copy;
  return S_OK;
}

HRESULT EnumBSTR::Reset() {
  m_cursor = 0;
  return S_OK;
}

}  // namespace ltv
