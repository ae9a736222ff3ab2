// INoPersistInLintraDocument: marks an object that a host document does not keep.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_INoPersistInLintraDocument = {
    0x4BF42172, 0x9DCE, 0x4E03, {0xA9, 0x74, 0x6C, 0x16, 0x1F, 0x94, 0x29, 0x3A}};
// No operations of its own: answering it is the mark.
struct INoPersistInLintraDocument : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<INoPersistInLintraDocument>() {
  return IID_INoPersistInLintraDocument;
}
