// DelimitedList: splitting texts at delimiter characters.
#include "platform/core/DelimitedList.h"

#include <string_view>

namespace ltv::platform {

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

DelimitedList::DelimitedList(const char16_t* text, const char16_t* delimiters, bool trimBlanks,
                             bool skipEmpty) {
  const std::u16string_view all(text ? text : u"");
  const std::u16string_view separators(delimiters ? delimiters : u"");
  std::size_t start = 0;
  // The `<=` allows a last pass at the end of the text: "a," gives "a" and an empty token, and an
  // empty or NULL text gives one empty token, unless `skipEmpty` is set.
  while (start <= all.size()) {
    // Without delimiters the whole text is a single token.
    std::size_t end =
        separators.empty() ? std::u16string_view::npos : all.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = all.size();
    std::u16string_view token = all.substr(start, end - start);
    if (trimBlanks) {
      while (!token.empty() && IsBlank(token.front())) token.remove_prefix(1);
      while (!token.empty() && IsBlank(token.back())) token.remove_suffix(1);
    }
    // Tested after trimming, so with both flags set "a, ,b" gives two tokens.
    if (!token.empty() || !skipEmpty) m_tokens.emplace_back(token);
    start = end + 1;
  }
}

String DelimitedList::Get(int index) const {
  if (index < 0 || index >= Count()) return String();
  return m_tokens[static_cast<std::size_t>(index)];
}

String DelimitedList::Join(const char16_t* separator) const {
  String result;
  for (std::size_t i = 0; i < m_tokens.size(); ++i) {
    // A NULL separator joins the tokens with nothing between them.
    if (i > 0 && separator) result += separator;
    result += m_tokens[i];
  }
  return result;
}

}  // namespace ltv::platform
