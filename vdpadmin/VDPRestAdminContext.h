// VDPRestAdminContext: the spatial data server administration's request state and every
// operation the administration object forwards to.
#pragma once

#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/vdpadmin/IEnumVDPDataSourceMappingInfo.h"
#include "LTVClient/vdpadmin/IVDPDataSourceConfiguration.h"
#include "LTVClient/vdpadmin/IVDPDataSourceMappingInfo.h"
#include "connection/AdminBinding.h"

namespace ltv {

// The state every spatial data server operation works on: the bound connection, its request
// object and admin URL, the server kind, the request time-out (240 seconds) and the version.
// The operations report through their HRESULT; the refusals it judges itself also leave a
// readable text on the thread's error object.
class VDPRestAdminContext final : public RestAdminContext {
 public:
  static constexpr LONG kTimeoutSeconds = 240;
  // Creating or editing a feature service sends its whole definition and may take long.
  static constexpr LONG kServiceDefinitionTimeoutSeconds = 1800;
  // Which kind of server a gated operation needs.
  enum class Gate { DataSource, Mapping };

  VDPRestAdminContext() : RestAdminContext(kTimeoutSeconds) {}

  // The server's "currentVersion" from the admin URL (asked until a version above 0 arrived);
  // a "serverType" in the answer also sets the server kind. E_FAIL without a requester, an
  // answer or a version.
  HRESULT GetServerVersion(double* outVersion) override;
  // 1 for a data source server (a "serverType" other than "Java VDP"), else 0; asks the server
  // while no version is known, whatever that request gives. E_POINTER for NULL.
  HRESULT IsDataSourceServer(LONG* outIsDataSourceServer);
  // S_OK when the server is of the kind `gate` names, E_UNEXPECTED (with a text) when it is of
  // the other; the failure of finding out otherwise.
  HRESULT PassGate(Gate gate);

  // Data sources (vdpadmin/VDPAdminDataSources.cpp).
  HRESULT GetDataSources(IEnumBSTR** outNames);
  HRESULT GetDataSource(BSTR name, IVDPDataSourceConfiguration** outDataSource);
  HRESULT GetDataSourceMetadata(BSTR name, IVDPDataSourceConfiguration** outDataSource);
  // Sends the caller's "password" only to an https admin URL (else E_ACCESSDENIED before any
  // request); the clear text is wiped once the request is sent.
  HRESULT CreateDataSource(IVDPDataSourceConfiguration* dataSource);
  HRESULT DeleteDataSource(BSTR name);
  HRESULT ValidateDataSource(IVDPDataSourceConfiguration* dataSource, VARIANT_BOOL* outValid);
  // Fills a new property set of `dataSource` from the server's "properties" object.
  static HRESULT ReadDataSourceProperties(IJsonObject* properties,
                                          IVDPDataSourceConfiguration* dataSource);

  // Mappings and the licence (vdpadmin/VDPAdminMappings.cpp).
  HRESULT CreateDataSourceMapping(IVDPDataSourceMappingInfo* mapping);
  HRESULT GetDataSourceMappings(IEnumVDPDataSourceMappingInfo** outMappings);
  HRESULT DeleteDataSourceMapping(IVDPDataSourceMappingInfo* mapping);
  HRESULT ValidateDataSourceMapping(IVDPDataSourceMappingInfo* mapping, VARIANT_BOOL* outValid);
  // The server's licence edition, on either kind of server; it has no slot of its own in
  // IVDPServerObjectAdmin. Each out-pointer may be NULL (E_INVALIDARG when all are) and is
  // written only when the answer's "edition" has that member; E_FAIL without an "edition".
  HRESULT GetLicenseInfo(VARIANT_BOOL* outCanExpire, VARIANT* outExpiration, BSTR* outName,
                         BSTR* outVersion);

  // Feature services (vdpadmin/VDPAdminFeatureServices.cpp).
  HRESULT AddConfiguration(IServerObjectConfiguration* configuration);
  HRESULT CreateFeatureServiceFromJson(BSTR serviceJson);
  HRESULT UpdateConfiguration(IServerObjectConfiguration* configuration);
  HRESULT EditFeatureServiceFromJson(BSTR serviceJson);
  HRESULT DeleteConfiguration(BSTR name, BSTR type);
  HRESULT StartConfiguration(BSTR name, BSTR type);
  HRESULT StopConfiguration(BSTR name, BSTR type);
  HRESULT GetConfiguration(BSTR name, BSTR type, IServerObjectConfiguration** outConfiguration);
  HRESULT GetConfigurationInfos(BSTR folder, IEnumServerObjectConfigurationInfo** outInfos);
  HRESULT GetConfigurations(BSTR folder, IEnumServerObjectConfiguration** outConfigurations);
  HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                 IServerObjectConfigurationStatus** outStatus);
  // The run state in "adminServiceInfo" "status": 0 for "Started" (any letter case), 2 for any
  // other text; S_OK and NULL when there is none.
  static HRESULT ReadConfigurationStatus(IJsonObject* serviceJson,
                                         IServerObjectConfigurationStatus** outStatus);

  // The service definition that creating or editing a feature service sends
  // (vdpadmin/VDPServiceDefinition.cpp): the data source, or else the direct database
  // connection whose encrypted "PASSWORD" goes in decrypted, so such a definition is built only
  // for an https admin URL (else E_ACCESSDENIED) and a password that does not decrypt is
  // refused; a member the connection set lacks is sent empty. The geometry-update switch is a
  // top-level member, where the service JSON readers find it.
  HRESULT BuildServiceDefinition(IServerObjectConfiguration* configuration,
                                 IJsonObject** outDefinition) const;

 private:
  // A changing request whose answer's "success" must be true (else E_FAIL).
  HRESULT SendForSuccess(const AdminCall& call) const;
  // S_OK when `answer` (NULL allowed) says "success" true, else E_FAIL with a text.
  static HRESULT SuccessOf(IJsonObject* answer);
  // A check whose answer's "success" becomes `outValid`; without one, an "error" object keeps it
  // VARIANT_FALSE. Either gives S_OK, also when the request component would judge the answer's
  // "error" object a refusal; only a request that cannot be sent or answered fails.
  HRESULT SendForValidity(AdminCall call, VARIANT_BOOL* outValid) const;
  // The request with a parameter list of the caller's (typed or secret fields), its answer as
  // the request component hands it out (object or array) for AdminAnswer::Json.
  HRESULT SendPrepared(const AdminCall& call, IRequestParameterList* parameters,
                       ComPtr<IUnknown>& outAnswer) const;
  // Whether a secret may go to the admin URL: only over https. E_ACCESSDENIED with a text
  // otherwise.
  HRESULT RefuseSecretOverPlainHttp() const;
  HRESULT ReadDataSource(const AdminCall& call, BSTR name,
                         IVDPDataSourceConfiguration** outDataSource);
  // Sends a service definition (`definition`) to "createFeatureService" or ".../edit".
  HRESULT SendServiceDefinition(AdminCall call, IJsonObject* definition);
  HRESULT SendServiceChange(BSTR name, BSTR type, const char16_t* action);

  LONG m_isDatasourceServer = 0;
};

}  // namespace ltv
