// IServerObjectType4: further facts of a type (setter before getter).
#pragma once

#include "LTVClient/model/IServerObjectType3.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr IID IID_IServerObjectType4 = {
    0x6640B74D, 0x69CE, 0x4D7F, {0x82, 0x22, 0xAD, 0x46, 0x93, 0x6C, 0x17, 0x99}};
struct IServerObjectType4 : IServerObjectType3 {
  using BaseInterface = IServerObjectType3;
  // Holds the caller's set itself; E_POINTER for NULL.
  virtual HRESULT put_Info(IPropertySet* info) = 0;
  // The held set with a new reference.
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectType4>() {
  return IID_IServerObjectType4;
}
