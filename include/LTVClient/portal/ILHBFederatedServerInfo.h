// ILHBFederatedServerInfo: one server federated with the portal.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters hand out new copies or new references (E_POINTER for NULL); string setters copy (NULL
// stores the empty text); putref setters hold the object given (NULL allowed). No value is checked.

inline constexpr IID IID_ILHBFederatedServerInfo = {
    0x978EC66A, 0x4793, 0x40E2, {0xBF, 0xE8, 0x47, 0x34, 0xE1, 0x5B, 0x3A, 0x53}};
struct ILHBFederatedServerInfo : IUnknown {
  virtual HRESULT get_ID(BSTR* outId) = 0;                    // slot 3
  virtual HRESULT put_ID(BSTR id) = 0;                        // slot 4
  virtual HRESULT get_Name(BSTR* outName) = 0;                // slot 5
  virtual HRESULT put_Name(BSTR name) = 0;                    // slot 6
  virtual HRESULT get_AdminURL(BSTR* outUrl) = 0;             // slot 7
  virtual HRESULT put_AdminURL(BSTR url) = 0;                 // slot 8
  virtual HRESULT get_URL(BSTR* outUrl) = 0;                  // slot 9
  virtual HRESULT put_URL(BSTR url) = 0;                      // slot 10
  virtual HRESULT get_IsHosted(VARIANT_BOOL* outHosted) = 0;  // slot 11
  virtual HRESULT put_IsHosted(VARIANT_BOOL hosted) = 0;      // slot 12
};
template <>
constexpr const IID& IidOf<ILHBFederatedServerInfo>() {
  return IID_ILHBFederatedServerInfo;
}
