// ISVCReplica: one replica kept by a service-definition database.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"

struct IReplicaDescription;

// Getters give E_POINTER for a NULL out-pointer; texts are handed out as new BSTR copies and
// setters copy them; object getters hand out the held object itself with a new reference (or
// NULL) and object setters hold the given object itself (NULL empties the member); flags keep
// their exact 16-bit value; numbers are stored without a range check.
inline constexpr IID IID_ISVCReplica = {
    0xC3ED87A5, 0x7061, 0x4BDB, {0x94, 0x79, 0xBE, 0xB9, 0x69, 0x0C, 0xB4, 0x32}};
struct ISVCReplica : IUnknown {
  virtual HRESULT get_ID(BSTR* outID) = 0;                          // slot 3
  virtual HRESULT put_ID(BSTR iD) = 0;                              // slot 4
  virtual HRESULT get_Name(BSTR* outName) = 0;                      // slot 5
  virtual HRESULT put_Name(BSTR name) = 0;                          // slot 6
  virtual HRESULT get_DatasetIDs(IStringList** outDatasetIDs) = 0;  // slot 7
  virtual HRESULT put_DatasetIDs(IStringList* datasetIDs) = 0;      // slot 8
  // 0 "None", 1 "Up", 2 "Down", 3 "Both".
  virtual HRESULT get_UpdateDirection(LONG* outUpdateDirection) = 0;  // slot 9
  virtual HRESULT put_UpdateDirection(LONG updateDirection) = 0;      // slot 10
  // An opaque replica description, stored and copied as given.
  virtual HRESULT get_Definition(IReplicaDescription** outDefinition) = 0;  // slot 11
  virtual HRESULT put_Definition(IReplicaDescription* definition) = 0;      // slot 12
};
template <>
constexpr const IID& IidOf<ISVCReplica>() {
  return IID_ISVCReplica;
}
