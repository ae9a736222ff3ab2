// XmlFragment: an element of a document whose type nothing models, kept as it was read so that
// it is written back unchanged (a cache schema or a tiling scheme, say).
#pragma once

#include "platform/com/ComTypes.h"

// Answers IXMLSerialize and IClone; a new one is an empty element without a type.
inline constexpr CLSID CLSID_XmlFragment = {
    0xE40DFC9E, 0xB6DC, 0x41E5, {0xA5, 0x60, 0xD6, 0xFF, 0x25, 0x86, 0x2E, 0x1E}};

namespace ltv::platform {

IClassFactory* XmlFragmentFactory();
IClassFactory* ReplicaDescriptionFactory();

}  // namespace ltv::platform
