// Fuzz target of the registry hive file parser: any bytes are refused or give a tree that writes
// a file which reads back to the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/registry/RegistryStore.h"

namespace lp = ltv::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 18)) return 0;
  lp::RegistryKey root;
  if (!lp::ParseHive(std::string_view(reinterpret_cast<const char*>(data), size), root)) return 0;
  const std::string written = lp::SerializeHive(root);
  lp::RegistryKey again;
  if (!lp::ParseHive(written, again) || lp::SerializeHive(again) != written) std::abort();
  return 0;
}
