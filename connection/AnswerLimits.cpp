// AnswerLimits: the shown names and the error objects of refused answers.
#include "connection/AnswerLimits.h"

#include <string>

#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"

namespace ltv {

// Turns a server entry that cannot be kept into an error object for the calling thread. The
// entry's name is first cut and its control characters escaped, then formatted into a text, and
// that text is installed while the caller's HRESULT passes through unchanged.
std::u16string ShownEntryName(std::u16string_view name) {
  constexpr std::size_t kShown = 64;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string shown;
  for (std::size_t i = 0; i < name.size() && i < kShown; ++i) {
    const char16_t c = name[i];
    // A line feed (0x0A) becomes the four characters \x0A. The limit of 64 counts characters of
    // the name, so escapes can make the result longer.
    if (c < 0x20 || c == 0x7f) {
      shown += u"\\x";
      shown += kHex[(c >> 4) & 0xF];
      shown += kHex[c & 0xF];
    } else {
      shown += c;
    }
  }
  if (name.size() > kShown) shown += u"...";
  return shown;
}

HRESULT ReportAnswerError(HRESULT hr, std::u16string_view text) {
  ComPtr<ICreateErrorInfo> creator;
  if (FAILED(CreateErrorInfo(creator.Put())) || !creator) return hr;
  // The copy supplies the terminating null that SetDescription needs and a string_view does not
  // promise.
  const std::u16string description(text);
  creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
  ComPtr<IErrorInfo> error;
  if (SUCCEEDED(creator.As(error.Put()))) SetErrorInfo(0, error.Get());
  return hr;
}

HRESULT ReportRefusedEntry(HRESULT hr, const char16_t* format, std::u16string_view name) try {
  if (hr == E_OUTOFMEMORY) return hr;
  return ReportAnswerError(hr, platform::String::Format(format, ShownEntryName(name)));
} catch (...) {
  return hr;
}

}  // namespace ltv
