// MeridonClusterProtocol: how the machines of a site's cluster talk.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonClusterProtocol.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of how the machines of a site's cluster talk; it stores and hands out what it is
// given.
class MeridonClusterProtocol final
    : public ComObject<MeridonClusterProtocol, IMeridonClusterProtocol> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonClusterProtocol;

  explicit MeridonClusterProtocol(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Type(LONG* outType) override;
  HRESULT put_Type(LONG type) override;
  HRESULT get_TcpClusterPort(LONG* outTcpClusterPort) override;
  HRESULT put_TcpClusterPort(LONG tcpClusterPort) override;
  HRESULT get_MulticastPort(LONG* outMulticastPort) override;
  HRESULT put_MulticastPort(LONG multicastPort) override;
  HRESULT get_MulticastAddress(BSTR* outMulticastAddress) override;
  HRESULT put_MulticastAddress(BSTR multicastAddress) override;

 private:
  ~MeridonClusterProtocol() override = default;

  LONG m_type = 0;
  LONG m_tcpClusterPort = -1;
  LONG m_multicastPort = -1;
  Bstr m_multicastAddress{u""};
};

}  // namespace ltv
