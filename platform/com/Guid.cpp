// GUID text forms ("{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}") and random GUIDs.
#include <sys/random.h>

#include <cerrno>
#include <cstddef>

#include "platform/com/ComApi.h"

namespace ltv::platform {

constexpr INT kGuidTextLength = 38;  // characters, without the NUL

using GuidByteArray = std::uint8_t[16];

// The byte order of the text: Data1..Data3 as big-endian numbers, then the eight Data4 bytes.
static void GuidToBytes(const GUID& guid, GuidByteArray& bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.Data1 >> (24 - 8 * i));
  bytes[4] = static_cast<std::uint8_t>(guid.Data2 >> 8);
  bytes[5] = static_cast<std::uint8_t>(guid.Data2);
  bytes[6] = static_cast<std::uint8_t>(guid.Data3 >> 8);
  bytes[7] = static_cast<std::uint8_t>(guid.Data3);
  for (int i = 0; i < 8; ++i) bytes[8 + i] = guid.Data4[i];
}

static GUID GuidFromBytes(const GuidByteArray& bytes) {
  GUID guid;
  guid.Data1 = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
               std::uint32_t{bytes[2]} << 8 | bytes[3];
  guid.Data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

// True for the byte indices after which the text has a '-'.
static bool HyphenAfter(int byteIndex) {
  return byteIndex == 3 || byteIndex == 5 || byteIndex == 7 || byteIndex == 9;
}

static void FormatGuid(const GUID& guid, OLECHAR* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  GuidByteArray bytes;
  GuidToBytes(guid, bytes);
  OLECHAR* p = out;
  *p++ = u'{';
  for (int i = 0; i < 16; ++i) {
    *p++ = static_cast<OLECHAR>(kDigits[bytes[i] >> 4]);
    *p++ = static_cast<OLECHAR>(kDigits[bytes[i] & 0xF]);
    if (HyphenAfter(i)) *p++ = u'-';
  }
  *p++ = u'}';
  *p = 0;
}

static int HexValue(OLECHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// Reads the braced form in any letter case; nothing may follow the closing brace.
static HRESULT ParseGuid(LPCOLESTR text, GUID* outGuid) {
  if (!outGuid) return E_POINTER;
  *outGuid = GUID_NULL;
  if (!text || text[0] != u'{') return CO_E_CLASSSTRING;
  GuidByteArray bytes;
  const OLECHAR* p = text + 1;
  for (int i = 0; i < 16; ++i) {
    const int high = HexValue(p[0]);
    const int low = high < 0 ? -1 : HexValue(p[1]);  // never reads past a NUL
    if (low < 0) return CO_E_CLASSSTRING;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    p += 2;
    if (HyphenAfter(i) && *p++ != u'-') return CO_E_CLASSSTRING;
  }
  if (p[0] != u'}' || p[1] != 0) return CO_E_CLASSSTRING;
  *outGuid = GuidFromBytes(bytes);
  return S_OK;
}

}  // namespace ltv::platform

extern "C" {

INT StringFromGUID2(REFGUID guid, LPOLESTR buffer, INT bufferLength) {
  if (!buffer || bufferLength < ltv::platform::kGuidTextLength + 1) return 0;
  ltv::platform::FormatGuid(guid, buffer);
  return ltv::platform::kGuidTextLength + 1;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* outText) {
  if (!outText) return E_POINTER;
  *outText =
      static_cast<LPOLESTR>(CoTaskMemAlloc((ltv::platform::kGuidTextLength + 1) * sizeof(OLECHAR)));
  if (!*outText) return E_OUTOFMEMORY;
  ltv::platform::FormatGuid(clsid, *outText);
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* outClsid) {
  return ltv::platform::ParseGuid(text, outClsid);
}

HRESULT IIDFromString(LPCOLESTR text, IID* outIid) {
  return ltv::platform::ParseGuid(text, outIid);
}

HRESULT CoCreateGuid(GUID* outGuid) {
  if (!outGuid) return E_POINTER;
  *outGuid = GUID_NULL;
  ltv::platform::GuidByteArray bytes;
  std::size_t filled = 0;
  while (filled < sizeof(bytes)) {
    const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return E_FAIL;
    }
    filled += static_cast<std::size_t>(got);
  }
  // Version 4 (random) and the RFC 4122 variant bits.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  *outGuid = ltv::platform::GuidFromBytes(bytes);
  return S_OK;
}

}  // extern "C"
