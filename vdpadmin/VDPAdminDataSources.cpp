// VDPAdminDataSources: the data sources: list, read, metadata, validate, create, delete.
#include "LTVClient/Clsids.h"
#include "connection/ConnectionProperties.h"
#include "connection/SecretBuffer.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "platform/http/SecretText.h"
#include "vdpadmin/VDPServerObjectAdmin.h"

namespace ltv {

// The text property `key`; false when it is absent or not a text.
static bool ReadBstrProperty(IPropertySet* properties, const char16_t* key, Variant& outValue) {
  // A BSTR variant may hold a null pointer, which means an empty text and still passes here.
  // Callers that need some content therefore test the text as well.
  return ReadProperty(properties, key, outValue) && outValue.vt == VT_BSTR;
}

// The view points into the variant's own memory. It must be copied before the variant is read into
// again or wiped, which is why the callers build a platform::String at once.
static std::u16string_view TextOf(const Variant& value) {
  return value.vt == VT_BSTR && value.bstrVal
             ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))
             : std::u16string_view();
}

HRESULT VDPRestAdminContext::GetDataSources(IEnumBSTR** outNames) try {
  RETURN_IF_NULL_ARG(outNames);
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(AdminCall{{u"datasources"}}, answer));
  const ComPtr<IJsonArray> list = detail::FindArray(answer.Get(), u"datasources");
  // An answer without the array is a failure, while an empty array gives an enumerator with no
  // names.
  RETURN_HR_IF(E_FAIL, !list);
  std::vector<Bstr> names;
  const LONG count = detail::ElementCount(list.Get());
  for (LONG i = 0; i < count; ++i) {
    Bstr name;
    // Elements that are not texts, and empty ones, are dropped, so the enumerator can hold fewer
    // names than the array has elements.
    if (detail::ElementString(list.Get(), i, name) && !name.Empty()) names.push_back(name);
  }
  return detail::MakeTextEnumerator(names, outNames);
} catch (...) {
  return HresultFromCaughtException();
}

// Shared by the plain read and the metadata read, which differ only in the path of `call`. Both
// callers have already cleared the output and checked the name, and their handlers catch what is
// thrown here.
HRESULT VDPRestAdminContext::ReadDataSource(const AdminCall& call, BSTR name,
                                            IVDPDataSourceConfiguration** outDataSource) {
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(Send(call, answer));
  const ComPtr<IJsonObject> properties = detail::FindObject(answer.Get(), u"properties");
  RETURN_HR_IF(E_FAIL, !properties);
  ComPtr<IVDPDataSourceConfiguration> dataSource;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_VDPDataSourceConfiguration, dataSource.Put()));
  // The name asked for, whatever the server's details say.
  RETURN_IF_FAILED(dataSource->put_Name(name));
  // The output is assigned only after this has succeeded, so a caller never receives a data source
  // with half its properties.
  RETURN_IF_FAILED(ReadDataSourceProperties(properties.Get(), dataSource.Get()));
  *outDataSource = dataSource.Detach();
  return S_OK;
}

