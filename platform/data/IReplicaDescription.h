// IReplicaDescription: the description of a replica that a service-definition replica carries.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// The model only stores, copies and writes a description; it calls none of its operations.
inline constexpr IID IID_IReplicaDescription = {
    0xA64E67F0, 0x91D2, 0x4B3F, {0x85, 0x53, 0xBC, 0x9F, 0x64, 0x1C, 0xBC, 0x37}};
struct IReplicaDescription : IUnknown {
  using BaseInterface = IUnknown;
};
template <>
constexpr const IID& IidOf<IReplicaDescription>() {
  return IID_IReplicaDescription;
}

// The stand-in description: it keeps the XML of the description it was read from (answers
// IReplicaDescription, IClone and IXMLSerialize).
inline constexpr CLSID CLSID_ReplicaDescription = {
    0xBC936B07, 0xBC8E, 0x4D98, {0xA8, 0x79, 0x11, 0xF9, 0xFC, 0xC0, 0xF5, 0x05}};
