// ConfigurationHelper: the JSON literal of a value, the service lookup on a connection and the
// merge of a configuration into a manifest.
#include "servicedef/ConfigurationHelper.h"

#include <string>
#include <vector>

#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnection2.h"
#include "LTVClient/connection/ILTVServerObjectName.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/frame/IName.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/SVCLookups.h"

namespace ltv {

// Boolean and null come out as JSON literals, and everything else goes through COM's conversion to
// text. That text gets no quotes or escapes, so a string value comes back bare. The caller owns
// the returned string and must free it.
HRESULT ConfigurationHelper::VariantToJSONText(VARIANT* value, BSTR* outText) {
  RETURN_HR_IF(E_FAIL, !value || !outText);
  switch (value->vt) {
    case VT_BOOL:
      *outText = SysAllocString(value->boolVal != 0 ? u"true" : u"false");
      return *outText ? S_OK : E_OUTOFMEMORY;
    case VT_NULL:
      *outText = SysAllocString(u"null");
      return *outText ? S_OK : E_OUTOFMEMORY;
    // An empty value succeeds without writing *outText, so a caller has to set it to null
    // beforehand and can't take S_OK as proof of a string.
    case VT_EMPTY:
      return S_OK;
    default:
      break;
  }
  Variant text;
  // The conversion goes into a separate variant, so when it fails both the caller's value and
  // *outText are left as they were.
  RETURN_HR_IF(E_FAIL, FAILED(VariantChangeType(text.Put(), value, 0, VT_BSTR)));
  *outText = text.bstrVal;
  // The string now belongs to the caller. Marking the local variant empty keeps its cleanup from
  // freeing that same string.
  text.vt = VT_EMPTY;
  // This path consumes the input: the caller's variant is empty afterwards and its old content
  // must not be used again. The boolean, null and empty cases above return with the input
  // unchanged.
  VariantClear(value);
  return S_OK;
}

namespace {

// One service a connection listed: its name without any leading "folder/", the folder listed
// when it was found (empty for the root) and its service type.
struct ListedService {
  std::u16string name;
  std::u16string folder;
  LONG type = 0;
};

}  // namespace

// The names the connection lists in `folder` whose type is `serviceType` (-1: any), appended to
// `services`. False when the connection lists nothing there, which ends the walk.
static bool ListFolderServices(ILTVServerConnection2* connection, const std::u16string& folder,
                               LONG serviceType, std::vector<ListedService>& services) {
  ComPtr<ILTVEnumServerObjectName> names;
  // Only a missing enumerator counts as listing nothing. A folder whose services are all filtered
  // out by type still returns true, so the walk in ListServices goes on to the next folder.
  if (FAILED(connection->GetServerObjectNames(Bstr(folder).Get(), names.Put())) || !names) {
    return false;
  }
  names->Reset();
  for (;;) {
    ComPtr<ILTVServerObjectName> name;
    if (names->Next(name.Put()) != S_OK || !name) break;
    Bstr typeText;
    name->get_Type(typeText.Put());
    const LONG type = platform::ServiceUtilities::ServiceTypeFromString(typeText.Get());
    if (serviceType != -1 && serviceType != type) continue;
    Bstr text;
    name->get_Name(text.Put());
    std::u16string serviceName(text.View());
    if (const std::size_t slash = serviceName.find(u'/'); slash != std::u16string::npos) {
      // Cuts through the first slash only: for "Maps/Roads" the slash is at 4, five characters go
      // and "Roads" remains. "a/b/c" would become "b/c".
      serviceName.erase(0, slash + 1);
    }
    services.push_back(ListedService{std::move(serviceName), folder, type});
  }
  return true;
}

// The services of the connection that `connectionName` opens: the root folder's, then those of
// each folder the root lists, until a folder lists nothing. Empty when the name does not open
// to a connection.
static std::vector<ListedService> ListServices(IUnknown* connectionName, LONG serviceType) {
  std::vector<ListedService> services;
  const ComPtr<IName> name = TryAs<IName>(connectionName);
  if (!name) return services;
  ComPtr<IUnknown> opened;
  if (FAILED(name->Open(opened.Put())) || !opened) return services;
  const ComPtr<ILTVServerConnection2> connection = opened.TryAs<ILTVServerConnection2>();
  if (!connection) return services;
  ComPtr<IEnumBSTR> folders;
  // Without a folder enumerator the walk still runs once, so the root's services are returned
  // alone.
  if (FAILED(connection->GetFolders(nullptr, folders.Put()))) folders = nullptr;
  std::u16string folder;
  // The first pass uses the empty folder name, which is the root. The listing call stands before
  // the test of `folders` so that the root is read even when there are no folders to follow.
  while (ListFolderServices(connection.Get(), folder, serviceType, services) && folders) {
    Bstr next;
    if (folders->Next(next.Put()) != S_OK || next.Empty()) break;
    folder = std::u16string(next.View());
  }
  return services;
}

// Collects the whole listing first and then searches it, so each call walks the connection's
// folders even when one folder is asked for. A connection that can't be opened gives an empty
// listing, and hence S_OK with VARIANT_FALSE rather than an error.
HRESULT ConfigurationHelper::ServiceExists(IUnknown* connectionName, LONG serviceType,
                                           BSTR folder, BSTR name, VARIANT_BOOL* outExists) try {
  RETURN_HR_IF(E_INVALIDARG, !connectionName || !name || SysStringLen(name) == 0);
  RETURN_IF_NULL_ARG(outExists);
  *outExists = VARIANT_FALSE;
  // A null folder is read as the empty name, which matches only services found in the root.
  const std::u16string_view askedFolder =
      folder ? std::u16string_view(folder, SysStringLen(folder)) : std::u16string_view();
  // "Ignore_Folders", written exactly so, asks for a service in any folder.
  const bool anyFolder = askedFolder == u"Ignore_Folders";
  const std::u16string askedName(name, SysStringLen(name));
  const std::u16string askedFolderText(askedFolder);
  for (const ListedService& service : ListServices(connectionName, serviceType)) {
    if (serviceType != -1 && serviceType != service.type) continue;
    // Names and folders compare without regard to case, unlike the "Ignore_Folders" marker, which
    // must match exactly.
    if (platform::WideCompareNoCase(service.name.c_str(), askedName.c_str()) != 0) continue;
    if (!anyFolder &&
        platform::WideCompareNoCase(service.folder.c_str(), askedFolderText.c_str()) != 0) {
      continue;
    }
    *outExists = VARIANT_TRUE;
    break;
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Copies `name` from one set to the other when it holds text there.
static void CopyTextProperty(IPropertySet* from, IPropertySet* to, const OLECHAR* name) {
  Bstr text;
  if (FAILED(ConfigurationHelper::GetStringProperty(from, name, text.Put()))) return;
  to->SetProperty(InlineBstr(name).Get(), Variant::FromString(text.Get()));
}

// The identity of a manifest's configuration (names, ids, folders, path, and the online
// resource and name of each extension both have) carried over into its replacement.
static void CopyConfigurationIdentity(ISVCConfiguration* from, ISVCConfiguration* to) {
  // `from` is null when the manifest had no configuration yet; there is then no identity to carry
  // over.
  if (!from || !to) return;
  using Get = HRESULT (ISVCConfiguration::*)(BSTR*);
  using Put = HRESULT (ISVCConfiguration::*)(BSTR);
  // Each row pairs a getter with the setter of the same text, so carrying another text over takes
  // just one more row.
  static constexpr std::pair<Get, Put> kTexts[] = {
      {&ISVCConfiguration::get_Name, &ISVCConfiguration::put_Name},
      {&ISVCConfiguration::get_ID, &ISVCConfiguration::put_ID},
      {&ISVCConfiguration::get_ResourceID, &ISVCConfiguration::put_ResourceID},
      {&ISVCConfiguration::get_DataFolder, &ISVCConfiguration::put_DataFolder},
      {&ISVCConfiguration::get_ServiceFolder, &ISVCConfiguration::put_ServiceFolder},
  };
  for (const auto& [get, put] : kTexts) {
    Bstr text;
    (from->*get)(text.Put());
    (to->*put)(text.Get());
  }
  ComPtr<ISVCConfigurationDefinition> fromDefinition;
  ComPtr<ISVCConfigurationDefinition> toDefinition;
  from->get_Definition(fromDefinition.Put());
  to->get_Definition(toDefinition.Put());
  // Leaving here or at a later check keeps the texts already copied; the steps are not undone.
  if (!fromDefinition || !toDefinition) return;
  ComPtr<IPropertySet> fromProperties;
  ComPtr<IPropertySet> toProperties;
  fromDefinition->get_ConfigurationProperties(fromProperties.Put());
  toDefinition->get_ConfigurationProperties(toProperties.Put());
  if (!fromProperties || !toProperties) return;
  CopyTextProperty(fromProperties.Get(), toProperties.Get(), u"path");

  ComPtr<ISVCExtensions> fromExtensions;
  ComPtr<ISVCExtensions> toExtensions;
  fromDefinition->get_Extensions(fromExtensions.Put());
  toDefinition->get_Extensions(toExtensions.Put());
  if (!fromExtensions || !toExtensions) return;
  LONG count = 0;
  fromExtensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> fromExtension;
    if (FAILED(fromExtensions->Element(i, fromExtension.Put()))) break;
    if (!fromExtension) continue;
    Bstr typeName;
    fromExtension->get_TypeName(typeName.Put());
    // Extensions are matched by type name, not position. One found only in the old configuration
    // is skipped, not added to the new one.
    const ComPtr<ISVCExtension> toExtension =
        SVCLookups::GetSVCExtension(toExtensions.Get(), typeName.Get());
    if (!toExtension) continue;
    ComPtr<IPropertySet> fromProps;
    ComPtr<IPropertySet> toProps;
    fromExtension->get_Props(fromProps.Put());
    toExtension->get_Props(toProps.Put());
    if (!fromProps || !toProps) continue;
    CopyTextProperty(fromProps.Get(), toProps.Get(), u"onlineResource");
    CopyTextProperty(fromProps.Get(), toProps.Get(), u"name");
  }
}

HRESULT ConfigurationHelper::MergeConfiguration(ISVCManifest* manifest,
                                                ISVCConfiguration* configuration,
                                                IPropertySet* options) try {
  RETURN_HR_IF(E_INVALIDARG, !manifest || !configuration);
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  RETURN_HR_IF(E_FAIL, !configurations);
  LONG count = 0;
  configurations->Count(&count);
  ComPtr<ISVCConfiguration> first;
  if (count > 0) {
    configurations->Element(0, first.Put());
    // COM guarantees one IUnknown pointer per object, so comparing those tells whether both
    // interfaces belong to the same object. In that case the manifest already holds this
    // configuration first, and S_FALSE, still a success code, reports that nothing changed.
    if (first && TryAs<IUnknown>(first.Get()).Get() == TryAs<IUnknown>(configuration).Get()) {
      return S_FALSE;
    }
  }
  // Replacing is the default, and only a string option can change it. "TRUE" keeps it on, "false"
  // or an empty string turns it off, and a ReplaceAll of another variant type, such as VT_BOOL, is
  // ignored.
  bool replace = true;
  LONG optionCount = 0;
  if (options) options->get_Count(&optionCount);
  if (optionCount > 0) {
    Variant option;
    if (options->GetProperty(InlineBstr(u"ReplaceAll").Get(), option.Put()) == S_OK &&
        option.vt == VT_BSTR) {
      replace = platform::WideCompareNoCase(option.bstrVal ? option.bstrVal : u"", u"true") == 0;
    }
  }
  // The identity is read from the old first configuration before the collection is emptied.
  CopyConfigurationIdentity(first.Get(), configuration);
  if (replace) {
    configurations->RemoveAll();
    configurations->Add(configuration);
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