HRESULT VDPRestAdminContext::GetDataSource(BSTR name,
                                           IVDPDataSourceConfiguration** outDataSource) try {
  RETURN_IF_NULL_ARG(outDataSource);
  *outDataSource = nullptr;
  // SysStringLen gives 0 for a NULL BSTR as well as for an empty one, so a single test covers
  // both. The output was set to null first and stays so on this failure.
  RETURN_HR_IF(E_INVALIDARG, SysStringLen(name) == 0);
  return ReadDataSource(AdminCall{{u"datasources", Bstr(name).ToString()}}, name, outDataSource);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::GetDataSourceMetadata(
    BSTR name, IVDPDataSourceConfiguration** outDataSource) try {
  RETURN_IF_NULL_ARG(outDataSource);
  *outDataSource = nullptr;
  RETURN_HR_IF(E_INVALIDARG, SysStringLen(name) == 0);
  // The same path as the plain read with one more segment: for "Roads" the segments are
  // "datasources", "Roads" and "getMetadata".
  return ReadDataSource(AdminCall{{u"datasources", Bstr(name).ToString(), u"getMetadata"}}, name,
                        outDataSource);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::ReadDataSourceProperties(IJsonObject* properties,
                                                      IVDPDataSourceConfiguration* dataSource) try {
  RETURN_HR_IF(E_FAIL, !properties || !dataSource);
  ComPtr<IPropertySet> set;
  RETURN_IF_FAILED(detail::CreatePropertySet(set));
  RETURN_IF_FAILED(dataSource->put_Properties(set.Get()));
  // Copies a text under the same key it has in the JSON. Missing and empty texts write nothing, so
  // a reader of the set finds the key absent rather than empty.
  const auto copyText = [&](const char16_t* key) {
    Bstr text;
    if (detail::FindNonEmptyString(properties, key, text)) {
      WriteProperty(set.Get(), key, Variant::FromString(text.Get()));
    }
  };
  for (const char16_t* key :
       {u"URL", u"databaseProductName", u"databaseProductVersion", u"driverName", u"driverVersion",
        u"description", u"server", u"database"}) {
    copyText(key);
  }
  VARIANT_BOOL useDatabaseAuthentication = VARIANT_FALSE;
  // The JSON boolean is stored as the text "true" or "false". Without the member no property is
  // written, which keeps "not stated" apart from "false".
  if (detail::FindBoolean(properties, u"useDatabaseAuthentication", useDatabaseAuthentication)) {
    WriteProperty(set.Get(), u"useDatabaseAuthentication",
                  Variant::FromString(useDatabaseAuthentication ? u"true" : u"false"));
  }
  copyText(u"userName");
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::CreateDataSource(IVDPDataSourceConfiguration* dataSource) try {
  RETURN_HR_IF(E_INVALIDARG, !dataSource);
  Bstr name;
  dataSource->get_Name(name.Put());
  ComPtr<IPropertySet> properties;
  dataSource->get_Properties(properties.Put());
  // The results of the two getters are not checked; an empty name or a null set stands for their
  // failure.
  RETURN_HR_IF(E_INVALIDARG, name.Empty() || !properties);
  AdminCall call{{u"datasources", u"createDatasource"}, AdminAccess::Change};
  call.fields.push_back({u"name", name.ToString()});
  Variant value;
  // The description must be present as a text but may be empty, while server, database and user
  // name below must also have content.
  RETURN_HR_IF(E_INVALIDARG, !ReadBstrProperty(properties.Get(), u"description", value));
  call.fields.push_back({u"description", platform::String(TextOf(value))});
  for (const char16_t* key : {u"server", u"database", u"userName"}) {
    RETURN_HR_IF(E_INVALIDARG,
                 !ReadBstrProperty(properties.Get(), key, value) || TextOf(value).empty());
    call.fields.push_back({key, platform::String(TextOf(value))});
  }
  // The password goes only into a wiped buffer and then straight into the request.
  SecretBuffer password;
  // `value` now holds the password in plain form. It is copied and wiped before any return, so the
  // verdict on a missing password has to wait in `hasPassword` until after the wipe.
  const bool hasPassword = ReadBstrProperty(properties.Get(), u"password", value);
  password.Assign(TextOf(value));
  WipeVariantText(value);
  RETURN_HR_IF(E_INVALIDARG, !hasPassword || password.Empty());
  Variant useDatabaseAuthentication;
  // Only a real VT_BOOL is accepted, because boolVal is read directly from the variant when the
  // parameter is added.
  RETURN_HR_IF(E_INVALIDARG, !ReadProperty(properties.Get(), u"useDatabaseAuthentication",
                                           useDatabaseAuthentication) ||
                                 useDatabaseAuthentication.vt != VT_BOOL);
  // Called before the parameter list exists, so a refusal ends the call while the password is
  // still only in the buffer.
  RETURN_IF_FAILED(RefuseSecretOverPlainHttp());

  ComPtr<IRequestParameterList> parameters;
  // The list is built here from the ordinary fields so that the password can be added to it
  // directly. It must not go through call.fields, whose strings are plain copies that nothing here
  // wipes.
  RETURN_IF_FAILED(JsonFieldList(call.fields, parameters));
  {
    // The block ends the life of this second copy as soon as the list has taken the text.
    const SecretBstr secret(password);
    RETURN_IF_FAILED(parameters->AddString(InlineBstr(u"password").Get(), secret.Get()));
  }
  // From here on the buffer is not needed, so it is emptied before the request is sent, not after
  // the answer has come.
  password.Clear();
  RETURN_IF_FAILED(parameters->AddBoolean(InlineBstr(u"useDatabaseAuthentication").Get(),
                                          useDatabaseAuthentication.boolVal));
  ComPtr<IUnknown> answer;
  RETURN_IF_FAILED(SendPrepared(call, parameters.Get(), answer));
  parameters = nullptr;  // the list's copy of the password goes with it
  // An answer that is not a JSON object reaches SuccessOf as a null pointer. The temporary pointer
  // lives until the call has returned.
  return SuccessOf(answer.TryAs<IJsonObject>().Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::DeleteDataSource(BSTR name) try {
  RETURN_HR_IF(E_INVALIDARG, SysStringLen(name) == 0);
  // The name is one path segment of its own, followed by the action. No fields are sent, since the
  // path says everything.
  return SendForSuccess(
      AdminCall{{u"datasources", Bstr(name).ToString(), u"deleteDatasource"}, AdminAccess::Change});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPRestAdminContext::ValidateDataSource(IVDPDataSourceConfiguration* dataSource,
                                                VARIANT_BOOL* outValid) try {
  RETURN_HR_IF(E_INVALIDARG, !dataSource);
  // Checked after the data source, so a call with both arguments NULL returns E_INVALIDARG.
  RETURN_IF_NULL_ARG(outValid);
  *outValid = VARIANT_FALSE;
  ComPtr<IPropertySet> properties;
  dataSource->get_Properties(properties.Put());
  RETURN_HR_IF(E_FAIL, !properties);
  Variant userName, database, server;
  // A property that is missing or not a text gives E_FAIL; one that is present but empty gives
  // E_INVALIDARG just below. Unlike creation, this neither reads nor sends a password.
  RETURN_HR_IF(E_FAIL, !ReadBstrProperty(properties.Get(), u"userName", userName) ||
                           !ReadBstrProperty(properties.Get(), u"database", database) ||
                           !ReadBstrProperty(properties.Get(), u"server", server));
  RETURN_HR_IF(E_INVALIDARG,
               TextOf(userName).empty() || TextOf(database).empty() || TextOf(server).empty());
  AdminCall call{{u"datasources", u"validateDatasource"}, AdminAccess::Change};
  call.fields = {{u"server", platform::String(TextOf(server))},
                 {u"database", platform::String(TextOf(database))},
                 {u"userName", platform::String(TextOf(userName))}};
  // The verdict travels in `outValid`, which was set to VARIANT_FALSE beforehand, and the returned
  // HRESULT tells whether the check itself could be made.
  return SendForValidity(call, outValid);
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT VDPServerObjectAdmin::GetDataSources(IEnumBSTR** outNames) {
  // The methods from here on hold no logic of their own: the context does the work, inside a
  // wrapper that suits the operation. Listing and plain reading use Reported.
  return Reported([&] { return m_context.GetDataSources(outNames); });
}

HRESULT VDPServerObjectAdmin::GetDataSource(BSTR name,
                                            IVDPDataSourceConfiguration** outDataSource) {
  return Reported([&] { return m_context.GetDataSource(name, outDataSource); });
}

HRESULT VDPServerObjectAdmin::GetDataSourceMetadata(BSTR name,
                                                    IVDPDataSourceConfiguration** outDataSource) {
  // Metadata is tied to the Mapping gate, although it reads the same kind of object as the plain
  // read above.
  return Gated(Gate::Mapping, [&] { return m_context.GetDataSourceMetadata(name, outDataSource); });
}

HRESULT VDPServerObjectAdmin::ValidateDataSource(IVDPDataSourceConfiguration* dataSource,
                                                 VARIANT_BOOL* outValid) {
  // Validation, creation and deletion share the DataSource gate. A new operation on data sources
  // has to choose its wrapper here, since the context methods know nothing of the gates.
  return Gated(Gate::DataSource,
               [&] { return m_context.ValidateDataSource(dataSource, outValid); });
}

HRESULT VDPServerObjectAdmin::CreateDataSource(IVDPDataSourceConfiguration* dataSource) {
  return Gated(Gate::DataSource, [&] { return m_context.CreateDataSource(dataSource); });
}

HRESULT VDPServerObjectAdmin::DeleteDataSource(BSTR name) {
  return Gated(Gate::DataSource, [&] { return m_context.DeleteDataSource(name); });
}

}  // namespace ltv
