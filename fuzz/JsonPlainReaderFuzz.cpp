// Fuzz target of the plain JSON reader: for any bytes, Parse gives what the JSON library's
// reader gives (result, error text and tree).
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/platform/data/JsonTreeCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  if (!ltv::test::ParsersAgree(std::string_view(reinterpret_cast<const char*>(data), size))) {
    std::abort();
  }
  return 0;
}
