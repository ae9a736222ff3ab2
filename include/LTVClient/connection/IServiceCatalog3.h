// IServiceCatalog3: whether the catalog requires tokens, and its token service URL.
#pragma once

#include "LTVClient/connection/IServiceCatalog2.h"

inline constexpr IID IID_IServiceCatalog3 = {
    0xBB163DC2, 0x8EC3, 0x4536, {0x8B, 0x0C, 0x7F, 0xFE, 0x7B, 0x91, 0xB7, 0xB0}};
struct IServiceCatalog3 : IServiceCatalog2 {
  using BaseInterface = IServiceCatalog2;
  virtual HRESULT RequiresTokens(VARIANT_BOOL* outRequires) = 0;
  // The token service URL as a new BSTR, with a trailing '/' added to a text of two or more
  // characters; S_FALSE when no answer came or the answer names none. A plain-http URL fails
  // with E_LTV_INSECURE_TOKENSERVICE_URL (and an error object) when the channel's properties
  // carry credentials (ANONYMOUS false) and do not set ALLOWINSECURETOKENURL.
  virtual HRESULT GetTokenServiceURL(BSTR* outUrl) = 0;
};
template <>
constexpr const IID& IidOf<IServiceCatalog3>() {
  return IID_IServiceCatalog3;
}
