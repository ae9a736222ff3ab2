// IJsonWriter: the output that IJsonObject::Write fills, a stream or a text in memory.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_JsonWriter = {0xD8391084, 0xBD36, 0x468A,
                                           {0x8E, 0xE7, 0xE5, 0x5D, 0x9E, 0x10, 0x8E, 0xF9}};

inline constexpr IID IID_IJsonWriter = {0xCE50C0D1, 0xF165, 0x4CAD,
                                        {0x99, 0x40, 0xA2, 0x5D, 0xF9, 0x60, 0x29, 0xE1}};
struct IJsonWriter : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Later writes go, as UTF-8 without byte-order mark, to `stream` (an object answering
  //    ISequentialStream, kept with a reference) at its seek pointer; NULL collects them in
  //    memory instead. E_INVALIDARG for an object that is not a stream.
  virtual HRESULT SetOutput(IUnknown* stream) = 0;
  // 2. What was written in memory since the last SetOutput, as a new BSTR.
  virtual HRESULT GetText(BSTR* outText) = 0;
};
template <>
constexpr const IID& IidOf<IJsonWriter>() {
  return IID_IJsonWriter;
}
