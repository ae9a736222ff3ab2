// FakeServerObjectAdmin: a stand-in administration object for the connection tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ConnectionTestSupport.h"
#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/portal/IEnumLHBFederatedServerInfo.h"
#include "connection/LTVServerConnection.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/PortalAdminSlots.h"
#include "frame/ServerObjectAdminSlots.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"

namespace ltv::test {

// What the fake answers; the defaults make a bindable site administration object.
struct FakeAdminScript {
  bool portal = false;  // answers ILHBServerObjectAdmin
  bool rest = true;     // answers IRESTServerObjectAdmin
  HRESULT bindResult = S_OK;
  HRESULT versionResult = S_OK;
  double version = 10.91;
  HRESULT configurationResult = S_OK;
  ComPtr<IServerObjectConfiguration> configuration;  // handed out by GetConfiguration
  HRESULT portalSelfResult = S_OK;
  const char16_t* portalSelf = nullptr;  // JSON text of the self description; NULL gives none
  HRESULT statusResult = E_NOTIMPL;
  ComPtr<IServerObjectConfigurationStatus> status;        // handed out by GetConfigurationStatus
  ComPtr<IEnumLHBFederatedServerInfo> federated;          // handed out by GetFederatedServers
  ComPtr<IPropertySet> metadata;                          // handed out by GetServiceItemMetadata
  ComPtr<IEnumServerObjectConfigurationInfo> infos;       // handed out by GetConfigurationInfos
  ComPtr<IEnumServerObjectConfiguration> configurations;  // GetConfigurations and by folder
  ComPtr<IEnumBSTR> folders;                              // handed out by GetFolders
  // GetExtensionTypes of any service type: a new list of these extension types (none: E_NOTIMPL).
  std::vector<std::u16string> extensionTypes;
};

// Answers the administration contract as the connection uses it and records what it was
// asked; every other method answers E_NOTIMPL.
class FakeServerObjectAdmin final
    : public ComObject<FakeServerObjectAdmin, IRESTServerObjectAdminImpl, PortalAdminSlots,
                       SiteAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"FakeServerObjectAdmin";

  explicit FakeServerObjectAdmin(FakeAdminScript script) : m_script(std::move(script)) {}

  HRESULT InternalQueryInterface(REFIID iid, void** outObject) override {
    const bool refused = (iid == IID_ILHBServerObjectAdmin && !m_script.portal) ||
                         (iid == IID_IRESTServerObjectAdmin && !m_script.rest);
    if (outObject && refused) {
      *outObject = nullptr;
      return E_NOINTERFACE;
    }
    return ComObject::InternalQueryInterface(iid, outObject);
  }

  // What was asked.
  IUnknown* boundConnection = nullptr;
  int bindCalls = 0;
  int versionCalls = 0;
  int portalSelfCalls = 0;
  int unbindCalls = 0;
  std::vector<std::u16string> configurationRequests;
  std::vector<std::u16string> statusRequests;
  std::vector<std::u16string> metadataRequests;
  std::vector<std::u16string> metadataUpdates;
  ComPtr<IPropertySet> updatedMetadata;
  std::vector<std::u16string> listingRequests;  // "infos:", "folder:", "all", "folders:" + folder

  HRESULT BindConnection(IUnknown* connection) override {
    ++bindCalls;
    boundConnection = connection;
    return m_script.bindResult;
  }
  HRESULT GetServerVersion(double* outVersion) override {
    ++versionCalls;
    if (FAILED(m_script.versionResult)) return m_script.versionResult;
    *outVersion = m_script.version;
    return S_OK;
  }
  HRESULT GetConfiguration(BSTR name, BSTR type,
                           IServerObjectConfiguration** outConfiguration) override {
    configurationRequests.push_back(std::u16string(name ? name : u"") + u"/" +
                                    std::u16string(type ? type : u""));
    if (FAILED(m_script.configurationResult)) return m_script.configurationResult;
    return m_script.configuration.CopyTo(outConfiguration);
  }
  HRESULT GetPortalSelf(IJsonObject** outSelf) override {
    ++portalSelfCalls;
    *outSelf = nullptr;
    if (m_script.portalSelf) {
      ComPtr<IJsonObject> self;
      if (FAILED(BqCreateInstance(CLSID_JsonObject, self.Put())) ||
          FAILED(self->Parse(Bstr(m_script.portalSelf).Get()))) {
        return E_UNEXPECTED;
      }
      *outSelf = self.Detach();
    }
    return m_script.portalSelfResult;
  }
  HRESULT UnbindConnection() override {
    ++unbindCalls;
    boundConnection = nullptr;
    return S_OK;
  }

