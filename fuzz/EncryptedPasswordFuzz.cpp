// Fuzz target of the encrypted password forms: the bytes are read as a stored byte form and as
// its text form, and, as UTF-16 units, encrypted in both forms, which must decrypt to the same
// units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/crypto/Encrypt.h"

namespace lp = ltv::platform;

static void Decrypt(lp::Encrypt& encrypt, const VARIANT& value) {
  BSTR clear = nullptr;
  if (SUCCEEDED(encrypt.DecryptString(value, &clear))) SysFreeString(clear);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 17)) return 0;
  static lp::Encrypt* s_encrypt = [] {
    setenv(lp::kEncryptKeyVariable,
           "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", 1);
    return new lp::Encrypt();
  }();
  // The stored byte form.
  VARIANT bytes;
  VariantInit(&bytes);
  bytes.vt = VT_ARRAY | VT_UI1;
  bytes.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  if (!bytes.parray) std::abort();
  if (size) std::memcpy(bytes.parray->pvData, data, size);
  Decrypt(*s_encrypt, bytes);
  VariantClear(&bytes);
  // The text form.
  const std::u16string text =
      lp::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  VARIANT fromText;
  if (SUCCEEDED(s_encrypt->FromString(text.c_str(), &fromText))) {
    Decrypt(*s_encrypt, fromText);
    VariantClear(&fromText);
  }
  // The bytes as a password of UTF-16 units.
  std::u16string password(size / 2, u'\0');
  if (size >= 2) std::memcpy(password.data(), data, password.size() * 2);
  BSTR clear = SysAllocStringLen(password.data(), static_cast<UINT>(password.size()));
  for (bool legacy : {false, true}) {
    VARIANT encrypted;
    if (FAILED(s_encrypt->EncryptString(clear, &encrypted, legacy))) continue;
    BSTR back = nullptr;
    if (FAILED(s_encrypt->DecryptString(encrypted, &back))) std::abort();
    // A BSTR is read up to its first NUL, as EncryptString reads it.
    const std::u16string expected(clear, std::char_traits<char16_t>::length(clear));
    if (std::u16string(back, SysStringLen(back)) != expected) std::abort();
    SysFreeString(back);
    VariantClear(&encrypted);
  }
  SysFreeString(clear);
  return 0;
}
