// BSTR allocation: a 32-bit byte length before the first character and a 16-bit NUL after the data.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"

namespace ltv::platform {

namespace {

// The block in front of a BSTR. The length word sits right before the first character; the
// padding keeps the characters 8-byte aligned.
struct BstrHeader {
  std::uint32_t padding;
  std::uint32_t byteLength;
};

}  // namespace

static_assert(sizeof(BstrHeader) == 8);

static BstrHeader* HeaderOf(BSTR text) {
  return reinterpret_cast<BstrHeader*>(reinterpret_cast<char*>(text) - sizeof(BstrHeader));
}

// A new BSTR of `byteLength` bytes copied from `bytes` (zero-filled when NULL), or NULL when the
// length cannot be represented or memory runs out.
static BSTR AllocateBytes(const void* bytes, std::size_t byteLength) {
  constexpr std::size_t kMax =
      std::numeric_limits<std::uint32_t>::max() - sizeof(BstrHeader) - sizeof(OLECHAR) - 1;
  if (byteLength > kMax) return nullptr;
  // One spare byte after the 16-bit NUL: with odd-length data a reader that scans whole code
  // units still meets a zero unit.
  const std::size_t total = sizeof(BstrHeader) + byteLength + 1 + sizeof(OLECHAR);
  auto* header = static_cast<BstrHeader*>(std::malloc(total));
  if (!header) return nullptr;
  header->padding = 0;
  header->byteLength = static_cast<std::uint32_t>(byteLength);
  char* data = reinterpret_cast<char*>(header + 1);
  if (bytes) {
    std::memmove(data, bytes, byteLength);
  } else {
    std::memset(data, 0, byteLength);
  }
  std::memset(data + byteLength, 0, 1 + sizeof(OLECHAR));
  return reinterpret_cast<BSTR>(data);
}

// Replaces *target with a new copy; the old string is freed only after the copy exists, so the
// new text may point into the old one.
static INT Replace(BSTR* target, const void* bytes, std::size_t byteLength) {
  if (!target) return FALSE;
  BSTR fresh = AllocateBytes(bytes, byteLength);
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

}  // namespace ltv::platform

using namespace ltv::platform;

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
  if (!text) return nullptr;
  return AllocateBytes(text, WideLength(text) * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return AllocateBytes(text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
  return AllocateBytes(bytes, byteLength);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!text) {
    if (!target) return FALSE;
    SysFreeString(*target);
    *target = nullptr;
    return TRUE;
  }
  return Replace(target, text, WideLength(text) * sizeof(OLECHAR));
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  return Replace(target, text, static_cast<std::size_t>(length) * sizeof(OLECHAR));
}

void SysFreeString(BSTR text) {
  if (text) std::free(HeaderOf(text));
}

UINT SysStringLen(BSTR text) { return text ? HeaderOf(text)->byteLength / sizeof(OLECHAR) : 0; }

UINT SysStringByteLen(BSTR text) { return text ? HeaderOf(text)->byteLength : 0; }

}  // extern "C"
