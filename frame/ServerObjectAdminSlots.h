// ServerObjectAdminSlots: the IServerObjectAdmin slots shared by the administration classes.
#pragma once

#include <initializer_list>

#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "frame/ComPtr.h"
#include "frame/Stubs.h"

struct IMeridonDefaultServerTypes;

namespace ltv {

// The error text of an administration operation that its class declares but does not build yet.
inline constexpr const OLECHAR* kOperationNotAvailableText =
    u"This administration operation is not available yet.";

// Implements every slot of IServerObjectAdmin to IServerObjectAdmin5: the slots that are an
// operation in some administration class answer E_NOTIMPL until their class overrides them;
// the slots that do nothing in the server types that lack them answer `kNothing` and touch no
// argument (S_OK for the portal and spatial data server, E_NOTIMPL for the site). Listed in a
// class's interfaces in place of `I` (IServerObjectAdmin5 or IServerObjectAdmin6), which it
// answers with its whole chain.
template <class I, HRESULT kNothing>
class ServerObjectAdminSlots : public I {
 public:
  using BaseInterface = I;

  HRESULT CreateServerDirectory(IServerDirectory** out) override { return Nothing(out); }
  HRESULT AddServerDirectory(IServerDirectory* directory) override { return Nothing(directory); }
  HRESULT UpdateServerDirectory(IServerDirectory* directory) override { return Nothing(directory); }
  HRESULT DeleteServerDirectory(BSTR path) override { return Nothing(path); }
  HRESULT GetServerDirectory(BSTR path, IServerDirectory** out) override {
    return Nothing(path, out);
  }
  HRESULT GetServerDirectories(IEnumServerDirectory** out) override { return Nothing(out); }
  HRESULT CreateConfiguration(IServerObjectConfiguration** out) override { return Unbuilt(out); }
  HRESULT AddConfiguration(IServerObjectConfiguration* c) override { return Unbuilt(c); }
  HRESULT GetConfiguration(BSTR name, BSTR type, IServerObjectConfiguration** out) override {
    return Unbuilt(name, type, out);
  }
  HRESULT UpdateConfiguration(IServerObjectConfiguration* c) override { return Unbuilt(c); }
  HRESULT DeleteConfiguration(BSTR name, BSTR type) override { return Unbuilt(name, type); }
  HRESULT GetConfigurations(IEnumServerObjectConfiguration** out) override { return Unbuilt(out); }
  HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                 IServerObjectConfigurationStatus** out) override {
    return Unbuilt(name, type, out);
  }
  HRESULT GetServerObjectTypes(IEnumServerObjectType** out) override { return Unbuilt(out); }
  HRESULT StartConfiguration(BSTR name, BSTR type) override { return Unbuilt(name, type); }
  HRESULT StopConfiguration(BSTR name, BSTR type) override { return Unbuilt(name, type); }
  HRESULT ReservedSlot19(IUnknown* a, IUnknown* b) override { return Nothing(a, b); }
  HRESULT CreateMachine(IServerMachine** out) override { return Nothing(out); }
  HRESULT AddMachine(IServerMachine* machine) override { return Nothing(machine); }
  HRESULT GetMachines(IEnumServerMachine** out) override { return Nothing(out); }
  HRESULT DeleteMachine(BSTR machine) override { return Nothing(machine); }
  HRESULT GetMachine(BSTR machine, IServerMachine** out) override { return Nothing(machine, out); }
  HRESULT UpdateMachine(IServerMachine* machine) override { return Nothing(machine); }
  HRESULT GetSystemProperties(IPropertySet** out) override { return Nothing(out); }
  HRESULT UpdateSystemProperties(IPropertySet* properties) override { return Nothing(properties); }

  HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** out) override {
    return Unbuilt(type, out);
  }
  HRESULT ReservedSlot29(IUnknown* a) override { return Nothing(a); }
  HRESULT ReservedSlot30() override { return Nothing(); }
  HRESULT ReservedSlot31() override { return Nothing(); }
  HRESULT ReservedSlot32(IUnknown* a) override { return Nothing(a); }
  HRESULT ReservedSlot33(IUnknown* a, IUnknown* b) override { return Nothing(a, b); }
  HRESULT ReservedSlot34(IUnknown* a, IUnknown* b) override { return Nothing(a, b); }
  HRESULT CreateFolder(BSTR folder) override { return Nothing(folder); }
  HRESULT DeleteFolder(BSTR folder) override { return Nothing(folder); }
  HRESULT RenameFolder(BSTR from, BSTR to) override { return Nothing(from, to); }
  HRESULT GetFolders(BSTR parent, IEnumBSTR** out) override { return Nothing(parent, out); }
  HRESULT GetFolderInfo(BSTR folder, IPropertySet** out) override { return Nothing(folder, out); }
  HRESULT UpdateFolderInfo(BSTR folder, IPropertySet* info) override {
    return Nothing(folder, info);
  }
  HRESULT GetFolderConfigurations(BSTR folder, IEnumServerObjectConfiguration** out) override {
    return Unbuilt(folder, out);
  }
  HRESULT ReservedSlot42(IUnknown* a, IUnknown* b) override { return Nothing(a, b); }

  HRESULT ReservedSlot43(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(a, b, c);
  }
  HRESULT ReservedSlot44(IUnknown* a) override { return Nothing(a); }
  HRESULT ReservedSlot45(IUnknown* a) override { return Nothing(a); }
  HRESULT ReservedSlot46(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(a, b, c);
  }
  HRESULT ReservedSlot47(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(a, b, c);
  }

 protected:
  ServerObjectAdminSlots() = default;
  ~ServerObjectAdminSlots() = default;

 private:
  template <class... Args>
  static HRESULT Nothing(const Args&...) {
    return kNothing;
  }
  template <class... Args>
  static HRESULT Unbuilt(const Args&... args) {
    return StubNotImplemented(args...);
  }
};

using StubAdminSlots = ServerObjectAdminSlots<IServerObjectAdmin5, S_OK>;
using SiteAdminSlots = ServerObjectAdminSlots<IServerObjectAdmin6, E_NOTIMPL>;

// The answer of an administration class's ISupportErrorInfo: true for IServerObjectAdmin to
// IServerObjectAdmin5 and for the identifiers the class lists in `own`.
bool AdminSupportsErrorInfo(REFIID iid, std::initializer_list<IID> own);

// The service and extension types of the installed catalog, as the portal and spatial data
// server administrations give them: a new catalog object on every call, held in `held` in
// place of the earlier one; the creation failure or the catalog's answer.
HRESULT CatalogServerObjectTypes(ComPtr<IMeridonDefaultServerTypes>& held,
                                 IEnumServerObjectType** outTypes);
HRESULT CatalogExtensionTypes(ComPtr<IMeridonDefaultServerTypes>& held, BSTR typeName,
                              IEnumServerObjectExtensionType** outTypes);

}  // namespace ltv

// The slot sets answer the IID of the interface they stand for.
template <>
constexpr const IID& IidOf<ltv::StubAdminSlots>() {
  return IID_IServerObjectAdmin5;
}
template <>
constexpr const IID& IidOf<ltv::SiteAdminSlots>() {
  return IID_IServerObjectAdmin6;
}
