// ServerObjectAdminSlots: the IServerObjectAdmin slots shared by the administration classes.
#pragma once

#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "frame/ComPtr.h"
#include "frame/Stubs.h"

#include <initializer_list>
#include <string_view>

struct IMeridonDefaultServerTypes;

namespace ltv {

// Installs the thread's error object for an administration slot that answers `hr` without doing
// anything ("<operation> is not built yet." when `notBuilt`, else "<operation> is not offered by
// this kind of server.") and returns hr.
HRESULT ReportUnavailableOperation(HRESULT hr, const char16_t* operation, REFIID iid,
                                   bool notBuilt);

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

  HRESULT CreateServerDirectory(IServerDirectory** out) override {
    return Nothing(u"CreateServerDirectory", out);
  }
  HRESULT AddServerDirectory(IServerDirectory* directory) override {
    return Nothing(u"AddServerDirectory", directory);
  }
  HRESULT UpdateServerDirectory(IServerDirectory* directory) override {
    return Nothing(u"UpdateServerDirectory", directory);
  }
  HRESULT DeleteServerDirectory(BSTR path) override {
    return Nothing(u"DeleteServerDirectory", path);
  }
  HRESULT GetServerDirectory(BSTR path, IServerDirectory** out) override {
    return Nothing(u"GetServerDirectory", path, out);
  }
  HRESULT GetServerDirectories(IEnumServerDirectory** out) override {
    return Nothing(u"GetServerDirectories", out);
  }
  HRESULT CreateConfiguration(IServerObjectConfiguration** out) override {
    return Unbuilt(u"CreateConfiguration", out);
  }
  HRESULT AddConfiguration(IServerObjectConfiguration* c) override {
    return Unbuilt(u"AddConfiguration", c);
  }
  HRESULT GetConfiguration(BSTR name, BSTR type, IServerObjectConfiguration** out) override {
    return Unbuilt(u"GetConfiguration", name, type, out);
  }
  HRESULT UpdateConfiguration(IServerObjectConfiguration* c) override {
    return Unbuilt(u"UpdateConfiguration", c);
  }
  HRESULT DeleteConfiguration(BSTR name, BSTR type) override {
    return Unbuilt(u"DeleteConfiguration", name, type);
  }
  HRESULT GetConfigurations(IEnumServerObjectConfiguration** out) override {
    return Unbuilt(u"GetConfigurations", out);
  }
  HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                 IServerObjectConfigurationStatus** out) override {
    return Unbuilt(u"GetConfigurationStatus", name, type, out);
  }
  HRESULT GetServerObjectTypes(IEnumServerObjectType** out) override {
    return Unbuilt(u"GetServerObjectTypes", out);
  }
  HRESULT StartConfiguration(BSTR name, BSTR type) override {
    return Unbuilt(u"StartConfiguration", name, type);
  }
  HRESULT StopConfiguration(BSTR name, BSTR type) override {
    return Unbuilt(u"StopConfiguration", name, type);
  }
  HRESULT ReservedSlot19(IUnknown* a, IUnknown* b) override {
    return Nothing(u"ReservedSlot19", a, b);
  }
  HRESULT CreateMachine(IServerMachine** out) override { return Nothing(u"CreateMachine", out); }
  HRESULT AddMachine(IServerMachine* machine) override { return Nothing(u"AddMachine", machine); }
  HRESULT GetMachines(IEnumServerMachine** out) override { return Nothing(u"GetMachines", out); }
  HRESULT DeleteMachine(BSTR machine) override { return Nothing(u"DeleteMachine", machine); }
  HRESULT GetMachine(BSTR machine, IServerMachine** out) override {
    return Nothing(u"GetMachine", machine, out);
  }
  HRESULT UpdateMachine(IServerMachine* machine) override {
    return Nothing(u"UpdateMachine", machine);
  }
  HRESULT GetSystemProperties(IPropertySet** out) override {
    return Nothing(u"GetSystemProperties", out);
  }
  HRESULT UpdateSystemProperties(IPropertySet* properties) override {
    return Nothing(u"UpdateSystemProperties", properties);
  }

  HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** out) override {
    return Unbuilt(u"GetExtensionTypes", type, out);
  }
  HRESULT ReservedSlot29(IUnknown* a) override { return Nothing(u"ReservedSlot29", a); }
  HRESULT ReservedSlot30() override { return Nothing(u"ReservedSlot30"); }
  HRESULT ReservedSlot31() override { return Nothing(u"ReservedSlot31"); }
  HRESULT ReservedSlot32(IUnknown* a) override { return Nothing(u"ReservedSlot32", a); }
  HRESULT ReservedSlot33(IUnknown* a, IUnknown* b) override {
    return Nothing(u"ReservedSlot33", a, b);
  }
  HRESULT ReservedSlot34(IUnknown* a, IUnknown* b) override {
    return Nothing(u"ReservedSlot34", a, b);
  }
  HRESULT CreateFolder(BSTR folder) override { return Nothing(u"CreateFolder", folder); }
  HRESULT DeleteFolder(BSTR folder) override { return Nothing(u"DeleteFolder", folder); }
  HRESULT RenameFolder(BSTR from, BSTR to) override { return Nothing(u"RenameFolder", from, to); }
  HRESULT GetFolders(BSTR parent, IEnumBSTR** out) override {
    return Nothing(u"GetFolders", parent, out);
  }
  HRESULT GetFolderInfo(BSTR folder, IPropertySet** out) override {
    return Nothing(u"GetFolderInfo", folder, out);
  }
  HRESULT UpdateFolderInfo(BSTR folder, IPropertySet* info) override {
    return Nothing(u"UpdateFolderInfo", folder, info);
  }
  HRESULT GetFolderConfigurations(BSTR folder, IEnumServerObjectConfiguration** out) override {
    return Unbuilt(u"GetFolderConfigurations", folder, out);
  }
  HRESULT ReservedSlot42(IUnknown* a, IUnknown* b) override {
    return Nothing(u"ReservedSlot42", a, b);
  }

  HRESULT ReservedSlot43(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(u"ReservedSlot43", a, b, c);
  }
  HRESULT ReservedSlot44(IUnknown* a) override { return Nothing(u"ReservedSlot44", a); }
  HRESULT ReservedSlot45(IUnknown* a) override { return Nothing(u"ReservedSlot45", a); }
  HRESULT ReservedSlot46(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(u"ReservedSlot46", a, b, c);
  }
  HRESULT ReservedSlot47(IUnknown* a, IUnknown* b, IUnknown* c) override {
    return Nothing(u"ReservedSlot47", a, b, c);
  }

 protected:
  ServerObjectAdminSlots() = default;
  ~ServerObjectAdminSlots() = default;

 private:
  // A slot that does nothing for this kind of server; a failure says why in the error object.
  template <class... Args>
  static HRESULT Nothing(const char16_t* operation, const Args&...) {
    if constexpr (FAILED(kNothing)) {
      // The site has these operations, bar the reserved slots; its class builds them.
      const bool reserved = std::u16string_view(operation).starts_with(u"ReservedSlot");
      return ReportUnavailableOperation(kNothing, operation, IidOf<I>(), !reserved);
    } else {
      (void)operation;
      return kNothing;
    }
  }
  // An operation that is not built yet: E_NOTIMPL, touching no argument, with a text saying so.
  template <class... Args>
  static HRESULT Unbuilt(const char16_t* operation, const Args&... args) {
    return ReportUnavailableOperation(StubNotImplemented(args...), operation, IidOf<I>(), true);
  }
};

using StubAdminSlots = ServerObjectAdminSlots<IServerObjectAdmin5, S_OK>;
using SiteAdminSlots = ServerObjectAdminSlots<IServerObjectAdmin6, E_NOTIMPL>;

// The service and extension types of the installed catalog, as the portal and spatial data
// server administrations give them: a new catalog object on every call, held in `held` in
// place of the earlier one; the creation failure or the catalog's answer. A NULL out-value
// (E_POINTER for the service types, E_FAIL for the extension types) and an empty type name
// (E_FAIL) are refused with their text before the catalog is made.
HRESULT CatalogServerObjectTypes(ComPtr<IMeridonDefaultServerTypes>& held,
                                 IEnumServerObjectType** outTypes);
HRESULT CatalogExtensionTypes(ComPtr<IMeridonDefaultServerTypes>& held, BSTR typeName,
                              IEnumServerObjectExtensionType** outTypes);

// The answer of an administration class's ISupportErrorInfo: true for IServerObjectAdmin to
// IServerObjectAdmin5 and for the identifiers the class lists in `own`.
bool AdminSupportsErrorInfo(REFIID iid, std::initializer_list<IID> own);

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
