// IServerObjectConfiguration2: the configuration file and the per-extension settings.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerObjectConfiguration2 = {
    0x2D81B707, 0x95B1, 0x4EFA, {0xA0, 0xFA, 0x5A, 0xB4, 0x9B, 0x05, 0x1D, 0x0B}};
struct IServerObjectConfiguration2 : IServerObjectConfiguration {
  using BaseInterface = IServerObjectConfiguration;
  // Writes the configuration's XML file; E_POINTER for NULL, else the XML components' failure.
  virtual HRESULT SaveToFile(BSTR path) = 0;
  // Reads the XML file into this configuration; on any failure the configuration is left as it was.
  virtual HRESULT LoadFromFile(BSTR path) = 0;
  // The extension's set with a new reference; S_FALSE and NULL when none is held; E_INVALIDARG for
  // an empty name.
  virtual HRESULT GetExtensionProperties(BSTR typeName, IPropertySet** outProperties) = 0;
  // Holds the given set itself; E_INVALIDARG for an empty name, E_POINTER for NULL; does not mark
  // modified.
  virtual HRESULT SetExtensionProperties(BSTR typeName, IPropertySet* properties) = 0;
  // As GetExtensionProperties, for the extension's information set.
  virtual HRESULT GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) = 0;
  // As SetExtensionProperties, for the extension's information set.
  virtual HRESULT SetExtensionInfo(BSTR typeName, IPropertySet* info) = 0;
  // True only when true was recorded for that exact name (letter case counts); E_FAIL for an empty
  // name, E_INVALIDARG for a NULL out-pointer.
  virtual HRESULT GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) = 0;
  // Records true for VARIANT_TRUE and false for any other value; E_FAIL for an empty name.
  virtual HRESULT SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) = 0;
  virtual HRESULT get_CleanupTimeout(LONG* outSeconds) = 0;
  // E_INVALIDARG for a negative value.
  virtual HRESULT put_CleanupTimeout(LONG seconds) = 0;
  virtual HRESULT get_StartupTimeout(LONG* outSeconds) = 0;
  // E_INVALIDARG for a negative value.
  virtual HRESULT put_StartupTimeout(LONG seconds) = 0;
  // The service information set itself, or NULL.
  virtual HRESULT get_Info(IPropertySet** outInfo) = 0;
  // Holds the given set itself (NULL accepted); marks the information modified, not the
  // configuration.
  virtual HRESULT put_Info(IPropertySet* info) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfiguration2>() {
  return IID_IServerObjectConfiguration2;
}
