// VDPAdminMappings: the data source mappings (create, list, delete, validate) and the licence.
#include "LTVClient/Clsids.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/ServiceConstants.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

namespace constants = platform::ServiceConstants;

namespace {

// The four texts of a mapping as its getters give them.
struct MappingTexts {
  Bstr serverName, databaseName, userName, datasourceName;

  // The mapping must not be null, as its getters are called at once; each caller refuses a null
  // mapping before building this.
  explicit MappingTexts(IVDPDataSourceMappingInfo* mapping) {
    mapping->get_ServerName(serverName.Put());
    mapping->get_DatabaseName(databaseName.Put());
    mapping->get_UserName(userName.Put());
    mapping->get_DatasourceName(datasourceName.Put());
  }
  // "serverName", "databaseName" (an empty one as a single blank, as the server expects it) and
  // "userName".
  std::vector<AdminField> Fields() const {
    // These three fields are what create, delete and validate have in common. The data source name
    // is left out, and only create adds it. With server "db1", user "gis" and no database name,
    // the fields carry "db1", " " and "gis".
    return {
        {u"serverName", serverName.ToString()},
        {u"databaseName", databaseName.Empty() ? platform::String(u" ") : databaseName.ToString()},
        {u"userName", userName.ToString()}};
  }
};

}  // namespace

HRESULT VDPRestAdminContext::CreateDataSourceMapping(IVDPDataSourceMappingInfo* mapping) try {
  RETURN_HR_IF(E_INVALIDARG, !mapping);
  const MappingTexts texts(mapping);
  // The database name is not among the required texts: an empty one is allowed here and goes out
  // as the single blank that Fields() puts in its place.
  RETURN_HR_IF(E_INVALIDARG,
               texts.datasourceName.Empty() || texts.serverName.Empty() || texts.userName.Empty());
  AdminCall call{{u"datasources", u"createDatasourceMapping"}, AdminAccess::Change, texts.Fields()};
  // Only a new mapping has to say which data source it leads to, so this fourth field is added
  // here and not in Fields().
  call.fields.push_back({u"datasourceName", texts.datasourceName.ToString()});
  return SendForSuccess(call);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::DeleteDataSourceMapping(IVDPDataSourceMappingInfo* mapping) try {
  RETURN_HR_IF(E_INVALIDARG, !mapping);
  const MappingTexts texts(mapping);
  // The data source name is neither required nor sent, so a mapping that lacks it can still be
  // deleted.
  RETURN_HR_IF(E_INVALIDARG, texts.serverName.Empty() || texts.userName.Empty());
  return SendForSuccess(
      AdminCall{{u"datasources", u"deleteDatasourceMapping"}, AdminAccess::Change, texts.Fields()});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::ValidateDataSourceMapping(IVDPDataSourceMappingInfo* mapping,
                                                       VARIANT_BOOL* outValid) try {
  RETURN_HR_IF(E_INVALIDARG, !mapping);
  // The result is set to VARIANT_FALSE before the texts are checked, so a refusal or a failed
  // request from here on leaves it saying "not valid".
  RETURN_IF_NULL_ARG(outValid);
  *outValid = VARIANT_FALSE;
  const MappingTexts texts(mapping);
  // Unlike create and delete, a check needs the database named.
  RETURN_HR_IF(E_INVALIDARG,
               texts.databaseName.Empty() || texts.serverName.Empty() || texts.userName.Empty());
  // A mapping the server finds invalid still gives S_OK, with outValid at VARIANT_FALSE. A caller
  // has to look at both the HRESULT and outValid.
  return SendForValidity(
      AdminCall{
          {u"datasources", u"validateDatasourceMapping"}, AdminAccess::Change, texts.Fields()},
      outValid);
} catch (...) {
  return HresultFromCaughtException();
}

// A new mapping from one element of the list; the members it lacks stay empty.
static HRESULT ReadMapping(IJsonObject* element, ComPtr<IVDPDataSourceMappingInfo>& outMapping) {
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPDataSourceMappingInfo, outMapping.Put()));
  // One text serves all four members in turn. Each setter runs only when its own member was found,
  // so a value left from the member before is never stored in the wrong place.
  Bstr text;
  if (detail::FindString(element, constants::c_vdp_databaseName, text)) {
    outMapping->put_DatabaseName(text.Get());
  }
  if (detail::FindString(element, constants::c_vdp_serverName, text)) {
    outMapping->put_ServerName(text.Get());
  }
  if (detail::FindString(element, constants::c_vdp_userName, text)) {
    outMapping->put_UserName(text.Get());
  }
  if (detail::FindString(element, constants::c_vdp_datasourceName, text)) {
    outMapping->put_DatasourceName(text.Get());
  }
  return S_OK;
}

