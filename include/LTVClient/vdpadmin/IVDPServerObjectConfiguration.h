// IVDPServerObjectConfiguration: what a feature service of a spatial data server adds to its
// configuration.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IExtent.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/data/IPropertySet.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts and new
// references to the held objects (NULL when none).
inline constexpr IID IID_IVDPServerObjectConfiguration = {
    0x87D0227F, 0xA162, 0x477D, {0x85, 0x48, 0xE5, 0x1D, 0x49, 0x66, 0x11, 0x2E}};
struct IVDPServerObjectConfiguration : IUnknown {
  using BaseInterface = IUnknown;
  // The registered data source the service reads; NULL stores the empty text.
  virtual HRESULT put_DatasourceName(BSTR name) = 0;
  virtual HRESULT get_DatasourceName(BSTR* outName) = 0;
  // Stores the count, also into the properties set when one is held; 1000 at first.
  virtual HRESULT put_MaxRecordCount(LONG count) = 0;
  // The properties set's value when one is held and has it, else the stored count.
  virtual HRESULT get_MaxRecordCount(LONG* outCount) = 0;
  // The JSON text of the service's layers array.
  virtual HRESULT put_Layers(BSTR layers) = 0;
  virtual HRESULT get_Layers(BSTR* outLayers) = 0;
  // A direct database connection ("SERVERINSTANCE", "DATABASE", "USER", the
  // encrypted "PASSWORD"); holds the given set itself (NULL allowed).
  virtual HRESULT put_ConnectionProperties(IPropertySet* properties) = 0;
  virtual HRESULT get_ConnectionProperties(IPropertySet** outProperties) = 0;
  // The full extent of the service's layers; holds the given extent (NULL allowed).
  virtual HRESULT put_Extent(IExtent* extent) = 0;
  virtual HRESULT get_Extent(IExtent** outExtent) = 0;
  // Holds the service JSON (NULL allowed); with `read` VARIANT_TRUE also fills this
  // configuration from it as a "FeatureServer" and returns that result.
  virtual HRESULT put_ServiceJson(IJsonObject* json, VARIANT_BOOL read) = 0;
  virtual HRESULT get_ServiceJson(IJsonObject** outJson) = 0;
  // Writes this configuration into the held service JSON in place; S_FALSE without one.
  virtual HRESULT UpdateServiceJson() = 0;
  // Stores the switch, also into the properties set ("true"/"false") when one is
  // held; VARIANT_TRUE at first.
  virtual HRESULT put_AllowGeometryUpdates(VARIANT_BOOL allow) = 0;
  // The properties set's value when one is held and has it, else the stored switch.
  virtual HRESULT get_AllowGeometryUpdates(VARIANT_BOOL* outAllow) = 0;
};
template <>
constexpr const IID& IidOf<IVDPServerObjectConfiguration>() {
  return IID_IVDPServerObjectConfiguration;
}
