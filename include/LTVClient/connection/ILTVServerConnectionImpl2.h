// ILTVServerConnectionImpl2: the request object, service URLs and site information.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionImpl.h"

inline constexpr IID IID_ILTVServerConnectionImpl2 = {
    0x78DADF02, 0x5A2B, 0x4AF8, {0xA9, 0x60, 0xA3, 0xDF, 0x3B, 0x95, 0xA5, 0xFB}};
struct ILTVServerConnectionImpl2 : ILTVServerConnectionImpl {
  using BaseInterface = ILTVServerConnectionImpl;
  // The connection's request object with a reference for the caller; NULL and S_OK before a
  // connect made one.
  virtual HRESULT get_Requester(IUnknown** outRequester) = 0;
  // The URL of kind `urlKind` of a service, as a new BSTR.
  virtual HRESULT GetServiceUrl(LONG urlKind, BSTR name, BSTR type, BSTR parentType,
                                BSTR* outUrl) = 0;
  // Whether the server offers its SOAP endpoints.
  virtual HRESULT get_SupportsSoap(VARIANT_BOOL* outSupports) = 0;
  // The owning portal's URL that the site names in "%s/info" (NULL or empty when none); asked
  // once, then answered from the connection's cache. E_UNEXPECTED without a REST URL; the
  // request's failure (with its error object); E_FAIL for an answer without a version.
  virtual HRESULT GetServerInfo(BSTR* outOwningSystemUrl) = 0;
  // VARIANT_TRUE when the site reports its mode as read-only; asked on every call; S_OK.
  virtual HRESULT get_IsSiteReadOnly(VARIANT_BOOL* outReadOnly) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionImpl2>() {
  return IID_ILTVServerConnectionImpl2;
}
