// ILHBServerObjectConfiguration: the portal-specific facts of a hosted service's configuration.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStringList.h"

// String getters hand out new copies (E_POINTER for NULL); string setters copy any text (NULL
// stores the empty text).

inline constexpr IID IID_ILHBServerObjectConfiguration = {
    0xFB4A3CF6, 0x712B, 0x40DB, {0xBB, 0x77, 0xC7, 0x48, 0x6B, 0x8B, 0x61, 0x51}};
struct ILHBServerObjectConfiguration : IUnknown {
  virtual HRESULT get_ServiceURL(BSTR* outUrl) = 0;  // slot 3
  virtual HRESULT put_ServiceURL(BSTR url) = 0;      // slot 4
  virtual HRESULT get_ItemID(BSTR* outId) = 0;       // slot 5
  virtual HRESULT put_ItemID(BSTR id) = 0;           // slot 6
  // The portal item holding the service definition the service was published from.
  virtual HRESULT get_ServiceDefinitionItemID(BSTR* outId) = 0;  // slot 7
  virtual HRESULT put_ServiceDefinitionItemID(BSTR id) = 0;      // slot 8
  virtual HRESULT get_Owner(BSTR* outOwner) = 0;                 // slot 9
  virtual HRESULT put_Owner(BSTR owner) = 0;                     // slot 10
  // The service definition file that publishing uploads.
  virtual HRESULT get_ServiceDefinitionPath(BSTR* outPath) = 0;  // slot 11
  virtual HRESULT put_ServiceDefinitionPath(BSTR path) = 0;      // slot 12
  virtual HRESULT get_AuxValue(LONG* outValue) = 0;              // slot 13
  virtual HRESULT put_AuxValue(LONG value) = 0;                  // slot 14
  // A new list of the extension types that have an enabled flag recorded.
  virtual HRESULT get_ExtensionNames(IStringList** outNames) = 0;  // slot 15
};
template <>
constexpr const IID& IidOf<ILHBServerObjectConfiguration>() {
  return IID_ILHBServerObjectConfiguration;
}
