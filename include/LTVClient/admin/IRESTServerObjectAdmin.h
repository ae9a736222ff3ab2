// IRESTServerObjectAdmin: the REST administration operations every server type answers.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumServerObjectConfigurationInfo;
struct IItemInfo;
struct IPropertySet;

inline constexpr IID IID_IRESTServerObjectAdmin = {
    0xF21F82A2, 0x6317, 0x4A00, {0x98, 0x77, 0x84, 0x31, 0xC7, 0x4A, 0x67, 0x07}};
struct IRESTServerObjectAdmin : IUnknown {
  using BaseInterface = IUnknown;
  // The services of `folder` as configuration infos (a list the caller owns).
  virtual HRESULT GetConfigurationInfos(BSTR folder,
                                        IEnumServerObjectConfigurationInfo** outInfos) = 0;
  // The server's version; a failure code when the server could not be asked.
  virtual HRESULT GetServerVersion(double* outVersion) = 0;
  // The item information of a service (`extra` is not read).
  virtual HRESULT GetServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo** outInfo) = 0;
  // Writes the item information of a service (`extra` is not read).
  virtual HRESULT UpdateServiceItemInfo(BSTR name, BSTR type, BSTR extra, IItemInfo* info) = 0;
  // The metadata of a service's item (`extra` is not read).
  virtual HRESULT GetServiceItemMetadata(BSTR name, BSTR type, BSTR extra,
                                         IPropertySet** outMetadata) = 0;
  // Writes the metadata of a service's item (`extra` is not read).
  virtual HRESULT UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR extra,
                                            IPropertySet* metadata) = 0;
};
template <>
constexpr const IID& IidOf<IRESTServerObjectAdmin>() {
  return IID_IRESTServerObjectAdmin;
}
