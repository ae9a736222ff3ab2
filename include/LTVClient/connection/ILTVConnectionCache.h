// ILTVConnectionCache: the open connections of one connection factory, newest first.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct ILTVServerConnection;
struct ILTVServerConnectionImpl;
struct IPropertySet;

inline constexpr IID IID_ILTVConnectionCache = {
    0xA2B69E48, 0x3F84, 0x48B2, {0xAC, 0x0F, 0x00, 0x22, 0x08, 0xC1, 0xC2, 0xF7}};
struct ILTVConnectionCache : IUnknown {
  using BaseInterface = IUnknown;
  // Appends `connection` as the newest entry and holds a reference; E_FAIL for NULL.
  virtual HRESULT Add(ILTVServerConnectionImpl* connection) = 0;
  // Drops the newest entry that is `connection` (S_OK also when none is); E_FAIL for NULL,
  // 0xFFFFFFFF when the connection cannot report its properties.
  virtual HRESULT Remove(ILTVServerConnectionImpl* connection) = 0;
  // The newest held connection that is connected as `properties` describe (a reference for the
  // caller), or S_FALSE and NULL; E_POINTER for NULL arguments.
  virtual HRESULT Find(IPropertySet* properties, ILTVServerConnection** outConnection) = 0;
};
template <>
constexpr const IID& IidOf<ILTVConnectionCache>() {
  return IID_ILTVConnectionCache;
}
