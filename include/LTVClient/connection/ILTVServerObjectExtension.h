// ILTVServerObjectExtension: one enabled extension of one service.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters hand out a new BSTR copy (NULL for a field never set; E_POINTER for NULL); setters
// copy the text and answer S_OK.
inline constexpr IID IID_ILTVServerObjectExtension = {
    0xE66D7800, 0x81E0, 0x4604, {0xB6, 0x02, 0x25, 0x89, 0x5C, 0x5B, 0x89, 0x55}};
struct ILTVServerObjectExtension : IUnknown {
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;      // slot 3
  virtual HRESULT put_TypeName(BSTR typeName) = 0;          // slot 4; E_INVALIDARG for NULL
  virtual HRESULT get_ServerObjectName(BSTR* outName) = 0;  // slot 5
  virtual HRESULT put_ServerObjectName(BSTR name) = 0;      // slot 6; E_INVALIDARG for NULL
  virtual HRESULT get_ServerObjectType(BSTR* outType) = 0;  // slot 7
  virtual HRESULT put_ServerObjectType(BSTR type) = 0;      // slot 8; E_INVALIDARG for NULL
  virtual HRESULT get_Tag(BSTR* outTag) = 0;                // slot 9
  virtual HRESULT put_Tag(BSTR tag) = 0;                    // slot 10; E_POINTER for NULL
};
template <>
constexpr const IID& IidOf<ILTVServerObjectExtension>() {
  return IID_ILTVServerObjectExtension;
}
