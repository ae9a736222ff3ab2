// SVCDatabase: one data source of a service definition.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCDatabase.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A database entry with its workspace factories, connection strings, datasets and replicas.
// Connection strings are kept and written exactly as given, so a password in them stays in the
// (encrypted) form the caller put.
class SVCDatabase final : public ComObject<SVCDatabase, ISVCDatabase, detail::ServerItem,
                                           detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCDatabase;
  // Also creates the two lists, so a new entry can take datasets and replicas without a list being
  // put first.
  explicit SVCDatabase(IUnknown* outer = nullptr);

  HRESULT get_Datasets(ISVCDatasets** outValue) override {
    return detail::GetModelObject(m_datasets, outValue);
  }
  // Swaps the list as a whole, so the one made by the constructor is no longer held here. The
  // replicas setter works the same way.
  HRESULT put_Datasets(ISVCDatasets* value) override {
    return detail::PutModelObject(m_datasets, value);
  }
  HRESULT get_Replicas(ISVCReplicas** outValue) override {
    return detail::GetModelObject(m_replicas, outValue);
  }
  HRESULT put_Replicas(ISVCReplicas* value) override {
    return detail::PutModelObject(m_replicas, value);
  }
  // The on-premise and on-server sides each pair a workspace factory with a connection string. The
  // in-package side has a factory only, so there is no third connection string to keep in step.
  HRESULT get_OnPremiseWorkspaceFactoryProgID(BSTR* outValue) override {
    return detail::GetModelText(m_onPremiseFactory, outValue);
  }
  HRESULT put_OnPremiseWorkspaceFactoryProgID(BSTR value) override {
    return detail::PutModelText(m_onPremiseFactory, value);
  }
  HRESULT get_OnPremiseConnectionString(BSTR* outValue) override {
    return detail::GetModelText(m_onPremiseConnection, outValue);
  }
  HRESULT put_OnPremiseConnectionString(BSTR value) override {
    return detail::PutModelText(m_onPremiseConnection, value);
  }
  HRESULT get_OnServerWorkspaceFactoryProgID(BSTR* outValue) override {
    return detail::GetModelText(m_onServerFactory, outValue);
  }
  HRESULT put_OnServerWorkspaceFactoryProgID(BSTR value) override {
    return detail::PutModelText(m_onServerFactory, value);
  }
  HRESULT get_OnServerConnectionString(BSTR* outValue) override {
    return detail::GetModelText(m_onServerConnection, outValue);
  }
  HRESULT put_OnServerConnectionString(BSTR value) override {
    return detail::PutModelText(m_onServerConnection, value);
  }
  HRESULT get_InPackageWorkspaceFactoryProgID(BSTR* outValue) override {
    return detail::GetModelText(m_inPackageFactory, outValue);
  }
  HRESULT put_InPackageWorkspaceFactoryProgID(BSTR value) override {
    return detail::PutModelText(m_inPackageFactory, value);
  }
  // Both flags are only stored. Serialize and CopyInto handle the paths, connection strings and
  // lists in the same way whatever the flags say, so a caller that sets one must adjust the
  // related values itself.
  HRESULT get_SwizzledOnClient(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_swizzledOnClient, outValue);
  }
  HRESULT put_SwizzledOnClient(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_swizzledOnClient, value);
  }
  HRESULT get_ByReference(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_byReference, outValue);
  }
  HRESULT put_ByReference(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_byReference, value);
  }

  // The getters and setters for the item's paths and server name are not declared in this class;
  // they are kept in the inherited `m_item`, which a clone has to carry along with the members
  // below.
  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Copies the datasets before the replicas and returns at the first failure, so after an error
  // the replicas of `copy` may still be its own. A new member has to be added here as well as to
  // the XML methods.
  HRESULT CopyInto(SVCDatabase& copy) const;

 private:
  // Private, so calling code has to give up its reference with Release and cannot delete the entry
  // while others still hold it.
  ~SVCDatabase() override = default;

  Bstr m_onPremiseFactory{u""};
  Bstr m_onPremiseConnection{u""};
  Bstr m_onServerFactory{u""};
  Bstr m_onServerConnection{u""};
  Bstr m_inPackageFactory{u""};
  // The lists are objects of their own with their own reference counts. A clone therefore needs
  // new lists, since a copied pointer would let a change to one entry's datasets appear in the
  // other.
  ComPtr<ISVCDatasets> m_datasets;
  ComPtr<ISVCReplicas> m_replicas;
  // VARIANT_BOOL is a 16-bit integer in which true is -1, so compare these with VARIANT_FALSE and
  // do not assign a C++ `true`, which would store 1.
  VARIANT_BOOL m_swizzledOnClient = VARIANT_FALSE;
  VARIANT_BOOL m_byReference = VARIANT_FALSE;
};

}  // namespace ltv
