// ISVCResource: a resource of a service with its dataset ids.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCResource = {
    0x07C4BC7B, 0x1B41, 0x4972, {0xA5, 0x4F, 0xA0, 0xD6, 0xDB, 0x9D, 0xA8, 0xEE}};
struct ISVCResource : IUnknown {
  virtual HRESULT get_DatasetIDs(IStringList** outDatasetIDs) = 0;  // slot 3
  virtual HRESULT put_DatasetIDs(IStringList* datasetIDs) = 0;      // slot 4
  virtual HRESULT get_ClientName(BSTR* outClientName) = 0;          // slot 5
  virtual HRESULT put_ClientName(BSTR clientName) = 0;              // slot 6
};
template <>
constexpr const IID& IidOf<ISVCResource>() {
  return IID_ISVCResource;
}
