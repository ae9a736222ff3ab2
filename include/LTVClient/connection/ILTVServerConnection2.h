// ILTVServerConnection2: folder-wise browsing of a connection's site.
#pragma once

#include "LTVClient/connection/ILTVServerConnection.h"

struct IEnumBSTR;

inline constexpr IID IID_ILTVServerConnection2 = {
    0x6921C52D, 0x0D14, 0x4D2C, {0x8A, 0x80, 0xA7, 0x87, 0x3C, 0x13, 0x06, 0xEA}};
struct ILTVServerConnection2 : ILTVServerConnection {
  using BaseInterface = ILTVServerConnection;
  // The service names of one folder, with a reference for the caller.
  virtual HRESULT GetServerObjectNames(BSTR folder, ILTVEnumServerObjectName** outNames) = 0;
  // The folder names under `folder`, with a reference for the caller.
  virtual HRESULT GetFolders(BSTR folder, IEnumBSTR** outFolders) = 0;
};
template <>
constexpr const IID& IidOf<ILTVServerConnection2>() {
  return IID_ILTVServerConnection2;
}
