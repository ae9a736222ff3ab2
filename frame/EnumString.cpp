// EnumString: collecting strings and handing them over to an enumerator.
#include "frame/EnumString.h"

#include <utility>

#include "frame/Result.h"
#include "frame/Unknown.h"

namespace ltv {

// Gathers strings in an array created on demand, then moves the whole array into an enumerator
// that makes a new BSTR for each Next.
EnumString::~EnumString() = default;

platform::StringArray& EnumString::EnsureArray() {
  if (!m_strings) m_strings = std::make_unique<platform::StringArray>();
  return *m_strings;
}

// NULL is stored as an empty string, so it still counts as an element; index -1 appends.
void EnumString::Add(const OLECHAR* text) { EnsureArray().Insert(text ? text : u"", -1); }

HRESULT EnumString::GetEnumerator(IEnumBSTR** outEnum, bool nullWhenEmpty) {
  RETURN_IF_NULL_ARG(outEnum);
  *outEnum = nullptr;
  // Without nullWhenEmpty, a collector that was never filled passes a null array on, and the
  // enumerator's Next answers S_FALSE at once.
  if (nullWhenEmpty && (!m_strings || m_strings->Size() == 0)) return S_OK;
  try {
    // The strings move only once the object's memory is there, so a failure keeps them here.
    auto* enumerator = new EnumBSTRImpl(std::move(m_strings));
    *outEnum = static_cast<IEnumBSTR*>(enumerator);
    return S_OK;
  } catch (const CNewException&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return HresultFromCaughtException();
  }
}

EnumString::EnumBSTRImpl::EnumBSTRImpl(std::unique_ptr<platform::StringArray> strings)
    : m_strings(std::move(strings)) {}

HRESULT EnumString::EnumBSTRImpl::Next(BSTR* outText) try {
  RETURN_IF_NULL_ARG(outText);
  *outText = nullptr;
  if (!m_strings || m_cursor >= m_strings->Size()) return S_FALSE;
  BSTR text = m_strings->Get(m_cursor).MakeBSTR();
  RETURN_IF_NULL_ALLOC(text);
  // The cursor moves only once the BSTR exists, so after a failure the next call tries the same
  // string again.
  ++m_cursor;
  *outText = text;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT EnumString::EnumBSTRImpl::Reset() {
  m_cursor = 0;
  return S_OK;
}

}  // namespace ltv