HRESULT VDPRestAdminContext::GetDataSourceMappings(
    IEnumVDPDataSourceMappingInfo** outMappings) try {
  RETURN_IF_NULL_ARG(outMappings);
  *outMappings = nullptr;
  ComPtr<IRequestParameterList> parameters;
  // The list request has no fields of its own, but SendPrepared takes a parameter list, so an
  // empty one is built.
  RETURN_IF_FAILED(JsonFieldList({}, parameters));
  ComPtr<IUnknown> answer;
  // The list comes as a bare JSON array.
  RETURN_IF_FAILED(SendPrepared(AdminCall{{u"datasources", u"listDatasourceMappings"}},
                                parameters.Get(), answer));
  const ComPtr<IJsonArray> list = answer.TryAs<IJsonArray>();
  // An answer of another JSON kind, such as an object, ends in E_FAIL and leaves the caller's
  // pointer null.
  RETURN_HR_IF(E_FAIL, !list);
  // Holds the references that keep the new objects alive while items lists them as raw pointers.
  // It has to last until the enumerator has been made from items.
  std::vector<ComPtr<IVDPDataSourceMappingInfo>> mappings;
  HeapArray<IVDPDataSourceMappingInfo*> items;
  const LONG count = detail::ElementCount(list.Get());
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> element = detail::ElementObject(list.Get(), i);
    // An element that is not an object is skipped without an error, so the enumerator can hold
    // fewer mappings than the array has elements.
    if (!element) continue;
    ComPtr<IVDPDataSourceMappingInfo> mapping;
    RETURN_IF_FAILED(ReadMapping(element.Get(), mapping));
    // The raw pointer has to be taken before the push_back below, because the move leaves mapping
    // empty.
    if (!items.InsertAt(mapping.Get(), -1)) return E_OUTOFMEMORY;
    mappings.push_back(std::move(mapping));
  }
  *outMappings = MakeObject<EnumVDPDataSourceMappingInfo>(nullptr, items, true).Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::GetLicenseInfo(VARIANT_BOOL* outCanExpire, VARIANT* outExpiration,
                                            BSTR* outName, BSTR* outVersion) try {
  RETURN_HR_IF(E_INVALIDARG, !outCanExpire && !outExpiration && !outName && !outVersion);
  // Without a bound connection there is no requester or admin URL, and the call fails before
  // anything is sent.
  RETURN_HR_IF(E_FAIL, !Requester() || AdminUrl().empty());
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(AdminCall{{u"license"}}, answer));
  const ComPtr<IJsonObject> edition = detail::FindObject(answer.Get(), u"edition");
  RETURN_HR_IF(E_FAIL, !edition);
  // Read into a local first, so the caller's variable keeps its value when the edition has no such
  // member.
  VARIANT_BOOL canExpire = VARIANT_FALSE;
  if (outCanExpire && detail::FindBoolean(edition.Get(), u"canExpire", canExpire)) {
    *outCanExpire = canExpire;
  }
  DATE expiration = 0;
  VARIANT_BOOL found = VARIANT_FALSE;
  // Both the HRESULT and the found flag have to agree: a call that succeeds without finding a date
  // leaves outExpiration untouched.
  if (outExpiration &&
      SUCCEEDED(edition->GetDate(InlineBstr(u"expiration").Get(), &expiration, &found)) && found) {
    // An out-parameter: what the caller passed in holds nothing to free.
    outExpiration->vt = VT_DATE;
    outExpiration->date = expiration;
  }
  Bstr text;
  // Detach passes the string to the caller, who then has to free it, and leaves text empty for
  // reading the version next.
  if (outName && detail::FindString(edition.Get(), u"name", text)) *outName = text.Detach();
  if (outVersion && detail::FindString(edition.Get(), u"version", text)) {
    *outVersion = text.Detach();
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The gate runs before the argument checks, so on a data source server even a null mapping gives
// E_UNEXPECTED and not E_INVALIDARG. A server kind that was never learnt counts as 0, a mapping
// server, so the gate then lets the operation run.
HRESULT VDPServerObjectAdmin::CreateDataSourceMapping(IVDPDataSourceMappingInfo* mapping) {
  return Gated(Gate::Mapping, [&] { return m_context.CreateDataSourceMapping(mapping); });
}

HRESULT VDPServerObjectAdmin::GetDataSourceMappings(IEnumVDPDataSourceMappingInfo** outMappings) {
  return Gated(Gate::Mapping, [&] { return m_context.GetDataSourceMappings(outMappings); });
}

HRESULT VDPServerObjectAdmin::DeleteDataSourceMapping(IVDPDataSourceMappingInfo* mapping) {
  return Gated(Gate::Mapping, [&] { return m_context.DeleteDataSourceMapping(mapping); });
}

// When the gate refuses, the context's method is not reached and outValid is not written, so its
// value means something only after a success.
HRESULT VDPServerObjectAdmin::ValidateDataSourceMapping(IVDPDataSourceMappingInfo* mapping,
                                                        VARIANT_BOOL* outValid) {
  return Gated(Gate::Mapping,
               [&] { return m_context.ValidateDataSourceMapping(mapping, outValid); });
}

}  // namespace ltv
