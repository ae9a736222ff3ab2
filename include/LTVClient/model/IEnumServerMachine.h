// IEnumServerMachine: an enumerator of server machines.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IServerMachine;

inline constexpr IID IID_IEnumServerMachine = {
    0x0F89530A, 0x8BA4, 0x4AB6, {0x9B, 0x4A, 0x78, 0x54, 0x1E, 0xE8, 0x85, 0x25}};
struct IEnumServerMachine : IUnknown {
  // S_OK and the next element with a reference the caller owns; S_FALSE and NULL after the
  // last one (on every further call); E_POINTER for NULL.
  virtual HRESULT Next(IServerMachine** outItem) = 0;
  // Restarts at the first element; S_OK.
  virtual HRESULT Reset() = 0;
  // The total number of elements, wherever the enumeration stands; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;
};
template <>
constexpr const IID& IidOf<IEnumServerMachine>() {
  return IID_IEnumServerMachine;
}
