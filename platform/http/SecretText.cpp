// SecretText: wiped storage for secrets.
#include "platform/http/SecretText.h"

#include <string.h>

namespace ltv::platform {

void WipeBytes(void* data, std::size_t size) {
  if (data && size) explicit_bzero(data, size);
}

void SecretText::Clear() {
  // Wipe the whole capacity: a shorter text may have replaced a longer one in place.
  WipeBytes(m_text.data(), m_text.capacity());
  m_text.clear();
}

void SecretText::Assign(std::string_view text) {
  Clear();
  std::string fresh;
  fresh.reserve(text.size() + 1);
  fresh.assign(text);
  WipeBytes(m_text.data(), m_text.capacity());
  m_text.swap(fresh);
  WipeBytes(fresh.data(), fresh.capacity());
}

}  // namespace ltv::platform
