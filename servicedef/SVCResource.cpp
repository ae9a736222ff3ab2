// SVCResource: its XML form and copy.
#include "servicedef/SVCResource.h"

namespace ltv {

// Writes a resource to XML, reads it back and copies it, with the shared server item in m_item
// handled as one unit by the path helpers. Serialize and Deserialize must agree on element names
// and on the flag they give those helpers.
HRESULT SVCResource::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  ComPtr<IStringList> datasetIds;
  get_DatasetIDs(datasetIds.Put());
  out.OptionalObject(u"DatasetIDs", datasetIds.Get());
  detail::WriteItemPaths(out, m_item, true);
  out.Text(u"OnServerName", m_item.onServerName);
  out.Text(u"ClientName", m_clientName);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCResource::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Object(u"DatasetIDs", m_datasetIds));
  RETURN_IF_FAILED(detail::ReadItemPaths(in, m_item, true));
  // The server name belongs to m_item but is read separately, just as Serialize writes it outside
  // the path helper.
  RETURN_IF_FAILED(in.Text(u"OnServerName", m_item.onServerName));
  RETURN_IF_FAILED(in.Text(u"ClientName", m_clientName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCResource::CopyInto(SVCResource& copy) const {
  copy.m_item = m_item;
  copy.m_clientName = m_clientName;
  // The list comes last because it is the one step here that returns a result to pass on.
  return detail::CopyMember(m_datasetIds, copy.m_datasetIds);
}

}  // namespace ltv
