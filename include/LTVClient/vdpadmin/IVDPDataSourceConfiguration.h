// IVDPDataSourceConfiguration: a spatial data server's data source, a name and its properties.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

// The properties are those of the server's data source ("server", "database", "userName",
// "description", "useDatabaseAuthentication", a "password" for creating it, and the driver and
// product details the server reports).
inline constexpr IID IID_IVDPDataSourceConfiguration = {
    0xD2A1322F, 0xAB14, 0x45ED, {0xA0, 0x37, 0xE1, 0x59, 0xF4, 0x67, 0x14, 0xEF}};
struct IVDPDataSourceConfiguration : IUnknown {
  using BaseInterface = IUnknown;
  // Copies the name (NULL gives the empty name); S_OK.
  virtual HRESULT put_Name(BSTR name) = 0;
  // A new copy of the name; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // Holds the given set itself (NULL allowed), so a caller that changes it changes the data
  // source; S_OK.
  virtual HRESULT put_Properties(IPropertySet* properties) = 0;
  // The held set with a new reference, or NULL; E_POINTER for NULL.
  virtual HRESULT get_Properties(IPropertySet** outProperties) = 0;
};
template <>
constexpr const IID& IidOf<IVDPDataSourceConfiguration>() {
  return IID_IVDPDataSourceConfiguration;
}
