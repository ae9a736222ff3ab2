// IXMLSerialize: an object that writes itself to, and reads itself from, one XML element.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IXMLSerializeData;

inline constexpr IID IID_IXMLSerialize = {
    0xC8545045, 0x6615, 0x48E3, {0xAF, 0x27, 0x52, 0xA0, 0xE5, 0xFC, 0x35, 0xE2}};
struct IXMLSerialize : IUnknown {
  using BaseInterface = IUnknown;
  // Writes the object into `data` (its type name, namespace and child elements).
  virtual HRESULT Serialize(IXMLSerializeData* data) = 0;  // slot 3
  // Fills the object from the element that `data` stands for.
  virtual HRESULT Deserialize(IXMLSerializeData* data) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IXMLSerialize>() {
  return IID_IXMLSerialize;
}
