// IJsonReader: the input that IJsonObject::Load reads, a text or a stream.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_JsonReader = {0xB4578901, 0x05DE, 0x4BDA,
                                           {0xAA, 0xEB, 0x84, 0x9E, 0xC5, 0x21, 0x02, 0xB1}};

inline constexpr IID IID_IJsonReader = {0x48105A80, 0xE0DC, 0x4D69,
                                        {0xBB, 0x61, 0x3D, 0xF7, 0x4C, 0xAF, 0xA5, 0x2C}};
struct IJsonReader : IUnknown {
  using BaseInterface = IUnknown;
  // 1. `input` is VT_BSTR (the JSON text) or VT_UNKNOWN / VT_DISPATCH of an object answering
  //    ISequentialStream, which the next Load reads from its seek pointer to its end (UTF-8, an
  //    optional byte-order mark); the reader keeps a reference to the stream. E_INVALIDARG for
  //    another VARIANT type or an object that is not a stream.
  virtual HRESULT SetInput(VARIANT input) = 0;
};
template <>
constexpr const IID& IidOf<IJsonReader>() {
  return IID_IJsonReader;
}
