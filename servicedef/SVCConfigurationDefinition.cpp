// SVCConfigurationDefinition: its extension list, XML form and copy.
#include "servicedef/SVCConfigurationDefinition.h"

namespace ltv {

// Creates the extension list together with the object, and writes, reads and copies the
// definition. The list is written as a plain object element, while the three property sets, which
// may be missing, are written as optional ones. CopyInto takes the simple values first, then the
// sets and the list, and stops at the first failure.
SVCConfigurationDefinition::SVCConfigurationDefinition(IUnknown* outer)
    : ComObject(outer), m_extensions(detail::CreateMember<ISVCExtensions>(CLSID_SVCExtensions)) {}

HRESULT SVCConfigurationDefinition::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.Text(u"Description", m_description);
  ComPtr<IPropertySet> set;
  // One pointer serves all three property sets in turn, so each set must be written before the
  // next getter replaces it.
  get_ConfigurationProperties(set.Put());
  out.OptionalObject(u"ConfigurationProperties", set.Get());
  get_Info(set.Put());
  out.OptionalObject(u"Info", set.Get());
  get_Props(set.Put());
  out.OptionalObject(u"Props", set.Get());
  out.Text(u"RecyclingInterval", m_recyclingInterval);
  out.Integer(u"RecyclingStart", m_recyclingStart);
  out.Object(u"Extensions", m_extensions.Get());
  out.Text(u"Cluster", m_cluster);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCConfigurationDefinition::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Text(u"Description", m_description));
  RETURN_IF_FAILED(in.Object(u"ConfigurationProperties", m_configurationProperties));
  RETURN_IF_FAILED(in.Object(u"Info", m_info));
  RETURN_IF_FAILED(in.Object(u"Props", m_props));
  RETURN_IF_FAILED(in.Text(u"RecyclingInterval", m_recyclingInterval));
  // Read into a local and stored through the setter, so a loaded number takes the same path as one
  // put by a caller. Starting from the current value means the setter gets that value back if the
  // reader leaves the local untouched.
  LONG recyclingStart = m_recyclingStart;
  RETURN_IF_FAILED(in.Integer(u"RecyclingStart", recyclingStart));
  RETURN_IF_FAILED(put_RecyclingStart(recyclingStart));
  RETURN_IF_FAILED(in.Object(u"Extensions", m_extensions));
  RETURN_IF_FAILED(in.Text(u"Cluster", m_cluster));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCConfigurationDefinition::CopyInto(SVCConfigurationDefinition& copy) const {
  copy.m_recyclingStart = m_recyclingStart;
  copy.m_cluster = m_cluster;
  copy.m_description = m_description;
  copy.m_recyclingInterval = m_recyclingInterval;
  RETURN_IF_FAILED(detail::CopyMember(m_configurationProperties, copy.m_configurationProperties));
  RETURN_IF_FAILED(detail::CopyMember(m_info, copy.m_info));
  RETURN_IF_FAILED(detail::CopyMember(m_props, copy.m_props));
  // The list is copied with its own class ID and element interface. Assigning the pointer instead
  // would leave both definitions sharing one list, and an extension added to one would show up in
  // the other.
  return detail::CopyList<ISVCExtensions, ISVCExtension>(CLSID_SVCExtensions, m_extensions.Get(),
                                                         copy.m_extensions);
}

}  // namespace ltv
