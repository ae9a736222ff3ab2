// IServerObjectAdmin: administration of a server's directories, services, machines and system
// properties.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IEnumServerDirectory;
struct IEnumServerMachine;
struct IEnumServerObjectConfiguration;
struct IEnumServerObjectType;
struct IPropertySet;
struct IServerDirectory;
struct IServerMachine;
struct IServerObjectConfiguration;
struct IServerObjectConfigurationStatus;

inline constexpr IID IID_IServerObjectAdmin = {
    0x01F6DB39, 0x6458, 0x4C12, {0xBC, 0xC7, 0x30, 0xF1, 0x02, 0x10, 0x75, 0xE2}};
struct IServerObjectAdmin : IUnknown {
  using BaseInterface = IUnknown;
  // A new, unregistered directory object.
  virtual HRESULT CreateServerDirectory(IServerDirectory** outDirectory) = 0;
  virtual HRESULT AddServerDirectory(IServerDirectory* directory) = 0;
  virtual HRESULT UpdateServerDirectory(IServerDirectory* directory) = 0;
  // Removes the directory of that physical path.
  virtual HRESULT DeleteServerDirectory(BSTR path) = 0;
  // The directory of that physical path (letter case ignored); S_FALSE and NULL for none.
  virtual HRESULT GetServerDirectory(BSTR path, IServerDirectory** outDirectory) = 0;
  virtual HRESULT GetServerDirectories(IEnumServerDirectory** outDirectories) = 0;
  // A new, blank service configuration; nothing is sent.
  virtual HRESULT CreateConfiguration(IServerObjectConfiguration** outConfiguration) = 0;
  virtual HRESULT AddConfiguration(IServerObjectConfiguration* configuration) = 0;
  // The configuration of the service `name` of `type` (a reference for the caller).
  virtual HRESULT GetConfiguration(BSTR name, BSTR type,
                                   IServerObjectConfiguration** outConfiguration) = 0;
  virtual HRESULT UpdateConfiguration(IServerObjectConfiguration* configuration) = 0;
  virtual HRESULT DeleteConfiguration(BSTR name, BSTR type) = 0;
  // The configurations of every folder.
  virtual HRESULT GetConfigurations(IEnumServerObjectConfiguration** outConfigurations) = 0;
  virtual HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                         IServerObjectConfigurationStatus** outStatus) = 0;
  virtual HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) = 0;
  virtual HRESULT StartConfiguration(BSTR name, BSTR type) = 0;
  virtual HRESULT StopConfiguration(BSTR name, BSTR type) = 0;
  // Reserved; E_NOTIMPL, no argument is read.
  virtual HRESULT ReservedSlot19(IUnknown* first, IUnknown* second) = 0;
  // A new, unregistered machine object.
  virtual HRESULT CreateMachine(IServerMachine** outMachine) = 0;
  virtual HRESULT AddMachine(IServerMachine* machine) = 0;
  virtual HRESULT GetMachines(IEnumServerMachine** outMachines) = 0;
  virtual HRESULT DeleteMachine(BSTR machine) = 0;
  virtual HRESULT GetMachine(BSTR machine, IServerMachine** outMachine) = 0;
  virtual HRESULT UpdateMachine(IServerMachine* machine) = 0;
  virtual HRESULT GetSystemProperties(IPropertySet** outProperties) = 0;
  virtual HRESULT UpdateSystemProperties(IPropertySet* properties) = 0;
};
template <>
constexpr const IID& IidOf<IServerObjectAdmin>() {
  return IID_IServerObjectAdmin;
}
