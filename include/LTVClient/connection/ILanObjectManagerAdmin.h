// ILanObjectManagerAdmin: the server properties and the folder listings of a site's server object
// manager.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumBSTR;
struct IEnumServerObjectConfigurationInfo;
struct IPropertySet;

inline constexpr IID IID_ILanObjectManagerAdmin = {
    0x2E3707F3, 0xDAE3, 0x45BA, {0xAC, 0x15, 0x47, 0xEF, 0x7E, 0xC6, 0x99, 0x46}};
struct ILanObjectManagerAdmin : IUnknown {
  using BaseInterface = IUnknown;
  // Reserved for the manager's own use; the library does not call them.
  virtual HRESULT ReservedSlot3() = 0;
  virtual HRESULT ReservedSlot4() = 0;
  // The site's service entries (a new enumerator the caller owns), as the manager lists them.
  virtual HRESULT GetConfigurationInfos(IEnumServerObjectConfigurationInfo** outInfos) = 0;
  virtual HRESULT ReservedSlot6() = 0;
  virtual HRESULT ReservedSlot7() = 0;
  // The server's properties (a new property set); "MessageVersion" (VT_I4) is the message
  // version the server speaks.
  virtual HRESULT GetServerProperties(IPropertySet** outProperties) = 0;
  virtual HRESULT ReservedSlot9() = 0;
  // The service entries of one folder (NULL: the root folder; a new enumerator the caller owns).
  virtual HRESULT GetFolderConfigurationInfos(BSTR folder,
                                              IEnumServerObjectConfigurationInfo** outInfos) = 0;
  // The names of the folders in `parentFolder` (NULL: the root folder).
  virtual HRESULT GetFolders(BSTR parentFolder, IEnumBSTR** outFolders) = 0;
};
template <>
constexpr const IID& IidOf<ILanObjectManagerAdmin>() {
  return IID_ILanObjectManagerAdmin;
}
