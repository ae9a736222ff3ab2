// ILTVServerObjectNameImpl: the library's own fields of a server object name: a caller's object and
// the service's status from a site's service list.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Setters store without checks; getters give E_POINTER for NULL.

inline constexpr IID IID_ILTVServerObjectNameImpl = {
    0xCC1719AC, 0x239A, 0x441E, {0x90, 0xF6, 0x94, 0xC9, 0x84, 0x55, 0x7E, 0x3D}};
struct ILTVServerObjectNameImpl : IUnknown {
  virtual HRESULT get_AuxObject(IUnknown** outObject) = 0;  // slot 3
  // Holds the object (NULL allowed) and releases the one held.
  virtual HRESULT put_AuxObject(IUnknown* object) = 0;            // slot 4
  virtual HRESULT get_HasStatus(VARIANT_BOOL* outHasStatus) = 0;  // slot 5
  virtual HRESULT put_HasStatus(VARIANT_BOOL hasStatus) = 0;      // slot 6
  // 0 started, 2 otherwise.
  virtual HRESULT get_RealTimeState(LONG* outState) = 0;  // slot 7
  virtual HRESULT put_RealTimeState(LONG state) = 0;      // slot 8
  // 0 started, 1 otherwise.
  virtual HRESULT get_ConfiguredState(LONG* outState) = 0;  // slot 9
  virtual HRESULT put_ConfiguredState(LONG state) = 0;      // slot 10
  virtual HRESULT get_BusyInstances(LONG* outCount) = 0;    // slot 11
  virtual HRESULT put_BusyInstances(LONG count) = 0;        // slot 12
  virtual HRESULT get_FreeInstances(LONG* outCount) = 0;    // slot 13
  virtual HRESULT put_FreeInstances(LONG count) = 0;        // slot 14
};
template <>
constexpr const IID& IidOf<ILTVServerObjectNameImpl>() {
  return IID_ILTVServerObjectNameImpl;
}
