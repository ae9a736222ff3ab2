// StringHolder: a wide text with its narrow form, made on first use.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/com/ComTypes.h"

namespace ltv {

// Borrows a wide text and gives its narrow form in the C runtime's current locale, for the C
// library's number parsing.
class StringHolder {
 public:
  explicit StringHolder(const OLECHAR* wide) : m_wide(wide) {}
  StringHolder(const StringHolder&) = delete;
  StringHolder& operator=(const StringHolder&) = delete;

  const OLECHAR* GetWide() const { return m_wide; }
  // The zero-terminated narrow form (characters without one become '?'), made on the first
  // call and the same buffer afterwards; NULL for a NULL text. Throws CNewException when
  // memory runs out.
  char* GetNarrow();
  // The byte size of the narrow buffer, its terminator included; 0 before GetNarrow.
  std::size_t NarrowSize() const { return m_narrowSize; }

 private:
  std::unique_ptr<char[]> m_narrow;
  std::size_t m_narrowSize = 0;
  const OLECHAR* m_wide;
};

}  // namespace ltv
