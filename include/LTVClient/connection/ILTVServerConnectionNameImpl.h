// ILTVServerConnectionNameImpl: the persistence settings and portal answer of a connection name.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ILTVServerConnectionNameImpl = {
    0x49B05633, 0xF190, 0x424F, {0xB8, 0xF7, 0x89, 0xF6, 0x8B, 0x31, 0x14, 0x69}};
struct ILTVServerConnectionNameImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Whether user and password are saved: the negation of HIDEUSERPROPERTY (false when it is
  // absent); E_FAIL without properties or for a HIDEUSERPROPERTY that is not a boolean.
  virtual HRESULT get_SaveUsernamePassword(VARIANT_BOOL* outSave) = 0;
  // Sets HIDEUSERPROPERTY to the negation of `save`; E_FAIL without properties.
  virtual HRESULT put_SaveUsernamePassword(VARIANT_BOOL save) = 0;
  // ALLOWINSECURETOKENURL (false when absent); E_FAIL without properties or for a non-boolean.
  virtual HRESULT get_AllowInsecureTokenUrl(VARIANT_BOOL* outAllow) = 0;
  // Sets ALLOWINSECURETOKENURL; E_FAIL without properties.
  virtual HRESULT put_AllowInsecureTokenUrl(VARIANT_BOOL allow) = 0;
  // Records whether the connection is a portal: yes only for VARIANT_TRUE.
  virtual HRESULT put_IsPortal(VARIANT_BOOL isPortal) = 0;
  // Whether the connection is a portal, asking the portal itself (which opens the connection)
  // while the answer is not known; always S_OK.
  virtual HRESULT get_IsPortal(VARIANT_BOOL* outIsPortal) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionNameImpl>() {
  return IID_ILTVServerConnectionNameImpl;
}