  // IRESTServerObjectAdmin
  HRESULT GetConfigurationInfos(BSTR folder, IEnumServerObjectConfigurationInfo** out) override {
    listingRequests.push_back(u"infos:" + Text(folder));
    return Hand(m_script.infos, out);
  }
  HRESULT GetServiceItemMetadata(BSTR name, BSTR type, BSTR extra,
                                 IPropertySet** outMetadata) override {
    metadataRequests.push_back(Text(name) + u"/" + Text(type) + u"/" + Text(extra));
    return Hand(m_script.metadata, outMetadata);
  }
  HRESULT UpdateServiceItemMetadata(BSTR name, BSTR type, BSTR extra,
                                    IPropertySet* metadata) override {
    metadataUpdates.push_back(Text(name) + u"/" + Text(type) + u"/" + Text(extra));
    updatedMetadata = ComPtr<IPropertySet>(metadata);
    return S_OK;
  }
  // ILHBServerObjectAdmin: the slots it scripts (the others come from PortalAdminSlots and
  // answer E_NOTIMPL).
  HRESULT GetFederatedServers(IEnumLHBFederatedServerInfo** out) override {
    return Hand(m_script.federated, out);
  }
  // IServerObjectAdmin to IServerObjectAdmin6: the slots it scripts (the others come from
  // SiteAdminSlots and answer E_NOTIMPL).
  HRESULT GetConfigurations(IEnumServerObjectConfiguration** out) override {
    listingRequests.push_back(u"all");
    return Hand(m_script.configurations, out);
  }
  HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                 IServerObjectConfigurationStatus** outStatus) override {
    statusRequests.push_back(std::u16string(name ? name : u"<null>") + u"/" +
                             std::u16string(type ? type : u"<null>"));
    if (FAILED(m_script.statusResult)) return m_script.statusResult;
    return m_script.status.CopyTo(outStatus);
  }
  HRESULT GetExtensionTypes(BSTR, IEnumServerObjectExtensionType** out) override {
    *out = nullptr;
    if (m_script.extensionTypes.empty()) return E_NOTIMPL;
    ComPtr<CEnumServerObjectExtensionType> list;
    if (FAILED(MakeAtlObject(list))) return E_OUTOFMEMORY;
    for (const std::u16string& name : m_script.extensionTypes) {
      ComPtr<IServerObjectExtensionType> type;
      if (FAILED(BqCreateInstance(CLSID_MeridonServerObjectExtensionType, type.Put()))) {
        return E_FAIL;
      }
      type->put_Name(Bstr(name.c_str()).Get());
      list->Add(type.Get(), false);
    }
    return list->QueryInterface(IID_IEnumServerObjectExtensionType, reinterpret_cast<void**>(out));
  }
  HRESULT GetFolders(BSTR folder, IEnumBSTR** out) override {
    listingRequests.push_back(u"folders:" + Text(folder));
    return Hand(m_script.folders, out);
  }
  HRESULT GetFolderConfigurations(BSTR folder, IEnumServerObjectConfiguration** out) override {
    listingRequests.push_back(u"folder:" + Text(folder));
    return Hand(m_script.configurations, out);
  }
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot49(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }

 private:
  ~FakeServerObjectAdmin() override = default;
  static std::u16string Text(BSTR text) { return text ? std::u16string(text) : u"<null>"; }
  // The scripted object, or E_NOTIMPL when the script holds none.
  template <class I>
  static HRESULT Hand(const ComPtr<I>& object, I** out) {
    *out = nullptr;
    return object ? object.CopyTo(out) : E_NOTIMPL;
  }

  FakeAdminScript m_script;
};

// A connection of `mode` and `serverType` to "https://h/a", bound as a connect binds it to a new
// fake answering `script`; *outFake borrows the fake, which the connection keeps alive.
inline ComPtr<ILTVServerConnection4> ConnectionWithFake(FakeAdminScript script, LONG mode,
                                                        LONG serverType,
                                                        FakeServerObjectAdmin** outFake) {
  ComPtr<ILTVServerConnection4> connection;
  EXPECT_EQ(CreateThroughObjectMap(CLSID_LTVServerConnection, connection), S_OK);
  ComPtr<IPropertySet> set = MakeProperties({{u"URL", Text(u"https://h/a")},
                                             {u"CONNECTIONMODE", Int(mode)},
                                             {u"SERVERTYPE", Int(serverType)}});
  EXPECT_EQ(connection.TryAs<ILTVServerConnectionImpl>()->SetConnectionProperties(set.Get()), S_OK);
  ComPtr<IRESTServerObjectAdminImpl> admin = MakeObject<FakeServerObjectAdmin>(std::move(script));
  *outFake = static_cast<FakeServerObjectAdmin*>(admin.Get());
  EXPECT_EQ(static_cast<LTVServerConnection*>(connection.Get())->BindServerObjectAdmin(admin.Get()),
            S_OK);
  return connection;
}

}  // namespace ltv::test
