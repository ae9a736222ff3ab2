// IJSONObjectSerialize and IJSONArraySerialize: objects that write themselves into, and read
// themselves from, a JSON object or array.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonArray.h"
#include "LTVClient/platform/data/IJsonObject.h"

inline constexpr IID IID_IJSONObjectSerialize = {
    0x6D7E3A0F, 0x78EA, 0x4859, {0xAA, 0x1B, 0x0D, 0x92, 0x45, 0xE9, 0x12, 0x8C}};
struct IJSONObjectSerialize : IUnknown {
  using BaseInterface = IUnknown;
  // Adds the object's members to `target`.
  virtual HRESULT Serialize(IJsonObject* target) = 0;
  // Replaces the object's state with what `source` holds.
  virtual HRESULT Deserialize(IJsonObject* source) = 0;
};
template <>
constexpr const IID& IidOf<IJSONObjectSerialize>() {
  return IID_IJSONObjectSerialize;
}

inline constexpr IID IID_IJSONArraySerialize = {
    0x5D181B3C, 0xB730, 0x4F28, {0x8C, 0x16, 0x86, 0x38, 0x02, 0xDB, 0x12, 0xA5}};
struct IJSONArraySerialize : IUnknown {
  using BaseInterface = IUnknown;
  // Appends the collection's elements to `target`.
  virtual HRESULT Serialize(IJsonArray* target) = 0;
  // Replaces the collection's elements with those read from `source`.
  virtual HRESULT Deserialize(IJsonArray* source) = 0;
};
template <>
constexpr const IID& IidOf<IJSONArraySerialize>() {
  return IID_IJSONArraySerialize;
}
