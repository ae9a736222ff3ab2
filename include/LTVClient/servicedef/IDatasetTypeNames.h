// IDatasetTypeNames: the outside converter between dataset-type numbers and their names.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_DatasetTypeNames = {
    0x48F71B4D, 0x72CE, 0x42AA, {0xA4, 0x5C, 0x5C, 0x18, 0x0F, 0x6E, 0x78, 0xE8}};

inline constexpr IID IID_IDatasetTypeNames = {
    0xBD65B611, 0xAA51, 0x462F, {0xA1, 0x1A, 0xB0, 0xBA, 0x22, 0x3D, 0x9E, 0x9C}};
struct IDatasetTypeNames : IUnknown {
  // The number of the type named `name`.
  virtual HRESULT NameToValue(BSTR name, LONG* outValue) = 0;  // slot 3
  // A new BSTR with the name of type `value`.
  virtual HRESULT ValueToName(LONG value, BSTR* outName) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IDatasetTypeNames>() {
  return IID_IDatasetTypeNames;
}
