// ISVCInitialCacheInfos: the levels of the initial cache.
#pragma once

#include "LTVClient/servicedef/ISVCInitialCacheInfo.h"
#include "LTVClient/platform/com/ComTypes.h"

// Persisted as a stream (IPersistStream), as XML (IXMLSerialize) and as a JSON array
// (IJSONArraySerialize); see the collection rules in IXMLObjectArrayImpl.h.
inline constexpr IID IID_ISVCInitialCacheInfos = {
    0xFAA9DD1F, 0xA5C5, 0x410F, {0xA6, 0xCD, 0xEB, 0xDF, 0x02, 0xEE, 0x7C, 0x97}};
struct ISVCInitialCacheInfos : IUnknown {
  // The number of elements; E_POINTER for NULL.
  virtual HRESULT Count(LONG* outCount) = 0;  // slot 3
  // The element at `index` with a new reference; E_POINTER for NULL (checked first), then
  // E_INVALIDARG for an index outside the list.
  virtual HRESULT Element(LONG index, ISVCInitialCacheInfo** outElement) = 0;  // slot 4
  // Releases the element at `index`; E_INVALIDARG outside the list.
  virtual HRESULT Remove(LONG index) = 0;  // slot 5
  // Releases every element.
  virtual HRESULT RemoveAll() = 0;  // slot 6
  // Appends `element`, taking a reference; E_POINTER for NULL.
  virtual HRESULT Add(ISVCInitialCacheInfo* element) = 0;  // slot 7
  // Places `element` before `index`; -1 or the count appends; E_INVALIDARG below -1 or past
  // the count.
  virtual HRESULT Insert(LONG index, ISVCInitialCacheInfo* element) = 0;  // slot 8
};
template <>
constexpr const IID& IidOf<ISVCInitialCacheInfos>() {
  return IID_ISVCInitialCacheInfos;
}
