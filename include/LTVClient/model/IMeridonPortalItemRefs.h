// IMeridonPortalItemRefs: the ordered list of a service's portal item references.
#pragma once

#include "LTVClient/model/IMeridonPortalItemRef.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonPortalItemRefs = {
    0xC1117EBF, 0x6588, 0x4B89, {0xA3, 0x8D, 0x79, 0x10, 0x64, 0x5E, 0x0A, 0x11}};
struct IMeridonPortalItemRefs : IUnknown {
  // The number of references; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The reference at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, IMeridonPortalItemRef** outItem) = 0;  // slot 4
  // Releases the reference at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every reference.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `item`, taking a reference.
  virtual HRESULT Add(IMeridonPortalItemRef* item) = 0;  // slot 7
  // Places `item` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past the
  // count.
  virtual HRESULT Insert(LONG index, IMeridonPortalItemRef* item) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<IMeridonPortalItemRefs>() {
  return IID_IMeridonPortalItemRefs;
}
