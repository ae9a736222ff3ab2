// AnswerLimits: what the connection keeps from one server answer at most, and the error a
// refused answer leaves for the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"

namespace ltv {

// The longest text (in UTF-16 units) that the connection takes from a server's answer as a URL
// or a name: longer than any URL a server or a client uses, so a longer one is an answer to
// refuse, not a text to keep.
inline constexpr std::size_t kMaxAnswerTextLength = 32 * 1024;
// The most services one listing keeps; a listing that names more is refused.
inline constexpr LONG kMaxListedServices = 1000000;

// The entry `name` as an error text shows it: at most 64 characters (then "..."), each control
// character as "\xNN".
std::u16string ShownEntryName(std::u16string_view name);

// Installs an error object with `text` for the calling thread and returns `hr`.
HRESULT ReportAnswerError(HRESULT hr, std::u16string_view text);
// `hr` for a listed entry that cannot be kept, with `format` ("%s" the shown name) as its text;
// E_OUTOFMEMORY passes on without one.
HRESULT ReportRefusedEntry(HRESULT hr, const char16_t* format, std::u16string_view name);

}  // namespace ltv
