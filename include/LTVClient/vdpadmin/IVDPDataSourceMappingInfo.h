// IVDPDataSourceMappingInfo: a mapping server's data source mapping: a database server, a
// database on it and a user, mapped to one of the server's data sources.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Every put copies the text (NULL gives the empty text) and returns S_OK; every get hands out a
// new copy, E_POINTER for NULL.
inline constexpr IID IID_IVDPDataSourceMappingInfo = {
    0x1AB22826, 0xB7F0, 0x4F00, {0xB3, 0xE9, 0x1E, 0x84, 0x34, 0x29, 0x83, 0x76}};
struct IVDPDataSourceMappingInfo : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT put_ServerName(BSTR name) = 0;
  virtual HRESULT get_ServerName(BSTR* outName) = 0;
  virtual HRESULT put_DatabaseName(BSTR name) = 0;
  virtual HRESULT get_DatabaseName(BSTR* outName) = 0;
  virtual HRESULT put_UserName(BSTR name) = 0;
  virtual HRESULT get_UserName(BSTR* outName) = 0;
  virtual HRESULT put_DatasourceName(BSTR name) = 0;
  virtual HRESULT get_DatasourceName(BSTR* outName) = 0;
};
template <>
constexpr const IID& IidOf<IVDPDataSourceMappingInfo>() {
  return IID_IVDPDataSourceMappingInfo;
}
