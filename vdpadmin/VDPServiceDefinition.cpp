// VDPServiceDefinition: the service definition that creating or editing a feature service sends.
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "connection/ConnectionProperties.h"
#include "frame/Bstr.h"
#include "frame/Result.h"
#include "frame/ServiceNames.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/ServiceConstants.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IJsonArray.h"
#include "platform/http/SecretText.h"
#include "vdpadmin/VDPRestAdminContext.h"

namespace ltv {

using platform::ServiceConstants::c_fs_allowGeometryUpdates;
using platform::ServiceConstants::c_maxRecordCount;

// Adds the text property `key` of `connection` as `name`; a property that is absent or not a
// text adds the empty text.
static HRESULT AddConnectionText(IPropertySet* connection, const char16_t* key,
                                 IJsonObject* attributes, const char16_t* name) {
  Variant value;
  const bool isText = ReadProperty(connection, key, value) && value.vt == VT_BSTR;
  return attributes->AddString(InlineBstr(name).Get(), isText ? value.bstrVal : InlineBstr(u"").Get());
}

// "connectionAttributes" of a direct database connection. The encrypted "PASSWORD" is decrypted
// into the definition (a password that does not decrypt is refused rather than sent empty); the
// clear text of our own is wiped once the definition holds it.
static HRESULT AddConnectionAttributes(IPropertySet* connection, IJsonObject* database) {
  ComPtr<IJsonObject> attributes;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, attributes.Put()));
  RETURN_IF_FAILED(AddConnectionText(connection, u"SERVERINSTANCE", attributes.Get(), u"serverName"));
  RETURN_IF_FAILED(AddConnectionText(connection, u"DATABASE", attributes.Get(), u"databaseName"));
  RETURN_IF_FAILED(AddConnectionText(connection, u"USER", attributes.Get(), u"userName"));
  Variant encrypted;
  Bstr password;
  if (ReadProperty(connection, u"PASSWORD", encrypted) && encrypted.vt != VT_EMPTY) {
    RETURN_IF_FAILED(platform::Encrypt().DecryptString(encrypted, password.Put()));
  }
  const HRESULT added = attributes->AddString(InlineBstr(u"password").Get(),
                                              password.Get() ? password.Get() : InlineBstr(u"").Get());
  if (password.Get()) platform::WipeBytes(password.Get(), password.Length() * sizeof(OLECHAR));
  RETURN_IF_FAILED(added);
  return database->AddObject(InlineBstr(u"connectionAttributes").Get(), attributes.Get());
}

HRESULT VDPRestAdminContext::BuildServiceDefinition(IServerObjectConfiguration* configuration,
                                                    IJsonObject** outDefinition) const try {
  RETURN_IF_NULL_ARG(outDefinition);
  *outDefinition = nullptr;
  const ComPtr<IServerObjectConfiguration2> configuration2 =
      TryAs<IServerObjectConfiguration2>(configuration);
  RETURN_HR_IF(E_FAIL, !configuration2);
  Bstr description;
  configuration2->get_Description(description.Put());
  const ComPtr<IVDPServerObjectConfiguration> vdp =
      TryAs<IVDPServerObjectConfiguration>(configuration);
  RETURN_HR_IF(E_FAIL, !vdp);
  Bstr datasourceName, layers;
  LONG maxRecordCount = 0;
  VARIANT_BOOL allowGeometryUpdates = VARIANT_FALSE;
  vdp->get_DatasourceName(datasourceName.Put());
  vdp->get_Layers(layers.Put());
  vdp->get_MaxRecordCount(&maxRecordCount);
  vdp->get_AllowGeometryUpdates(&allowGeometryUpdates);

  ComPtr<IJsonObject> definition;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, definition.Put()));
  RETURN_IF_FAILED(definition->AddString(InlineBstr(u"serviceDescription").Get(),
                                         description.Get() ? description.Get() : InlineBstr(u"").Get()));
  ComPtr<IJsonObject> database;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, database.Put()));
  if (!datasourceName.Empty()) {
    ComPtr<IJsonObject> datasource;
    RETURN_IF_FAILED(database->AddNewObject(InlineBstr(u"datasource").Get(), datasource.Put()));
    RETURN_IF_FAILED(datasource->AddString(InlineBstr(u"name").Get(), datasourceName.Get()));
  } else {
    ComPtr<IPropertySet> connection;
    vdp->get_ConnectionProperties(connection.Put());
    if (connection) {
      // A password goes into the definition decrypted: such a definition only over https.
      Variant password;
      if (ReadProperty(connection.Get(), u"PASSWORD", password) && password.vt != VT_EMPTY) {
        RETURN_IF_FAILED(RefuseSecretOverPlainHttp());
      }
      RETURN_IF_FAILED(AddConnectionAttributes(connection.Get(), database.Get()));
    }
  }
  ComPtr<IJsonObject> adminServiceInfo;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonObject, adminServiceInfo.Put()));
  RETURN_IF_FAILED(adminServiceInfo->AddObject(InlineBstr(u"database").Get(), database.Get()));
  Bstr fullName;
  configuration->get_Name(fullName.Put());
  platform::String folder, name;
  SplitFolderAndName(fullName.Get(), folder, name);
  RETURN_IF_FAILED(adminServiceInfo->AddString(InlineBstr(u"name").Get(), Bstr(name).Get()));
  RETURN_IF_FAILED(definition->AddLong(InlineBstr(c_maxRecordCount).Get(), maxRecordCount));
  // At the top level, where the service JSON readers and the write-back keep it, so that a
  // definition read back keeps the switch.
  RETURN_IF_FAILED(
      definition->AddString(InlineBstr(c_fs_allowGeometryUpdates).Get(),
                            InlineBstr(allowGeometryUpdates == VARIANT_TRUE ? u"true" : u"false").Get()));
  RETURN_IF_FAILED(adminServiceInfo->AddString(InlineBstr(u"status").Get(), InlineBstr(u"Started").Get()));
  RETURN_IF_FAILED(
      definition->AddObject(InlineBstr(u"adminServiceInfo").Get(), adminServiceInfo.Get()));
  ComPtr<IJsonArray> layerArray;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_JsonArray, layerArray.Put()));
  RETURN_IF_FAILED(layerArray->Parse(layers.Get()));
  RETURN_IF_FAILED(definition->AddArray(InlineBstr(u"layers").Get(), layerArray.Get()));
  *outDefinition = definition.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
