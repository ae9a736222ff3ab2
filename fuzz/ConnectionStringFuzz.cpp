// Fuzz target: arbitrary UTF-16 text read as a connection string, and what it gave written back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "connection/ConnectionString.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"

static ltv::platform::Encrypt* g_encrypt = nullptr;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv(ltv::platform::kEncryptKeyVariable,
         "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff", 1);
  g_encrypt = new ltv::platform::Encrypt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  }
  IPropertySet* properties = nullptr;
  if (SUCCEEDED(ltv::ReadConnectionString(text.c_str(), static_cast<UINT>(text.size()), *g_encrypt,
                                          &properties))) {
    // Whatever was read must write again, and that string must read again.
    BSTR written = nullptr;
    if (SUCCEEDED(ltv::WriteConnectionString(properties, *g_encrypt, &written))) {
      IPropertySet* again = nullptr;
      if (FAILED(ltv::ReadConnectionString(written, SysStringLen(written), *g_encrypt, &again))) {
        std::abort();
      }
      again->Release();
      SysFreeString(written);
    }
    properties->Release();
  }
  return 0;
}
