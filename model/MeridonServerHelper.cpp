// MeridonServerHelper: the in-server connection, its administration object and the hosting
// process's own service.
#include "model/MeridonServerHelper.h"

#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/frame/IName.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IPropertySet.h"

namespace ltv {

// The text of the environment property `name`; the lookup's failure is returned.
static HRESULT ReadEnvironmentText(IPropertySet* properties, const char16_t* name, Bstr& outText) {
  const Bstr key(name);
  Variant value;
  RETURN_IF_FAILED(properties->GetProperty(key.Get(), value.Put()));
  Variant text;
  // A text value is swapped out instead of being copied; a value of another type, such as a VT_I4
  // holding 5, is converted and arrives as "5".
  if (value.vt == VT_BSTR) {
    text.Swap(value);
  } else {
    RETURN_IF_FAILED(VariantChangeType(text.Put(), &value, 0, VT_BSTR));
  }
  // The length comes from SysStringLen, so a null BSTR gives an empty text and a text with
  // embedded zero characters is kept whole.
  outText = Bstr(std::u16string_view(text.bstrVal, SysStringLen(text.bstrVal)));
  return S_OK;
}

// Goes from the factory to the in-server connection name, opens it, and asks the connection's
// administration object for the status. Each step needs the object from the step before, so the
// first failure ends the call with its HRESULT.
HRESULT MeridonServerHelper::GetConfigurationStatus(
    BSTR name, BSTR type, IServerObjectConfigurationStatus** outStatus) try {
  ComPtr<ILTVServerConnectionFactory3> factory;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_LTVServerConnectionFactory, factory.Put()));
  ComPtr<ILTVServerConnectionName> connectionName;
  RETURN_IF_FAILED(factory->GetInServerConnectionName(connectionName.Put()));
  ComPtr<IName> opener;
  RETURN_IF_FAILED(connectionName.As(opener.Put()));
  ComPtr<IUnknown> connection;
  RETURN_IF_FAILED(opener->Open(connection.Put()));
  ComPtr<ILTVServerConnectionAdmin> connectionAdmin;
  RETURN_IF_FAILED(connection.As(connectionAdmin.Put()));
  ComPtr<IServerObjectAdmin> admin;
  RETURN_IF_FAILED(connectionAdmin->get_ServerObjectAdmin(admin.Put()));

  // Only a NULL text sends the helper to the environment; an empty one is passed on.
  Bstr environmentName;
  // Both holders live outside the block below because name and type may point into them until the
  // final call.
  Bstr environmentType;
  if (!name || !type) {
    ComPtr<IServerEnvironment> environment;
    platform::HxCoreUtil::GetServerEnvironment(environment.Put());
    // The outcome of GetServerEnvironment is taken from the pointer alone, so null is turned into
    // E_FAIL here.
    RETURN_HR_IF(E_FAIL, !environment);
    ComPtr<IPropertySet> properties;
    RETURN_IF_FAILED(environment->GetProperties(properties.Put()));
    RETURN_HR_IF(E_FAIL, !properties);
    // Each text is replaced on its own: a null name with type "X" reads CfgName and leaves "X" as
    // given.
    if (!name) {
      RETURN_IF_FAILED(ReadEnvironmentText(properties.Get(), u"CfgName", environmentName));
      name = environmentName.Get();
    }
    if (!type) {
      RETURN_IF_FAILED(ReadEnvironmentText(properties.Get(), u"CfgType", environmentType));
      type = environmentType.Get();
    }
  }
  return admin->GetConfigurationStatus(name, type, outStatus);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
