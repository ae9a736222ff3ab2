// LTVServerConnection: the folders and the server object names of the connected site, from the
// administration object, the local network's manager, the SOAP catalog or the REST catalog.
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/admin/IServerObjectAdmin2.h"
#include "LTVClient/connection/ILanObjectManagerAdmin.h"
#include "LTVClient/connection/IServerObjectManager.h"
#include "LTVClient/connection/IServiceCatalog2.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "connection/LTVEnumServerObjectName.h"
#include "connection/LTVServerConnection.h"
#include "connection/LTVServerObjectExtension.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "platform/data/IStringList.h"

namespace ltv {

// Lists a connection's folders, and its services with their extensions, as enumerators. The folder
// and service listings each pick one source in a fixed order: the administration object, the local
// manager, the catalog, then the bound REST information. The first one held decides, and results
// of several sources are not merged. Extensions are gathered in a first pass over the same
// enumerator that later supplies the names, so it has to be reset between the two passes. Outputs
// are set to null first and filled at the end, so a caller must look at the pointer as well as the
// result code.
HRESULT LTVServerConnection::StringListToEnumBSTR(IStringList* list, IEnumBSTR** outEnum) try {
  RETURN_IF_NULL_ARG(outEnum);
  *outEnum = nullptr;
  // Tested after the output is cleared, so a null list gives E_POINTER together with a null
  // enumerator.
  RETURN_HR_IF(E_POINTER, !list);
  LONG count = 0;
  RETURN_IF_FAILED(list->Count(&count));
  std::vector<Bstr> texts;
  for (LONG i = 0; i < count; ++i) {
    Bstr text;
    RETURN_IF_FAILED(list->Element(i, text.Put()));
    texts.push_back(std::move(text));
  }
  return detail::MakeTextEnumerator(texts, outEnum);
} catch (...) {
  // Growing the vector can throw; the exception becomes an HRESULT here so that it does not cross
  // the COM boundary.
  return HresultFromCaughtException();
}

// S_OK does not promise an enumerator: outFolders stays null when the chosen source lacks the
// folder interface, or when there is no source at all.
HRESULT LTVServerConnection::GetFolders(BSTR folder, IEnumBSTR** outFolders) {
  RETURN_IF_NULL_ARG(outFolders);
  *outFolders = nullptr;
  if (m_serverObjectAdmin) {
    // The source is chosen by which member is held, not by what it can do. An administration
    // object without IServerObjectAdmin2 ends here with no folders and does not fall through to
    // the manager or the catalog.
    ComPtr<IServerObjectAdmin2> admin = m_serverObjectAdmin.TryAs<IServerObjectAdmin2>();
    return admin ? admin->GetFolders(folder, outFolders) : S_OK;
  }
  if (m_serverObjectManager) {
    ComPtr<ILanObjectManagerAdmin> manager = m_serverObjectManager.TryAs<ILanObjectManagerAdmin>();
    return manager ? manager->GetFolders(folder, outFolders) : S_OK;
  }
  if (m_serviceCatalog) {
    ComPtr<IServiceCatalog2> catalog = m_serviceCatalog.TryAs<IServiceCatalog2>();
    if (!catalog) return S_OK;
    ComPtr<IStringList> names;
    RETURN_IF_FAILED(catalog->GetFolders(folder, names.Put()));
    if (!names) return S_OK;
    return StringListToEnumBSTR(names.Get(), outFolders);
  }
  if (m_restServerInfo.Bound()) RETURN_IF_FAILED(m_restServerInfo.GetFolders(folder, outFolders));
  return S_OK;
}

// The null folder matters in the catalog branch, where it selects the call that takes no folder;
// the other branches hand it on as it is.
HRESULT LTVServerConnection::get_ServerObjectNames(ILTVEnumServerObjectName** outNames) {
  return GetServerObjectNames(nullptr, outNames);
}

// Appends the extension `extensionName` of the service `serviceName` of type `typeName`; an
// extension object that cannot be created is passed over.
static HRESULT AddExtension(LTVEnumServerObjectExtension& extensions, const Bstr& serviceName,
                            const Bstr& extensionName, const Bstr& typeName) {
  ComPtr<ILTVServerObjectExtension> extension;
  if (FAILED(BqCreateInstance(CLSID_LTVServerObjectExtension, nullptr, kConnectionCreateContext,
                              IidOf<ILTVServerObjectExtension>(), extension.PutVoid()))) {
    return S_OK;
  }
  // TypeName takes the extension's name, while the service's own type goes into ServerObjectType.
  // For service "Roads" of type "MapServer" with extension "WMSServer", the three values are
  // "Roads", "WMSServer" and "MapServer".
  extension->put_ServerObjectName(serviceName.Get());
  extension->put_TypeName(extensionName.Get());
  extension->put_ServerObjectType(typeName.Get());
  return extensions.Add(extension.Get());
}

// Walks every configuration and keeps the extensions that are enabled on it. The walk uses up the
// enumerator, so the caller must reset it before reading again. Without IServerObjectAdmin2 the
// result is S_FALSE and a null list; that is a success code, so GetServerObjectNames carries on
// without extensions.
HRESULT LTVServerConnection::CollectAdminExtensions(IEnumServerObjectConfiguration* configurations,
                                                    ILTVEnumServerObjectExtension** outExtensions) {
  RETURN_IF_NULL_ARG(outExtensions);
  *outExtensions = nullptr;
  ComPtr<IServerObjectAdmin2> admin = m_serverObjectAdmin.TryAs<IServerObjectAdmin2>();
  if (!admin) return S_FALSE;
  ComPtr<ILTVEnumServerObjectExtension> list = MakeObject<LTVEnumServerObjectExtension>();
  RETURN_IF_NULL_ALLOC(list);
  // The cast holds because the object was made as this class two lines above. The raw pointer is
  // borrowed: list keeps the ownership until Detach.
  auto* extensions = static_cast<LTVEnumServerObjectExtension*>(list.Get());
  for (;;) {
    ComPtr<IServerObjectConfiguration> configuration;
    if (configurations->Next(configuration.Put()) != S_OK || !configuration) break;
    Bstr typeName;
    configuration->get_TypeName(typeName.Put());
    ComPtr<IEnumServerObjectExtensionType> types;
    // Skips only the extensions of this configuration; the service itself is still listed, since
    // names come from the second pass.
    if (FAILED(admin->GetExtensionTypes(typeName.Get(), types.Put())) || !types) continue;
    Bstr serviceName;
    configuration->get_Name(serviceName.Put());
    ComPtr<IServerObjectConfiguration2> configuration2 =
        configuration.TryAs<IServerObjectConfiguration2>();
    for (;;) {
      ComPtr<IServerObjectExtensionType> type;
      if (types->Next(type.Put()) != S_OK || !type) break;
      Bstr extensionName;
      type->get_Name(extensionName.Put());
      VARIANT_BOOL enabled = VARIANT_FALSE;
      // The null test must come first, as it guards the call after it. An extension counts only
      // when the configuration confirms it: of three types with one enabled, one entry is added.
      if (!configuration2 ||
          FAILED(configuration2->GetExtensionEnabled(extensionName.Get(), &enabled)) ||
          enabled != VARIANT_TRUE) {
        continue;
      }
      // Leaving here releases the partial list and keeps outExtensions null, because the pointer
      // is handed over only after both loops.
      RETURN_IF_FAILED(AddExtension(*extensions, serviceName, extensionName, typeName));
    }
  }
  *outExtensions = list.Detach();
  return S_OK;
}

// Unlike CollectAdminExtensions, this takes the extension names from each entry itself and asks
// for no enabled state. It also reads the enumerator to its end, which is why the caller resets
// it.
HRESULT LTVServerConnection::CollectLanExtensions(IEnumServerObjectConfigurationInfo* entries,
                                                  ILTVEnumServerObjectExtension** outExtensions) {
  RETURN_IF_NULL_ARG(outExtensions);
  *outExtensions = nullptr;
  ComPtr<ILTVEnumServerObjectExtension> list = MakeObject<LTVEnumServerObjectExtension>();
  RETURN_IF_NULL_ALLOC(list);
  auto* extensions = static_cast<LTVEnumServerObjectExtension*>(list.Get());
  for (;;) {
    ComPtr<IServerObjectConfigurationInfo> entry;
    if (entries->Next(entry.Put()) != S_OK || !entry) break;
    ComPtr<IEnumBSTR> extensionNames = EntryExtensionNames(entry.Get());
    if (!extensionNames) continue;
    Bstr serviceName;
    Bstr typeName;
    entry->get_Name(serviceName.Put());
    entry->get_TypeName(typeName.Put());
    for (;;) {
      // Declared inside the loop so that each Next call receives an empty Bstr.
      Bstr extensionName;
      if (extensionNames->Next(extensionName.Put()) != S_OK) break;
      RETURN_IF_FAILED(AddExtension(*extensions, serviceName, extensionName, typeName));
    }
  }
  *outExtensions = list.Detach();
  return S_OK;
}

HRESULT LTVServerConnection::GetServerObjectNames(BSTR folder,
                                                  ILTVEnumServerObjectName** outNames) {
  RETURN_IF_NULL_ARG(outNames);
  *outNames = nullptr;
  ComPtr<ILTVServerConnectionName> connectionName =
      m_connectionName.TryAs<ILTVServerConnectionName>();
  ComPtr<ILTVEnumServerObjectName> names;
  if (m_serverObjectAdmin) {
    ComPtr<IRESTServerObjectAdmin> rest = m_serverObjectAdmin.TryAs<IRESTServerObjectAdmin>();
    // An object that answers both interfaces goes to the other branch, so the second test cannot
    // be dropped.
    if (rest && !m_serverObjectAdmin.TryAs<ILHBServerObjectAdmin>()) {
      ComPtr<IEnumServerObjectConfigurationInfo> entries;
      rest->GetConfigurationInfos(folder, entries.Put());
      RETURN_HR_IF(E_FAIL, !entries);
      entries->Reset();
      names = MakeObject<LTVEnumServerObjectName>(connectionName.Get(), entries.Get(), nullptr);
    } else {
      ComPtr<IEnumServerObjectConfiguration> configurations;
      // Starting from E_FAIL sends a missing IServerObjectAdmin2 down the same path as a failed
      // folder call: the plain GetConfigurations, which takes no folder.
      HRESULT hr = E_FAIL;
      if (ComPtr<IServerObjectAdmin2> admin2 = m_serverObjectAdmin.TryAs<IServerObjectAdmin2>()) {
        hr = admin2->GetFolderConfigurations(folder, configurations.Put());
      }
      if (FAILED(hr)) hr = m_serverObjectAdmin->GetConfigurations(configurations.Put());
      RETURN_IF_FAILED(hr);
      RETURN_HR_IF(E_FAIL, !configurations);
      ComPtr<ILTVEnumServerObjectExtension> extensions;
      // With a manager URL set, the extension pass is skipped and the names object receives a null
      // extension list.
      if (m_managerUrl.empty()) {
        RETURN_IF_FAILED(CollectAdminExtensions(configurations.Get(), extensions.Put()));
      }
      // CollectAdminExtensions has read to the end; without the reset the names object would start
      // there and find nothing.
      configurations->Reset();
      names = MakeObject<LTVEnumServerObjectName>(connectionName.Get(), configurations.Get(),
                                                  extensions.Get());
    }
  } else if (m_serverObjectManager) {
    // The folder's services when the manager can list one folder, else every service.
    ComPtr<IEnumServerObjectConfigurationInfo> entries;
    HRESULT hr = E_FAIL;
    if (ComPtr<ILanObjectManagerAdmin> managerAdmin =
            m_serverObjectManager.TryAs<ILanObjectManagerAdmin>()) {
      hr = managerAdmin->GetFolderConfigurationInfos(folder, entries.Put());
      if (FAILED(hr)) hr = managerAdmin->GetConfigurationInfos(entries.Put());
    } else {
      ComPtr<IServerObjectManager> manager = m_serverObjectManager.TryAs<IServerObjectManager>();
      RETURN_HR_IF(E_FAIL, !manager);
      hr = manager->GetConfigurationInfos(entries.Put());
    }
    RETURN_IF_FAILED(hr);
    RETURN_HR_IF(E_FAIL, !entries);
    ComPtr<ILTVEnumServerObjectExtension> extensions;
    RETURN_IF_FAILED(CollectLanExtensions(entries.Get(), extensions.Put()));
    entries->Reset();
    names =
        MakeObject<LTVEnumServerObjectName>(connectionName.Get(), entries.Get(), extensions.Get());
  } else if (m_serviceCatalog) {
    ComPtr<IServiceDescriptionArray> descriptions;
    ComPtr<IServiceCatalog2> catalog2 = m_serviceCatalog.TryAs<IServiceCatalog2>();
    // A null folder, or a catalog without the newer interface, leads to the call that lists
    // without a folder.
    if (catalog2 && folder) {
      RETURN_IF_FAILED(catalog2->GetServiceDescriptionsEx(folder, descriptions.Put()));
    } else {
      ComPtr<IServiceCatalog> catalog = m_serviceCatalog.TryAs<IServiceCatalog>();
      RETURN_HR_IF(E_FAIL, !catalog);
      RETURN_IF_FAILED(catalog->GetServiceDescriptions(descriptions.Put()));
    }
    names = MakeObject<LTVEnumServerObjectName>(connectionName.Get(), descriptions.Get());
  } else if (m_restServerInfo.Bound()) {
    ComPtr<IEnumServerObjectConfigurationInfo> entries;
    RETURN_IF_FAILED(m_restServerInfo.GetServices(folder, entries.Put()));
    RETURN_HR_IF(E_FAIL, !entries);
    entries->Reset();
    names = MakeObject<LTVEnumServerObjectName>(connectionName.Get(), entries.Get(), nullptr);
  } else {
    // No source at all is an error here, whereas GetFolders answers S_OK with a null result.
    return E_FAIL;
  }
  // One check serves all branches, since each of them leaves its new object in names.
  RETURN_IF_NULL_ALLOC(names);
  *outNames = names.Detach();
  return S_OK;
}

}  // namespace ltv
