// VDPServerObjectAdmin: the administration object of a connection to a spatial data server.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "platform/com/ComApi.h"
#include "vdpadmin/VDPRestAdminContext.h"

namespace ltv {

// Administers a spatial data server over its REST admin interface; every operation forwards to
// its request state (VDPRestAdminContext). Binding, the server kind, the item-info slots, the
// installed catalog's types and the slots that do nothing are in its own source file, the
// data-source, mapping and feature-service operations in one file per family, the gated ones
// passing the server-kind gate first.
class VDPServerObjectAdmin final
    : public ComObject<VDPServerObjectAdmin, IRESTServerObjectAdminImpl2, IVDPServerObjectAdmin,
                       StubAdminSlots> {
 public:
  static constexpr const CLSID& kClsid = CLSID_VDPServerObjectAdmin;

  explicit VDPServerObjectAdmin(IUnknown* outer = nullptr) : ComObject(outer) {}

  bool SupportsErrorInfo(REFIID iid) override;
  const VDPRestAdminContext& Context() const { return m_context; }
  VDPRestAdminContext& Context() { return m_context; }

  // IRESTServerObjectAdminImpl2
  HRESULT BindConnection(IUnknown* connection) override;
  HRESULT ForgetConnection() override;

  // IRESTServerObjectAdmin and IVDPServerObjectAdmin: the slots of its own
  // (vdpadmin/VDPServerObjectAdmin.cpp).
  HRESULT GetServerVersion(double* outVersion) override;
  HRESULT GetServiceItemInfo(BSTR name, BSTR type, BSTR, IItemInfo** outInfo) override;
  HRESULT UpdateServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo*) override { return S_OK; }
  HRESULT GetServiceItemMetadata(BSTR name, BSTR type, BSTR, IPropertySet** outMetadata) override;
  HRESULT UpdateServiceItemMetadata(BSTR, BSTR, BSTR, IPropertySet*) override { return S_OK; }
  HRESULT IsDataSourceServer(LONG* outIsDataSourceServer) override;

  // IServerObjectAdmin to IServerObjectAdmin5: the slots that differ from the shared set.
  HRESULT CreateConfiguration(IServerObjectConfiguration**) override { return S_OK; }
  HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) override;
  HRESULT GetExtensionTypes(BSTR type, IEnumServerObjectExtensionType** outTypes) override;
  HRESULT GetFolderConfigurations(BSTR, IEnumServerObjectConfiguration**) override { return S_OK; }

  // The operations, declared once here and defined by family, one source file each; the gated
  // ones pass the server-kind gate first.
  // DataSources: vdpadmin/VDPAdminDataSources.cpp
  HRESULT GetDataSources(IEnumBSTR**) override;
  HRESULT GetDataSource(BSTR, IVDPDataSourceConfiguration**) override;
  HRESULT GetDataSourceMetadata(BSTR, IVDPDataSourceConfiguration**) override;
  HRESULT ValidateDataSource(IVDPDataSourceConfiguration*, VARIANT_BOOL*) override;
  HRESULT CreateDataSource(IVDPDataSourceConfiguration*) override;
  HRESULT DeleteDataSource(BSTR) override;

  // Mappings: vdpadmin/VDPAdminMappings.cpp
  HRESULT CreateDataSourceMapping(IVDPDataSourceMappingInfo*) override;
  HRESULT GetDataSourceMappings(IEnumVDPDataSourceMappingInfo**) override;
  HRESULT DeleteDataSourceMapping(IVDPDataSourceMappingInfo*) override;
  HRESULT ValidateDataSourceMapping(IVDPDataSourceMappingInfo*, VARIANT_BOOL*) override;

  // FeatureServices: vdpadmin/VDPAdminFeatureServices.cpp
  HRESULT GetConfigurationInfos(BSTR, IEnumServerObjectConfigurationInfo**) override;
  HRESULT CreateFeatureServiceFromJson(BSTR) override;
  HRESULT EditFeatureServiceFromJson(BSTR) override;
  HRESULT AddConfiguration(IServerObjectConfiguration*) override;
  HRESULT GetConfiguration(BSTR, BSTR, IServerObjectConfiguration**) override;
  HRESULT UpdateConfiguration(IServerObjectConfiguration*) override;
  HRESULT DeleteConfiguration(BSTR, BSTR) override;
  HRESULT GetConfigurations(IEnumServerObjectConfiguration**) override;
  HRESULT GetConfigurationStatus(BSTR, BSTR, IServerObjectConfigurationStatus**) override;
  HRESULT StartConfiguration(BSTR, BSTR) override;
  HRESULT StopConfiguration(BSTR, BSTR) override;

 private:
  ~VDPServerObjectAdmin() override = default;

  using Gate = VDPRestAdminContext::Gate;
  // Runs one operation. A failure that brought no error object of its own (the request
  // component's, or a refusal's text) gets the text of its kind, so that every failure a host
  // meets can be read.
  template <class Operation>
  HRESULT Reported(Operation&& operation) {
    SetErrorInfo(0, nullptr);
    const HRESULT hr = operation();
    return SUCCEEDED(hr) ? hr : ExplainFailure(hr);
  }
  // The same after the server-kind gate.
  template <class Operation>
  HRESULT Gated(Gate gate, Operation&& operation) {
    return Reported([&] {
      const HRESULT passed = m_context.PassGate(gate);
      return FAILED(passed) ? passed : operation();
    });
  }
  HRESULT ExplainFailure(HRESULT hr);

  VDPRestAdminContext m_context;
  ComPtr<IMeridonDefaultServerTypes> m_serverTypes;
};

}  // namespace ltv
