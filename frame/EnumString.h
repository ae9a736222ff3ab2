// EnumString: a string collector that turns into a string enumerator.
#pragma once

#include <memory>

#include "LTVClient/frame/IEnumBSTR.h"
#include "frame/ComObject.h"
#include "platform/core/String.h"

namespace ltv {

// Collects strings one at a time and hands them over to an IEnumBSTR enumerator.
class EnumString {
 public:
  class EnumBSTRImpl;

  EnumString() = default;
  virtual ~EnumString();
  EnumString(const EnumString&) = delete;
  EnumString& operator=(const EnumString&) = delete;

  // The collected strings, created empty on first use; add to them with Insert at the end.
  // Throws std::bad_alloc when memory runs out.
  platform::StringArray& EnsureArray();
  // Appends a string; throws std::bad_alloc when memory runs out.
  void Add(const OLECHAR* text);

  // A new enumerator that takes the collected strings over (this collector starts empty again);
  // the caller owns its reference. With nullWhenEmpty, no strings give NULL and S_OK.
  // E_POINTER for NULL; E_OUTOFMEMORY when the enumerator cannot be made (the strings stay).
  HRESULT GetEnumerator(IEnumBSTR** outEnum, bool nullWhenEmpty);

 private:
  std::unique_ptr<platform::StringArray> m_strings;
};

// The enumerator EnumString hands out; it owns the strings it was given (possibly none).
class EnumString::EnumBSTRImpl final : public ComObject<EnumBSTRImpl, IEnumBSTR> {
 public:
  static constexpr const OLECHAR* kClassName = u"EnumBSTRImpl";

  explicit EnumBSTRImpl(std::unique_ptr<platform::StringArray> strings);

  HRESULT Next(BSTR* outText) override;
  HRESULT Reset() override;

 private:
  ~EnumBSTRImpl() override = default;

  std::unique_ptr<platform::StringArray> m_strings;
  int m_cursor = 0;
};

}  // namespace ltv
