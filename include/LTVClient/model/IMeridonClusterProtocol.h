// IMeridonClusterProtocol: how the machines of a cluster talk.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text; values are not checked.
inline constexpr IID IID_IMeridonClusterProtocol = {
    0x9C945A6D, 0x0AB0, 0x4025, {0x95, 0x5A, 0x0E, 0x2B, 0x05, 0x87, 0x85, 0x80}};
struct IMeridonClusterProtocol : IUnknown {
  using BaseInterface = IUnknown;
  // 0 TCP, 1 UDP_MULTICAST; a new protocol holds 0.
  virtual HRESULT put_Type(LONG type) = 0;
  virtual HRESULT get_Type(LONG* outType) = 0;
  // A new protocol holds -1.
  virtual HRESULT put_TcpClusterPort(LONG tcpClusterPort) = 0;
  virtual HRESULT get_TcpClusterPort(LONG* outTcpClusterPort) = 0;
  // A new protocol holds -1.
  virtual HRESULT put_MulticastPort(LONG multicastPort) = 0;
  virtual HRESULT get_MulticastPort(LONG* outMulticastPort) = 0;
  virtual HRESULT put_MulticastAddress(BSTR multicastAddress) = 0;
  virtual HRESULT get_MulticastAddress(BSTR* outMulticastAddress) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonClusterProtocol>() {
  return IID_IMeridonClusterProtocol;
}
