// IServerObjectType: one service (server object) type.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectType = {
    0x9AD7BECA, 0xFBC3, 0x494A, {0xBE, 0xC6, 0x79, 0x0F, 0xF0, 0xE6, 0x94, 0x6E}};
// String getters answer E_POINTER for NULL and hand out new copies; string setters answer E_POINTER
// for NULL; other setters store any value.
struct IServerObjectType : IUnknown {
  using BaseInterface = IUnknown;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // Copies the text; E_POINTER for NULL (an empty text is allowed).
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  // The class id text as given; a trailing "*" marks an object factory's class id.
  virtual HRESULT get_CLSID(BSTR* outClsid) = 0;
  // Kept as text; nothing is created from it.
  virtual HRESULT put_CLSID(BSTR clsid) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectType>() {
  return IID_IServerObjectType;
}
