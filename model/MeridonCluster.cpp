// MeridonCluster: the accessors.
#include "model/MeridonCluster.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

HRESULT MeridonCluster::get_ClusterName(BSTR* outClusterName) {
  return detail::GetTextField(m_clusterName, outClusterName);
}
HRESULT MeridonCluster::put_ClusterName(BSTR clusterName) {
  return detail::SetPlainText(m_clusterName, clusterName);
}
HRESULT MeridonCluster::get_ClusterProtocol(IMeridonClusterProtocol** outClusterProtocol) {
  return detail::GetObjectField(m_clusterProtocol, outClusterProtocol);
}
// The protocol object is kept as a pointer, so it can be shared with whoever supplied it.
HRESULT MeridonCluster::put_ClusterProtocol(IMeridonClusterProtocol* clusterProtocol) {
  return detail::SetObjectField(m_clusterProtocol, clusterProtocol);
}

// Replaces the whole list. A null enumerator is accepted and simply clears it.
HRESULT MeridonCluster::put_MachineNames(IEnumBSTR* names) try {
  m_machineNames.clear();
  if (!names) return S_OK;
  // Names are fetched one at a time until Next gives something other than S_OK or an empty name
  // arrives. From "a", "", "b" only "a" is kept.
  Bstr name;
  while (names->Next(name.Put()) == S_OK && !name.Empty()) m_machineNames.push_back(name);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonCluster::get_MachineNames(IEnumBSTR** outNames) {
  return detail::MakeTextEnumerator(m_machineNames, outNames);
}

}  // namespace ltv
