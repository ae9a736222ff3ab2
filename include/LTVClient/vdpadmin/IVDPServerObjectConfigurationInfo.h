// IVDPServerObjectConfigurationInfo: how a spatial data server's service list entry is filled.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts.
inline constexpr IID IID_IVDPServerObjectConfigurationInfo = {
    0x0F0F3D60, 0x89D5, 0x438F, {0x96, 0x92, 0x06, 0xA6, 0x8D, 0xCF, 0xFA, 0x2D}};
struct IVDPServerObjectConfigurationInfo : IUnknown {
  using BaseInterface = IUnknown;
  // E_POINTER for NULL, E_INVALIDARG for an empty name or one longer than 120 characters.
  virtual HRESULT put_Name(BSTR name) = 0;
  // The checks of put_Name.
  virtual HRESULT put_TypeName(BSTR typeName) = 0;
  // NULL stores the empty text.
  virtual HRESULT put_DatasourceName(BSTR name) = 0;
  virtual HRESULT get_DatasourceName(BSTR* outName) = 0;
  // 0 at first.
  virtual HRESULT put_MaxRecordCount(LONG count) = 0;
  virtual HRESULT get_MaxRecordCount(LONG* outCount) = 0;
  // NULL stores the empty text.
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT put_IsPooled(VARIANT_BOOL pooled) = 0;
  // Holds the given set (handed out by get_AuxObject); E_POINTER for NULL.
  virtual HRESULT put_Properties(IPropertySet* properties) = 0;
  // Holds the given set (handed out by get_Info); E_POINTER for NULL.
  virtual HRESULT put_Info(IPropertySet* info) = 0;
  // Records the extension's information for a name (letter case counts) not recorded
  // yet; the first one stays. E_INVALIDARG for an empty name or NULL information.
  virtual HRESULT SetExtensionInfo(BSTR typeName, IUnknown* info) = 0;
  // Copies name, type, description, pooling and information set of the configuration
  // and the information of each extension type the catalog lists for the type. E_INVALIDARG for
  // NULL, E_FAIL when the catalog has no extension types for the type.
  virtual HRESULT SetFromConfiguration(IServerObjectConfiguration* configuration) = 0;
  // VARIANT_TRUE at first.
  virtual HRESULT put_AllowGeometryUpdates(VARIANT_BOOL allow) = 0;
  virtual HRESULT get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) = 0;
};
template <>
constexpr const IID& IidOf<IVDPServerObjectConfigurationInfo>() {
  return IID_IVDPServerObjectConfigurationInfo;
}
