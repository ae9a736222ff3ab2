// HxCoreLib: the core library's connection-string splitter.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ComTypes.h"

namespace ltv::platform {

// One "key=value" pair of a connection string: NUL-terminated texts inside the parsed copy.
struct ConnectStrToken {
  OLECHAR* key;
  OLECHAR* value;
};

class LTV_PLATFORM_API HxCoreLib {
 public:
  // Splits `text` (a writable copy that must outlive the tokens; separators are overwritten
  // with NUL) into its pairs, in order, appending one token per pair to `outTokens`. Pairs are
  // separated by ';' and a pair's key and value by its first '=', so a value may hold '='.
  // Nothing is trimmed or unquoted; empty pairs, pairs without '=' and pairs with an empty key
  // are skipped. Returns the number of tokens appended.
  static LONG ParseConnectString(std::u16string& text, std::vector<ConnectStrToken>& outTokens);
};

}  // namespace ltv::platform
