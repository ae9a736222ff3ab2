// IServerObjectAdmin2: extension types and folders of a server's administration.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin.h"

struct IEnumBSTR;
struct IEnumServerObjectExtensionType;

inline constexpr IID IID_IServerObjectAdmin2 = {
    0x4BC97A90, 0x0B03, 0x478C, {0x8E, 0xB8, 0x2B, 0xA6, 0x47, 0x29, 0x7B, 0xF7}};
struct IServerObjectAdmin2 : IServerObjectAdmin {
  using BaseInterface = IServerObjectAdmin;
  // The extension types of the service type `type`.
  virtual HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** outTypes) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot29(IUnknown* first) = 0;
  virtual HRESULT ReservedSlot30() = 0;
  virtual HRESULT ReservedSlot31() = 0;
  virtual HRESULT ReservedSlot32(IUnknown* first) = 0;
  virtual HRESULT ReservedSlot33(IUnknown* first, IUnknown* second) = 0;
  virtual HRESULT ReservedSlot34(IUnknown* first, IUnknown* second) = 0;
  virtual HRESULT CreateFolder(BSTR folder) = 0;
  // E_FAIL for a reserved folder ("system", "utilities").
  virtual HRESULT DeleteFolder(BSTR folder) = 0;
  virtual HRESULT RenameFolder(BSTR oldName, BSTR newName) = 0;
  // The folder names under `parent`.
  virtual HRESULT GetFolders(BSTR parent, IEnumBSTR** outFolders) = 0;
  virtual HRESULT GetFolderInfo(BSTR folder, IPropertySet** outInfo) = 0;
  virtual HRESULT UpdateFolderInfo(BSTR folder, IPropertySet* info) = 0;
  // The configurations of the services in `folder`.
  virtual HRESULT GetFolderConfigurations(BSTR folder,
                                          IEnumServerObjectConfiguration** outConfigurations) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot42(IUnknown* first, IUnknown* second) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin2>() {
  return IID_IServerObjectAdmin2;
}
