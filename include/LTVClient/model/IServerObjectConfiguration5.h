// IServerObjectConfiguration5: datasets, extension names, target cluster and load balancing (each
// setter before its getter).
#pragma once

#include "LTVClient/model/IServerObjectConfiguration4.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"

inline constexpr IID IID_IServerObjectConfiguration5 = {
    0x6CA0FE13, 0x3ACF, 0x49E5, {0x96, 0x32, 0x23, 0x81, 0xA9, 0x6C, 0xA0, 0xAE}};
struct IServerObjectConfiguration5 : IServerObjectConfiguration4 {
  using BaseInterface = IServerObjectConfiguration4;
  // A value kept for the caller; does not mark modified.
  virtual HRESULT put_AuxValue(LONG value) = 0;
  virtual HRESULT get_AuxValue(LONG* outValue) = 0;
  // A new list of the names that have an enabled flag recorded.
  virtual HRESULT get_ExtensionNames(IStringList** outNames) = 0;
  // Keeps a copy of the list; E_POINTER for NULL. When the copy cannot be made no list is held and
  // the result is still S_OK.
  virtual HRESULT put_Datasets(IStringList* datasets) = 0;
  // The held list itself with a new reference, or NULL.
  virtual HRESULT get_Datasets(IStringList** outDatasets) = 0;
  // The checks of put_Name.
  virtual HRESULT put_TargetCluster(BSTR cluster) = 0;
  virtual HRESULT get_TargetCluster(BSTR* outCluster) = 0;
  // Any value; 0 is round robin.
  virtual HRESULT put_LoadBalancing(LONG value) = 0;
  virtual HRESULT get_LoadBalancing(LONG* outValue) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfiguration5>() {
  return IID_IServerObjectConfiguration5;
}
