// ILHBServerObjectConfigurationImpl: the portal item a hosted service's configuration was made
// from.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"

inline constexpr IID IID_ILHBServerObjectConfigurationImpl = {
    0x9E96D560, 0x2231, 0x4D59, {0xA6, 0x8F, 0x2B, 0x42, 0x66, 0xE0, 0xE4, 0x31}};
struct ILHBServerObjectConfigurationImpl : IUnknown {
  // The held item with a new reference, or NULL.
  virtual HRESULT get_ItemJSON(IJsonObject** outItem) = 0;  // slot 3
  // Holds the item (NULL allowed).
  virtual HRESULT putref_ItemJSON(IJsonObject* item) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<ILHBServerObjectConfigurationImpl>() {
  return IID_ILHBServerObjectConfigurationImpl;
}
