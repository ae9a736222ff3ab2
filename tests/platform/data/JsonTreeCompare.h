// Deep comparison of two JSON trees, for the tests and the fuzz target of the plain reader.
#pragma once

#include <cstring>
#include <memory>
#include <variant>

#include "platform/data/JsonDocument.h"

namespace ltv::test {

// True when both trees hold the same kinds and values in the same order (numbers bit for bit,
// so 0 and -0.0 and 1 and 1.0 differ).
inline bool SameTree(const platform::json::Value& a, const platform::json::Value& b) {
  using namespace platform::json;
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<double>(&a)) {
    const double y = std::get<double>(b);
    return std::memcmp(x, &y, sizeof y) == 0;
  }
  if (const auto* x = std::get_if<std::shared_ptr<ObjectNode>>(&a)) {
    const auto& members = (*x)->Members();
    const auto& others = std::get<std::shared_ptr<ObjectNode>>(b)->Members();
    if (members.size() != others.size()) return false;
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].name != others[i].name || !SameTree(members[i].value, others[i].value)) {
        return false;
      }
    }
    return true;
  }
  if (const auto* x = std::get_if<std::shared_ptr<ArrayNode>>(&a)) {
    const auto& elements = (*x)->elements;
    const auto& others = std::get<std::shared_ptr<ArrayNode>>(b)->elements;
    if (elements.size() != others.size()) return false;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      if (!SameTree(elements[i], others[i])) return false;
    }
    return true;
  }
  return a == b;
}

// Parse and the JSON library's reader agree on `text`: the same result, the same error text
// and the same tree.
inline bool ParsersAgree(std::string_view text) {
  platform::json::Value ours;
  platform::json::Value library;
  std::u16string ourError;
  std::u16string libraryError;
  const HRESULT ourResult = platform::json::Parse(text, ours, ourError);
  const HRESULT libraryResult = platform::json::ParseWithLibrary(text, library, libraryError);
  return ourResult == libraryResult && ourError == libraryError &&
         (FAILED(ourResult) || SameTree(ours, library));
}

}  // namespace ltv::test
