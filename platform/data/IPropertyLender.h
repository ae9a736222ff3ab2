// IPropertyLender: the library's own read of the platform's property set, lending the values
// it holds instead of copying them. Not offered to hosts; foreign sets go through IPropertySet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/String.h"
#include "platform/data/IPropertySet.h"

namespace ltv::platform {

// A property name to look up, its length in code units and its WideHashNoCase, counted once:
// at compile time for the library's fixed key names (ASCII, which a constant can fold).
struct PropertyName {
  // A name known at compile time; a name beyond ASCII does not compile.
  consteval PropertyName(const char16_t* name)  // NOLINT: converts from a key on purpose
      : text(name), length(std::char_traits<char16_t>::length(name)), hash(AsciiHash(name)) {}
  // A name known at run time: its hash is made only if a lookup needs it.
  static PropertyName Runtime(const char16_t* name) {
    return PropertyName(name, std::char_traits<char16_t>::length(name));
  }

  const char16_t* text;  // NUL-terminated, not NULL
  std::size_t length;
  std::uint64_t hash;  // 0: not made yet

 private:
  PropertyName(const char16_t* name, std::size_t units) : text(name), length(units), hash(0) {}

  // What WideHashNoCase gives for an ASCII text, worked out the same way: four folded units a
  // word, the first in the low bits.
  static consteval std::uint64_t AsciiHash(const char16_t* name) {
    const std::size_t units = std::char_traits<char16_t>::length(name);
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < units; i += 4) {
      std::uint64_t word = 0;
      for (std::size_t k = 0; k < 4 && i + k < units; ++k) {
        char16_t c = name[i + k];
        if (c >= 0x80) throw "a key name known at compile time is ASCII";
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
        word |= std::uint64_t{c} << (16 * k);
      }
      value = WideHashMix(value, word);
    }
    return WideHashFinish(value, units);
  }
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
  // past it. Names match as GetProperty matches them; a name's hash, when not 0, is its
  // WideHashNoCase.
  virtual HRESULT VisitProperties(const ltv::platform::PropertyName* names, ULONG count,
                                  ltv::platform::PropertyVisitor visit, void* context) = 0;
};
template <>
constexpr const IID& IidOf<IPropertyLender>() {
  return IID_IPropertyLender;
}
