// SVCReplica: its XML form and copy.
#include "servicedef/SVCReplica.h"

namespace ltv {

// The description is only declared, never called: it is handed through as the pointer that a
// query for its IID gave.
HRESULT SVCReplica::get_Definition(IReplicaDescription** outValue) {
  // A null description is still a success: the caller gets S_OK and a null pointer.
  RETURN_IF_NULL_ARG(outValue);
  // The caller receives a reference of its own, so it is counted here before the raw pointer goes
  // out.
  if (m_definition) m_definition->AddRef();
  *outValue = reinterpret_cast<IReplicaDescription*>(m_definition.Get());
  return S_OK;
}

HRESULT SVCReplica::put_Definition(IReplicaDescription* value) {
  // The cast stands in for a conversion the compiler cannot make from a type that is only
  // declared. It holds because a COM interface begins with the IUnknown methods. A null value
  // clears the description.
  m_definition = ComPtr<IUnknown>(reinterpret_cast<IUnknown*>(value));
  return S_OK;
}

HRESULT SVCReplica::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.Text(u"ID", m_id);
  out.Text(u"Name", m_name);
  ComPtr<IStringList> datasetIds;
  get_DatasetIDs(datasetIds.Put());
  out.OptionalObject(u"DatasetIDs", datasetIds.Get());
  // The direction is stored as text from this table, and Deserialize has to use the same table to
  // get the number back.
  out.Enum(u"UpdateDirection", detail::UpdateDirectionTexts(), m_updateDirection);
  out.OptionalObject(u"Definition", m_definition.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCReplica::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Text(u"ID", m_id));
  RETURN_IF_FAILED(in.Text(u"Name", m_name));
  RETURN_IF_FAILED(in.Object(u"DatasetIDs", m_datasetIds));
  RETURN_IF_FAILED(in.Enum(u"UpdateDirection", detail::UpdateDirectionTexts(), m_updateDirection));
  ComPtr<IUnknown> definition;
  LONG index = -1;
  // "Definition" is optional: without the element the current description stays as it is.
  if (in.Find(u"Definition", index) == S_OK) {
    RETURN_IF_FAILED(in.Object(u"Definition", definition));
    m_definition.Reset();
    // The member must hold exactly this interface, because get_Definition casts the pointer
    // without asking again. An object that does not offer it leaves the description null.
    if (definition) definition->QueryInterface(IID_IReplicaDescription, m_definition.PutVoid());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCReplica::CopyInto(SVCReplica& copy) const {
  copy.m_id = m_id;
  copy.m_name = m_name;
  copy.m_updateDirection = m_updateDirection;
  RETURN_IF_FAILED(detail::CopyMember(m_datasetIds, copy.m_datasetIds));
  copy.m_definition.Reset();
  if (!m_definition) return S_OK;
  // The copy is requested under the same IID, so the new object's get_Definition can cast its
  // pointer in the same way.
  return detail::CopyMemberObject(m_definition.Get(), IID_IReplicaDescription,
                                  copy.m_definition.PutVoid());
}

}  // namespace ltv
