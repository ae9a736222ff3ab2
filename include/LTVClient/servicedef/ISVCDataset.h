// ISVCDataset: one dataset of a service-definition database.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCDataset = {
    0x9F16C651, 0xE44F, 0x4CDA, {0xB7, 0x21, 0xE2, 0xFC, 0x72, 0xE2, 0x09, 0x1E}};
struct ISVCDataset : IUnknown {
  // The dataset-type number; the XML form carries its name.
  virtual HRESULT get_DatasetType(LONG* outDatasetType) = 0;  // slot 3
  virtual HRESULT put_DatasetType(LONG datasetType) = 0;      // slot 4
};
template <>
constexpr const IID& IidOf<ISVCDataset>() {
  return IID_ISVCDataset;
}
