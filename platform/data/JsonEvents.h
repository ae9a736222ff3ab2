// JsonEvents: a JSON text read as a stream of events, for a reader that keeps only what it needs
// of a large answer instead of a tree of it.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace ltv::platform::json {

// Receives the events of one parse in document order. A handler that returns false stops the
// parse.
class LTV_PLATFORM_API JsonEvents {
 public:
  virtual ~JsonEvents() = default;
  // A string, number or boolean as the text a string getter of the tree reads for it (a number
  // in its shortest JSON text, "true" or "false"); nullptr for null. The text may be moved from.
  virtual bool Scalar(std::string* text) = 0;
  virtual bool Key(std::string& name) = 0;
  virtual bool StartObject() = 0;
  virtual bool EndObject() = 0;
  virtual bool StartArray() = 0;
  virtual bool EndArray() = 0;

  // A number: its value beside the text Scalar would get. By default handed to Scalar.
  virtual bool Number(double value, std::string* text) {
    static_cast<void>(value);
    return Scalar(text);
  }
  // The longest string, in UTF-16 code units as a BSTR counts them, that the handler takes
  // whole. A longer string or key is never held by the parse: LongString gets its full length,
  // then Scalar or Key its first LongestString() units (the rest of it is skipped unread).
  virtual std::size_t LongestString() const { return std::numeric_limits<std::size_t>::max(); }
  virtual bool LongString(std::size_t units) {
    static_cast<void>(units);
    return true;
  }
};

// Parses `text` (UTF-8) by the rules of the tree's parse (the same depth limit, numbers, errors
// and texts) and hands its events to `events`. S_FALSE when a handler stopped the parse;
// E_JSON_SYNTAX or E_JSON_TOO_DEEP with a description in `outError`.
LTV_PLATFORM_API HRESULT ParseEvents(std::string_view text, JsonEvents& events,
                                     std::u16string& outError);

}  // namespace ltv::platform::json
