// HxCoreLib: the connection-string splitter.
#include "platform/core/HxCoreLib.h"

namespace ltv::platform {

// Cuts a connection string in place and collects pointers into it, so the string must not be
// changed or moved while the tokens are in use.
LONG HxCoreLib::ParseConnectString(std::u16string& text, std::vector<ConnectStrToken>& outTokens) {
  LONG added = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(u';', start);
    if (end == std::u16string::npos) end = text.size();
    const std::size_t equals = text.find(u'=', start);
    // The '=' search can run past this pair: in "a;b=1" the first part must not claim the second's
    // '='.
    if (equals != std::u16string::npos && equals < end && equals > start) {
      if (end < text.size()) text[end] = u'\0';
      text[equals] = u'\0';
      outTokens.push_back({text.data() + start, text.data() + equals + 1});
      ++added;
    }
    start = end + 1;
  }
  return added;
}

}  // namespace ltv::platform
