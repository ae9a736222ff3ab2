// ILTVServerConnectionName3: the connection mode and server type of a connection name.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionName2.h"

inline constexpr IID IID_ILTVServerConnectionName3 = {
    0x9FE30BFC, 0xAA29, 0x4763, {0xBC, 0xC4, 0xD9, 0xC1, 0x25, 0x64, 0x27, 0xEA}};
struct ILTVServerConnectionName3 : ILTVServerConnectionName2 {
  using BaseInterface = ILTVServerConnectionName2;
  // The cached mode (quorLTVConnectionMode); E_FAIL without properties.
  virtual HRESULT get_ConnectionMode(LONG* outMode) = 0;
  // Sets the mode and CONNECTIONMODE, and makes the kind 3; E_FAIL without properties.
  virtual HRESULT put_ConnectionMode(LONG mode) = 0;
  // The cached server type (quorLTVServerType); E_FAIL without properties.
  virtual HRESULT get_ServerType(LONG* outType) = 0;
  // Sets the server type and SERVERTYPE; E_FAIL without properties.
  virtual HRESULT put_ServerType(LONG type) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionName3>() {
  return IID_ILTVServerConnectionName3;
}
