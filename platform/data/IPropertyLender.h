// IPropertyLender: the library's own read of the platform's property set, lending the values
// it holds instead of copying them. Not offered to hosts; foreign sets go through IPropertySet.
#pragma once

#include <cstddef>
#include <string>

#include "platform/data/IPropertySet.h"

namespace ltv::platform {

// A property name to look up and its length in code units, counted once: at compile time for
// the library's fixed key names.
struct PropertyName {
  // `name` is a NUL-terminated text, not NULL.
  constexpr PropertyName(const char16_t* name)  // NOLINT: converts from a key on purpose
      : text(name), length(std::char_traits<char16_t>::length(name)) {}

  const char16_t* text;
  std::size_t length;
};

// Handed each value a set holds: the index of its name and the value, lent for the call only.
// Answers false to stop the visit.
using PropertyVisitor = bool (*)(void* context, std::size_t index, const VARIANT& value);

}  // namespace ltv::platform

inline constexpr IID IID_IPropertyLender = {
    0x6C1D0E53, 0x2B7A, 0x4F08, {0x9E, 0x41, 0x5A, 0xC2, 0x7D, 0x13, 0x88, 0x0B}};
struct IPropertyLender : IUnknown {
  using BaseInterface = IUnknown;
  // Calls `visit` for each of the `count` names the set holds, in the order of `names`, with
  // the value the set holds (no copy). The values stay valid until this call returns, even
  // when `visit` changes the set (which then changes a list of its own); they must not be kept
  // past it. Names match as GetProperty matches them.
  virtual HRESULT VisitProperties(const ltv::platform::PropertyName* names, ULONG count,
                                  ltv::platform::PropertyVisitor visit, void* context) = 0;
};
template <>
constexpr const IID& IidOf<IPropertyLender>() {
  return IID_IPropertyLender;
}
