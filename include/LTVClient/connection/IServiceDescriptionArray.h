// IServiceDescriptionArray: an ordered list of service descriptions.
#pragma once

#include "LTVClient/connection/IServiceDescription.h"

inline constexpr IID IID_IServiceDescriptionArray = {
    0xEEF9BC6F, 0x4560, 0x43AB, {0x9D, 0x8C, 0xF8, 0xEA, 0xDF, 0xAD, 0x5C, 0x70}};
// Indexes count from 0; an index outside 0..count-1 gives E_FAIL. The array holds one
// reference on each entry; a NULL entry or out-pointer gives E_POINTER.
struct IServiceDescriptionArray : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT get_Count(LONG* outCount) = 0;  // slot 3
  // The entry at `index` with a reference for the caller.
  virtual HRESULT get_Element(LONG index, IServiceDescription** outDescription) = 0;
  virtual HRESULT Add(IServiceDescription* description) = 0;
  virtual HRESULT Remove(LONG index) = 0;
  virtual HRESULT RemoveAll() = 0;
  // Puts the entry before the one at `index`; appending is Add's (index = count gives E_FAIL).
  virtual HRESULT Insert(LONG index, IServiceDescription* description) = 0;
  virtual HRESULT Replace(LONG index, IServiceDescription* description) = 0;
};
template <>
constexpr const IID& IidOf<IServiceDescriptionArray>() {
  return IID_IServiceDescriptionArray;
}
