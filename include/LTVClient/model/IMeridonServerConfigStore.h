// IMeridonServerConfigStore: a site's configuration store.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text.
inline constexpr IID IID_IMeridonServerConfigStore = {
    0x01EBE761, 0x5D94, 0x44BA, {0x91, 0x5E, 0x3B, 0x64, 0x3E, 0xC7, 0x22, 0x51}};
struct IMeridonServerConfigStore : IUnknown {
  using BaseInterface = IUnknown;
  // 0 FILESYSTEM.
  virtual HRESULT get_Type(LONG* outType) = 0;
  virtual HRESULT put_Type(LONG type) = 0;
  virtual HRESULT get_Class(BSTR* outClassName) = 0;
  virtual HRESULT put_Class(BSTR className) = 0;
  virtual HRESULT get_ConnectionString(BSTR* outConnectionString) = 0;
  virtual HRESULT put_ConnectionString(BSTR connectionString) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerConfigStore>() {
  return IID_IMeridonServerConfigStore;
}
