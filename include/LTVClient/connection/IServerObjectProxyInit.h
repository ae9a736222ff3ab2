// IServerObjectProxyInit: hands an internet proxy the connection it works for.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnection4;

inline constexpr IID IID_IServerObjectProxyInit = {
    0x9E9FF602, 0xDC36, 0x40A3, {0x8E, 0x14, 0xBC, 0x32, 0x0C, 0x16, 0x8E, 0xD7}};
struct IServerObjectProxyInit : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT Initialize(ILTVServerConnection4* connection) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectProxyInit>() {
  return IID_IServerObjectProxyInit;
}
