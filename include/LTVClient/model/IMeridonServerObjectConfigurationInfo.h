// IMeridonServerObjectConfigurationInfo: filling a Meridon site's service list entry and its run
// state.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IMeridonServerObjectConfigurationInfo = {
    0xECE91487, 0x136A, 0x451E, {0x8F, 0x28, 0x79, 0x46, 0xD1, 0x5A, 0x1A, 0x93}};
struct IMeridonServerObjectConfigurationInfo : IUnknown {
  using BaseInterface = IUnknown;
  // E_POINTER for NULL, E_INVALIDARG for an empty name or one longer than 120 characters.
  virtual HRESULT put_Name(BSTR name) = 0;
  // The checks of put_Name.
  virtual HRESULT put_TypeName(BSTR typeName) = 0;
  // NULL stores the empty text.
  virtual HRESULT put_Description(BSTR description) = 0;
  virtual HRESULT put_IsPooled(VARIANT_BOOL pooled) = 0;
  // Holds the object itself; E_POINTER for NULL.
  virtual HRESULT put_AuxObject(IUnknown* object) = 0;
  // Holds the object itself; E_POINTER for NULL.
  virtual HRESULT put_Info(IUnknown* info) = 0;
  // Records the set for a new name; a name already recorded keeps its first set (S_OK);
  // E_INVALIDARG for an empty name or NULL.
  virtual HRESULT AddExtensionInfo(BSTR typeName, IUnknown* info) = 0;
  // Takes name, type, description, pooling and the information set (shared) from the configuration,
  // and the information set of each extension type the installed catalog lists for its type.
  // E_INVALIDARG for NULL, E_FAIL when the catalog lists nothing for the type; what was taken
  // before a failure stays.
  virtual HRESULT InitFromConfiguration(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT get_HasStatus(VARIANT_BOOL* outHasStatus) = 0;
  virtual HRESULT put_HasStatus(VARIANT_BOOL hasStatus) = 0;
  // 0 started, 2 otherwise.
  virtual HRESULT get_RealTimeState(LONG* outState) = 0;
  virtual HRESULT put_RealTimeState(LONG state) = 0;
  // 0 started, 1 otherwise.
  virtual HRESULT get_ConfiguredState(LONG* outState) = 0;
  virtual HRESULT put_ConfiguredState(LONG state) = 0;
  virtual HRESULT get_BusyInstances(LONG* outCount) = 0;
  virtual HRESULT put_BusyInstances(LONG count) = 0;
  virtual HRESULT get_FreeInstances(LONG* outCount) = 0;
  virtual HRESULT put_FreeInstances(LONG count) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerObjectConfigurationInfo>() {
  return IID_IMeridonServerObjectConfigurationInfo;
}
