// ValueLists: the text comparison and the string enumerator.
#include "model/ValueLists.h"

#include "frame/EnumBSTR.h"
#include "platform/core/String.h"

namespace ltv::detail {

// Compares text without regard to case and wraps a text list in an enumerator, turning exceptions
// into an HRESULT.
bool EqualsNoCase(BSTR text, const char16_t* expected) {
  return platform::WideCompareNoCase(text ? text : u"", expected) == 0;
}

HRESULT MakeTextEnumerator(const std::vector<Bstr>& texts, IEnumBSTR** outEnum) try {
  RETURN_IF_NULL_ARG(outEnum);
  *outEnum = nullptr;
  // Collects the pointers the list's Bstr objects hold, so `texts` must stay unchanged until the
  // enumerator is built.
  HeapArray<BSTR> strings;
  for (const Bstr& text : texts) {
    if (!strings.InsertAt(text.Get(), -1)) return E_OUTOFMEMORY;
  }
  *outEnum = MakeObject<EnumBSTR>(strings).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv::detail
