// EnumBSTR: the string enumerator over its own copy of an array of BSTRs.
#pragma once

#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/ComObject.h"
#include "frame/HeapArray.h"

namespace ltv {

// Hands out new copies of the strings it copied from its builder's array.
class EnumBSTR final : public ComObject<EnumBSTR, IEnumBSTR> {
 public:
  static constexpr const OLECHAR* kClassName = u"EnumBSTR";

  // Copies every string of `strings`, which stay the caller's. Throws std::bad_alloc when
  // memory runs out.
  explicit EnumBSTR(const HeapArray<BSTR>& strings);

  HRESULT Next(BSTR* outText) override;
  HRESULT Reset() override;

 private:
  ~EnumBSTR() override;

  int m_cursor = 0;
  HeapArray<BSTR> m_strings;
};

}  // namespace ltv
