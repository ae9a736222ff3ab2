// SVCDatabase: its lists, XML form and copy.
#include "servicedef/SVCDatabase.h"

namespace ltv {

// Creates the dataset and replica lists with the object, and writes, reads and copies the database
// entry. Serialize sets the order of the elements in the XML, while Deserialize asks for the two
// lists first, so it relies on elements being found by name and not by position. CopyInto assigns
// the simple fields and then rebuilds the lists one after the other.
SVCDatabase::SVCDatabase(IUnknown* outer)
    : ComObject(outer),
      m_datasets(detail::CreateMember<ISVCDatasets>(CLSID_SVCDatasets)),
      m_replicas(detail::CreateMember<ISVCReplicas>(CLSID_SVCReplicas)) {}

HRESULT SVCDatabase::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  detail::WriteItemPaths(out, m_item, false);
  out.Text(u"OnPremiseWorkspaceFactoryProgID", m_onPremiseFactory);
  out.Text(u"OnPremiseConnectionString", m_onPremiseConnection);
  out.Text(u"InPackageWorkspaceFactoryProgID", m_inPackageFactory);
  out.Object(u"Datasets", m_datasets.Get());
  out.Object(u"Replicas", m_replicas.Get());
  out.Flag(u"SwizzledOnClient", m_swizzledOnClient);
  out.Flag(u"ByReference", m_byReference);
  out.Text(u"OnServerWorkspaceFactoryProgID", m_onServerFactory);
  out.Text(u"OnServerConnectionString", m_onServerConnection);
  // Part of `m_item`, yet written apart from the item's paths, so that it follows the other
  // on-server values at the end of the element.
  out.Text(u"OnServerName", m_item.onServerName);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCDatabase::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  // Each read stores straight into its member and a failure returns at once, so an entry whose
  // load failed can hold a mix of new and old values.
  RETURN_IF_FAILED(in.Object(u"Datasets", m_datasets));
  RETURN_IF_FAILED(in.Object(u"Replicas", m_replicas));
  RETURN_IF_FAILED(in.Text(u"OnPremiseWorkspaceFactoryProgID", m_onPremiseFactory));
  RETURN_IF_FAILED(in.Text(u"OnPremiseConnectionString", m_onPremiseConnection));
  RETURN_IF_FAILED(in.Text(u"InPackageWorkspaceFactoryProgID", m_inPackageFactory));
  RETURN_IF_FAILED(detail::ReadItemPaths(in, m_item, false));
  RETURN_IF_FAILED(in.Flag(u"SwizzledOnClient", m_swizzledOnClient));
  RETURN_IF_FAILED(in.Flag(u"ByReference", m_byReference));
  RETURN_IF_FAILED(in.Text(u"OnServerWorkspaceFactoryProgID", m_onServerFactory));
  RETURN_IF_FAILED(in.Text(u"OnServerConnectionString", m_onServerConnection));
  RETURN_IF_FAILED(in.Text(u"OnServerName", m_item.onServerName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCDatabase::CopyInto(SVCDatabase& copy) const {
  // Takes the item's paths and its server name in one assignment, so neither needs a line of its
  // own here.
  copy.m_item = m_item;
  copy.m_onPremiseFactory = m_onPremiseFactory;
  copy.m_onPremiseConnection = m_onPremiseConnection;
  copy.m_onServerFactory = m_onServerFactory;
  copy.m_onServerConnection = m_onServerConnection;
  copy.m_inPackageFactory = m_inPackageFactory;
  copy.m_swizzledOnClient = m_swizzledOnClient;
  copy.m_byReference = m_byReference;
  // The extra parentheses are needed: without them the preprocessor would split the macro's
  // argument at the comma between the two template arguments. The last call below is a plain
  // return and needs none.
  RETURN_IF_FAILED((detail::CopyList<ISVCDatasets, ISVCDataset>(CLSID_SVCDatasets, m_datasets.Get(),
                                                                copy.m_datasets)));
  return detail::CopyList<ISVCReplicas, ISVCReplica>(CLSID_SVCReplicas, m_replicas.Get(),
                                                     copy.m_replicas);
}

}  // namespace ltv
