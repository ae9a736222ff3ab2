// DelimitedList: a text split at delimiter characters into tokens.
#pragma once

#include <vector>

#include "platform/core/String.h"

namespace ltv::platform {

// Splits a text at any of the delimiter characters. With `trimBlanks`, spaces and tabs around
// each token are dropped; with `skipEmpty`, empty tokens (two delimiters in a row, or one at an
// end) are left out.
class LTV_PLATFORM_API DelimitedList {
 public:
  DelimitedList(const char16_t* text, const char16_t* delimiters, bool trimBlanks, bool skipEmpty);

  int Count() const { return static_cast<int>(m_tokens.size()); }
  // The token at `index`, or an empty string out of range.
  String Get(int index) const;
  // The tokens joined with `separator`.
  String Join(const char16_t* separator) const;

 private:
  std::vector<String> m_tokens;
};

}  // namespace ltv::platform
