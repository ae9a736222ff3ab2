// ServiceDefinitionIO: "manifest.json", the databases and resources a service depends on.
#include "servicedef/ServiceDefinitionIO.h"

#include "LTVClient/servicedef/ISVCDatabases.h"
#include "LTVClient/servicedef/ISVCDatasets.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/core/ManifestJsonConstants.h"
#include "platform/data/IJsonArray.h"
#include "servicedef/DefinitionFiles.h"
#include "servicedef/ServiceDefinitionTexts.h"

namespace ltv {

namespace SC = platform::ServiceConstants;

namespace {

// Reads one text getter of an object into a JSON member, as the getter left it.
template <class Object>
void AddText(IJsonObject* json, const OLECHAR* name, Object* object,
             HRESULT (Object::*getter)(BSTR*)) {
  // The text stays empty when object is NULL, which happens when a caller's TryAs for
  // ISVCServerItem found no such interface.
  Bstr text;
  if (object) (object->*getter)(text.Put());
  // The member is written even without a value: a NULL text becomes "", so the name is present in
  // each entry. The temporary Bstr lives until the end of the full statement, so its pointer stays
  // valid during the call.
  json->AddString(InlineBstr(name).Get(), text.Get() ? text.Get() : Bstr(u"").Get());
}

// A connection string as the file may carry it: never with a clear password.
void AddConnectionString(IJsonObject* json, const OLECHAR* name, ISVCDatabase* database,
                         HRESULT (ISVCDatabase::*getter)(BSTR*)) {
  // The getter's result is not looked at; whatever text it left goes through the password filter
  // below.
  Bstr text;
  (database->*getter)(text.Put());
  // Connection strings must come through here and not through AddText, which would write them
  // unfiltered.
  json->AddString(InlineBstr(name).Get(), Bstr(detail::WithoutClearPassword(text.View())).Get());
}

// Creates the array before it looks at the dataset list, so a database without datasets still gets
// an empty array in its entry.
HRESULT WriteDatasets(ISVCDatabase* database, IJsonObject* json) {
  ComPtr<IJsonArray> datasets;
  RETURN_IF_FAILED(json->AddNewArray(InlineBstr(SC::c_json_man_Datasets).Get(), datasets.Put()));
  ComPtr<ISVCDatasets> list;
  database->get_Datasets(list.Put());
  LONG count = 0;
  if (!list || FAILED(list->Count(&count))) return S_OK;
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCDataset> dataset;
    // An element that cannot be fetched is skipped without an error, so 3 datasets with a NULL at
    // index 1 give 2 entries. Failures of the JSON calls, in contrast, end the whole write.
    if (FAILED(list->Element(i, dataset.Put())) || !dataset) continue;
    ComPtr<IJsonObject> entry;
    RETURN_IF_FAILED(datasets->AddNewObject(entry.Put()));
    const auto item = dataset.TryAs<ISVCServerItem>();
    AddText(entry.Get(), SC::c_json_man_OnServerName, item.Get(),
            &ISVCServerItem::get_OnServerName);
  }
  return S_OK;
}

// Adds one entry per readable database to root, each with its own dataset array nested inside.
HRESULT WriteManifestDatabases(ISVCManifest* manifest, IJsonObject* root) {
  ComPtr<ISVCDatabases> databases;
  manifest->get_Databases(databases.Put());
  // Without a list the member is left out altogether, while a list that holds nothing gives an
  // empty array.
  if (!databases) return S_OK;
  ComPtr<IJsonArray> array;
  RETURN_IF_FAILED(root->AddNewArray(InlineBstr(SC::c_json_man_Databases).Get(), array.Put()));
  LONG count = 0;
  // The result is not checked; count starts at 0, so a call that leaves it untouched yields an
  // empty array.
  databases->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCDatabase> database;
    if (FAILED(databases->Element(i, database.Put())) || !database) continue;
    ComPtr<IJsonObject> entry;
    RETURN_IF_FAILED(array->AddNewObject(entry.Put()));
    // Preset because the getter's result is ignored: if it sets nothing, the entry says false.
    VARIANT_BOOL byReference = VARIANT_FALSE;
    database->get_ByReference(&byReference);
    entry->AddBoolean(InlineBstr(SC::c_json_man_ByReference).Get(), byReference);
    AddText(entry.Get(), SC::c_json_man_OnServerWorkspaceFactoryProgID, database.Get(),
            &ISVCDatabase::get_OnServerWorkspaceFactoryProgID);
    AddConnectionString(entry.Get(), SC::c_json_man_OnServerConnectionString, database.Get(),
                        &ISVCDatabase::get_OnServerConnectionString);
    AddConnectionString(entry.Get(), SC::c_json_man_OnPremiseConnectionString, database.Get(),
                        &ISVCDatabase::get_OnPremiseConnectionString);
    // The names and paths belong to the ISVCServerItem interface of the same object, so they need
    // this query; AddText copes with a NULL item.
    const auto item = database.TryAs<ISVCServerItem>();
    AddText(entry.Get(), SC::c_json_man_OnServerName, item.Get(),
            &ISVCServerItem::get_OnServerName);
    AddText(entry.Get(), SC::c_json_man_OnPremisePath, item.Get(),
            &ISVCServerItem::get_OnPremisePath);
    RETURN_IF_FAILED(WriteDatasets(database.Get(), entry.Get()));
  }
  return S_OK;
}

// Follows the rules of WriteManifestDatabases: no list means no member, and unreadable elements
// are skipped.
HRESULT WriteManifestResources(ISVCManifest* manifest, IJsonObject* root) {
  ComPtr<ISVCResources> resources;
  manifest->get_Resources(resources.Put());
  if (!resources) return S_OK;
  ComPtr<IJsonArray> array;
  RETURN_IF_FAILED(root->AddNewArray(InlineBstr(SC::c_json_man_Resources).Get(), array.Put()));
  LONG count = 0;
  resources->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCResource> resource;
    if (FAILED(resources->Element(i, resource.Put())) || !resource) continue;
    ComPtr<IJsonObject> entry;
    RETURN_IF_FAILED(array->AddNewObject(entry.Put()));
    const auto item = resource.TryAs<ISVCServerItem>();
    AddText(entry.Get(), SC::c_json_man_OnPremisePath, item.Get(),
            &ISVCServerItem::get_OnPremisePath);
    AddText(entry.Get(), SC::c_json_man_ClientName, resource.Get(), &ISVCResource::get_ClientName);
    AddText(entry.Get(), SC::c_json_man_ServerPath, item.Get(), &ISVCServerItem::get_ServerPath);
  }
  return S_OK;
}

}  // namespace

// The strings built here can throw, so the function-level try turns exceptions into an HRESULT
// before they reach a COM caller.
HRESULT ServiceDefinitionIO::WriteManifestJson(ISVCManifest* manifest, BSTR folder) try {
  RETURN_IF_NULL_ARG(manifest);
  const std::u16string target(Bstr(folder).View());
  // Checked before anything is built, so a bad folder costs no work.
  if (!detail::IsFolder(target)) return Fail(E_INVALIDARG, sdtext::kInvalidOutputFolder);
  ComPtr<IJsonObject> root;
  // The whole tree is built in memory first; a failure in either section returns before
  // WriteJsonFile is reached.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, root.Put()));
  RETURN_IF_FAILED(WriteManifestDatabases(manifest, root.Get()));
  RETURN_IF_FAILED(WriteManifestResources(manifest, root.Get()));
  return detail::WriteJsonFile(root.Get(), detail::JoinPath(target, detail::kManifestJson));
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
