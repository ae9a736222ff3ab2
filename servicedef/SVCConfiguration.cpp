// SVCConfiguration: its XML form and copy.
#include "servicedef/SVCConfiguration.h"

namespace ltv {

// Turns a configuration into XML and back and copies it. The same seven elements are written and
// read in one order, from ID to Definition, so a new field needs a line in Serialize, Deserialize
// and CopyInto alike. The text fields are copied by assignment, the definition by a helper that
// can fail.
HRESULT SVCConfiguration::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.Text(u"ID", m_id);
  out.Text(u"Name", m_name);
  out.Text(u"TypeName", m_typeName);
  out.Text(u"ResourceID", m_resourceId);
  out.Text(u"ServiceFolder", m_serviceFolder);
  out.Text(u"DataFolder", m_dataFolder);
  ComPtr<ISVCConfigurationDefinition> definition;
  // The result is not tested: a configuration may have no definition, and the pointer then stays
  // null for OptionalObject to deal with.
  get_Definition(definition.Put());
  out.OptionalObject(u"Definition", definition.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCConfiguration::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Text(u"ID", m_id));
  RETURN_IF_FAILED(in.Text(u"Name", m_name));
  RETURN_IF_FAILED(in.Text(u"TypeName", m_typeName));
  RETURN_IF_FAILED(in.Text(u"ResourceID", m_resourceId));
  RETURN_IF_FAILED(in.Text(u"ServiceFolder", m_serviceFolder));
  RETURN_IF_FAILED(in.Text(u"DataFolder", m_dataFolder));
  RETURN_IF_FAILED(in.Object(u"Definition", m_definition));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCConfiguration::CopyInto(SVCConfiguration& copy) const {
  copy.m_id = m_id;
  copy.m_name = m_name;
  copy.m_typeName = m_typeName;
  copy.m_resourceId = m_resourceId;
  copy.m_serviceFolder = m_serviceFolder;
  copy.m_dataFolder = m_dataFolder;
  // Left to the end because its HRESULT is the result of the whole copy.
  return detail::CopyMember(m_definition, copy.m_definition);
}

}  // namespace ltv
