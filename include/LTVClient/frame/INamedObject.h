// INamedObject: an object that is told the name it was opened from.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IName;

inline constexpr IID IID_INamedObject = {
    0x17CDFF93, 0x5FC6, 0x4292, {0xA9, 0x6E, 0x42, 0x10, 0x26, 0xFC, 0x6A, 0xE4}};
struct INamedObject : IUnknown {
  virtual HRESULT putref_Name(IName* name) = 0;  // slot 3
};
template <>
constexpr const IID& IidOf<INamedObject>() {
  return IID_INamedObject;
}
