// ILTVServerConnectionFactory2: connection files and the default HTTP time-out.
#pragma once

#include "LTVClient/connection/ILTVServerConnectionFactory.h"

inline constexpr IID IID_ILTVServerConnectionFactory2 = {
    0x0264CA94, 0xB0EB, 0x435F, {0x9D, 0x3A, 0x5F, 0xCC, 0x5D, 0xA0, 0xFB, 0xAE}};
struct ILTVServerConnectionFactory2 : ILTVServerConnectionFactory {
  using BaseInterface = ILTVServerConnectionFactory;
  // Opens the connection that connection file `file` describes, as Open does. E_INVALIDARG for
  // a NULL or empty name or a NULL out pointer.
  virtual HRESULT OpenFromFile(BSTR file, LONG parentWindow,
                               ILTVServerConnection** outConnection) = 0;
  // The connection properties stored in connection file `file` (a reference for the caller).
  virtual HRESULT ReadConnectionPropertiesFromFile(BSTR file, IPropertySet** outProperties) = 0;
  // The HTTPTIMEOUT (seconds) that Open writes where a set lacks one; E_INVALIDARG below 0.
  virtual HRESULT put_DefaultHttpTimeout(LONG seconds) = 0;
  // The default HTTPTIMEOUT (60 until set); E_POINTER for NULL.
  virtual HRESULT get_DefaultHttpTimeout(LONG* outSeconds) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnectionFactory2>() {
  return IID_ILTVServerConnectionFactory2;
}
