// StringHolder: the narrow conversion.
#include "frame/StringHolder.h"

#include <cstring>
#include <new>
#include <string>

#include "frame/Unknown.h"
#include "platform/core/String.h"

namespace ltv {

// Converts the borrowed wide text once and keeps the narrow buffer in the holder, which hands out
// the same pointer on later calls, so the caller must not free it.
char* StringHolder::GetNarrow() {
  if (m_narrow) return m_narrow.get();
  if (!m_wide) return nullptr;
  std::string narrow;
  try {
    narrow = platform::WideToNarrow(m_wide);
  } catch (const std::bad_alloc&) {
    throw CNewException();
  }
  const std::size_t size = narrow.size() + 1;
  char* buffer = new (std::nothrow) char[size];
  if (!buffer) throw CNewException();
  std::memcpy(buffer, narrow.c_str(), size);
  m_narrow.reset(buffer);
  m_narrowSize = size;
  return buffer;
}

}  // namespace ltv
