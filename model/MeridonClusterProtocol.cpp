// MeridonClusterProtocol: the accessors.
#include "model/MeridonClusterProtocol.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

HRESULT MeridonClusterProtocol::get_Type(LONG* outType) {
  return detail::GetValueField(m_type, outType);
}
// The type is stored unchecked and does not affect the ports or the address: changing it neither
// resets nor validates them.
HRESULT MeridonClusterProtocol::put_Type(LONG type) {
  m_type = type;
  return S_OK;
}
HRESULT MeridonClusterProtocol::get_TcpClusterPort(LONG* outTcpClusterPort) {
  return detail::GetValueField(m_tcpClusterPort, outTcpClusterPort);
}
// No range check is made, so a caller can also put back the initial -1.
HRESULT MeridonClusterProtocol::put_TcpClusterPort(LONG tcpClusterPort) {
  m_tcpClusterPort = tcpClusterPort;
  return S_OK;
}
HRESULT MeridonClusterProtocol::get_MulticastPort(LONG* outMulticastPort) {
  return detail::GetValueField(m_multicastPort, outMulticastPort);
}
// Kept apart from the TCP port; setting one leaves the other alone.
HRESULT MeridonClusterProtocol::put_MulticastPort(LONG multicastPort) {
  m_multicastPort = multicastPort;
  return S_OK;
}
HRESULT MeridonClusterProtocol::get_MulticastAddress(BSTR* outMulticastAddress) {
  return detail::GetTextField(m_multicastAddress, outMulticastAddress);
}
// The text is not parsed or checked as an address here, so a malformed one is stored like any
// other.
HRESULT MeridonClusterProtocol::put_MulticastAddress(BSTR multicastAddress) {
  return detail::SetPlainText(m_multicastAddress, multicastAddress);
}

}  // namespace ltv
