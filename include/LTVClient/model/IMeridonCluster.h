// IMeridonCluster: one cluster of a site.
#pragma once

#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IMeridonClusterProtocol.h"
#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// setters copy the text. NULL stores the empty text.
inline constexpr IID IID_IMeridonCluster = {
    0x61087A2A, 0x2342, 0x4548, {0xA6, 0x5D, 0x50, 0x4A, 0xFA, 0x0D, 0xFC, 0xB6}};
struct IMeridonCluster : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT put_ClusterName(BSTR clusterName) = 0;
  virtual HRESULT get_ClusterName(BSTR* outClusterName) = 0;
  // Holds the given protocol itself (NULL allowed).
  virtual HRESULT put_ClusterProtocol(IMeridonClusterProtocol* clusterProtocol) = 0;
  virtual HRESULT get_ClusterProtocol(IMeridonClusterProtocol** outClusterProtocol) = 0;
  // Empties the names, then keeps a copy of each text the enumerator hands out (from
  // where it stands) until Next gives anything but S_OK or an empty text; NULL leaves the list
  // empty. S_OK.
  virtual HRESULT put_MachineNames(IEnumBSTR* names) = 0;
  // A new enumerator over copies of the names.
  virtual HRESULT get_MachineNames(IEnumBSTR** outNames) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonCluster>() {
  return IID_IMeridonCluster;
}
