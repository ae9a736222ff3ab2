// IVDPServerObjectAdmin: a spatial data server's data sources, mappings and feature services.
#pragma once

#include "LTVClient/admin/IRESTServerObjectAdmin.h"

struct IEnumBSTR;
struct IEnumVDPDataSourceMappingInfo;
struct IVDPDataSourceConfiguration;
struct IVDPDataSourceMappingInfo;

inline constexpr IID IID_IVDPServerObjectAdmin = {
    0xDDC2C17E, 0xE3E4, 0x4F7B, {0x91, 0xF9, 0x80, 0x40, 0x68, 0xF7, 0xB1, 0x15}};
struct IVDPServerObjectAdmin : IRESTServerObjectAdmin {
  using BaseInterface = IRESTServerObjectAdmin;
  // The names of all data sources.
  virtual HRESULT GetDataSources(IEnumBSTR** outNames) = 0;
  virtual HRESULT GetDataSource(BSTR name, IVDPDataSourceConfiguration** outDataSource) = 0;
  // Mapping servers only (E_UNEXPECTED on a data source server).
  virtual HRESULT GetDataSourceMetadata(BSTR name, IVDPDataSourceConfiguration** outDataSource) = 0;
  virtual HRESULT CreateDataSourceMapping(IVDPDataSourceMappingInfo* mapping) = 0;
  virtual HRESULT GetDataSourceMappings(IEnumVDPDataSourceMappingInfo** outMappings) = 0;
  virtual HRESULT DeleteDataSourceMapping(IVDPDataSourceMappingInfo* mapping) = 0;
  virtual HRESULT ValidateDataSourceMapping(IVDPDataSourceMappingInfo* mapping,
                                            VARIANT_BOOL* outValid) = 0;
  // Data source servers only (E_UNEXPECTED on a mapping server).
  virtual HRESULT ValidateDataSource(IVDPDataSourceConfiguration* dataSource,
                                     VARIANT_BOOL* outValid) = 0;
  virtual HRESULT CreateDataSource(IVDPDataSourceConfiguration* dataSource) = 0;
  virtual HRESULT DeleteDataSource(BSTR name) = 0;
  virtual HRESULT CreateFeatureServiceFromJson(BSTR serviceJson) = 0;
  virtual HRESULT EditFeatureServiceFromJson(BSTR serviceJson) = 0;
  // 1 for a data source server, 0 for a mapping server (asks the server while no version is
  // known); always S_OK for a non-NULL pointer.
  virtual HRESULT IsDataSourceServer(LONG* outIsDataSourceServer) = 0;
};
template <>
constexpr const IID& IidOf<IVDPServerObjectAdmin>() {
  return IID_IVDPServerObjectAdmin;
}
