// IServerObjectConfiguration: the settings of one service (server object): name, type, pooling,
// isolation, time-outs.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr IID IID_IServerObjectConfiguration = {
    0x832DAB4C, 0xA03D, 0x429E, {0x8C, 0x14, 0x40, 0x1E, 0x3F, 0x80, 0x72, 0x84}};
// Getters answer E_POINTER for a NULL out-pointer and hand out new copies of texts and new
// references to objects; setters that succeed mark the configuration modified unless said
// otherwise.
struct IServerObjectConfiguration : IUnknown {
  using BaseInterface = IUnknown;
  // A new copy of the service name; E_POINTER for NULL.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // E_POINTER for NULL, E_INVALIDARG for an empty name or one longer than 120 characters.
  virtual HRESULT put_Name(BSTR name) = 0;
  // A new copy of the service type name ("MapServer", ...).
  virtual HRESULT get_TypeName(BSTR* outTypeName) = 0;
  // The checks of put_Name.
  virtual HRESULT put_TypeName(BSTR typeName) = 0;
  // A new copy of the description.
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  // Any length; E_POINTER for NULL.
  virtual HRESULT put_Description(BSTR description) = 0;
  // The held set itself with a new reference, or NULL.
  virtual HRESULT get_Properties(IPropertySet** outProperties) = 0;
  // Holds the given set itself (NULL accepted).
  virtual HRESULT put_Properties(IPropertySet* properties) = 0;
  // The recycling settings ("Start", "Interval").
  virtual HRESULT get_RecycleProperties(IPropertySet** outProperties) = 0;
  // Holds the given set itself (NULL accepted).
  virtual HRESULT put_RecycleProperties(IPropertySet* properties) = 0;
  virtual HRESULT get_MinInstances(LONG* outValue) = 0;
  // E_INVALIDARG for a negative value.
  virtual HRESULT put_MinInstances(LONG value) = 0;
  virtual HRESULT get_MaxInstances(LONG* outValue) = 0;
  // E_INVALIDARG for a negative value.
  virtual HRESULT put_MaxInstances(LONG value) = 0;
  virtual HRESULT get_IsPooled(VARIANT_BOOL* outPooled) = 0;
  // E_FAIL (no change) when turning pooling off under low isolation.
  virtual HRESULT put_IsPooled(VARIANT_BOOL pooled) = 0;
  // 0 high, 1 low.
  virtual HRESULT get_Isolation(LONG* outIsolation) = 0;
  // E_FAIL (no change) for low isolation without pooling; 2 stores 0; high isolation sets 1
  // instance per container, low isolation 8.
  virtual HRESULT put_Isolation(LONG isolation) = 0;
  // 0 automatic, 1 manual.
  virtual HRESULT get_StartupType(LONG* outValue) = 0;
  // Any value.
  virtual HRESULT put_StartupType(LONG value) = 0;
  virtual HRESULT get_WaitTimeout(LONG* outSeconds) = 0;
  // E_INVALIDARG for a negative value.
  virtual HRESULT put_WaitTimeout(LONG seconds) = 0;
  virtual HRESULT get_UsageTimeout(LONG* outSeconds) = 0;
  // E_INVALIDARG for a negative value; does not mark the configuration modified.
  virtual HRESULT put_UsageTimeout(LONG seconds) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectConfiguration>() {
  return IID_IServerObjectConfiguration;
}
