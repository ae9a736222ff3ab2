// SVCExtension: its property sets, XML form and copy.
#include "servicedef/SVCExtension.h"

namespace ltv {

// Builds an extension entry with both property sets created up front, then moves it to and from
// XML and into another instance. Serialize takes Info and Props through the getters, while
// Deserialize fills the members directly and stops at the first read that fails, so elements read
// before the failure stay in the object.
SVCExtension::SVCExtension(IUnknown* outer)
    : ComObject(outer),
      m_info(detail::CreateMember<IPropertySet>(CLSID_PropertySet)),
      m_props(detail::CreateMember<IPropertySet>(CLSID_PropertySet)) {}

HRESULT SVCExtension::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, GetClassName());
  out.Flag(u"Enabled", m_enabled);
  ComPtr<IPropertySet> info;
  get_Info(info.Put());
  out.OptionalObject(u"Info", info.Get());
  ComPtr<IPropertySet> props;
  get_Props(props.Put());
  out.OptionalObject(u"Props", props.Get());
  out.Text(u"TypeName", m_typeName);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT SVCExtension::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(in.Flag(u"Enabled", m_enabled));
  RETURN_IF_FAILED(in.Object(u"Info", m_info));
  RETURN_IF_FAILED(in.Object(u"Props", m_props));
  RETURN_IF_FAILED(in.Text(u"TypeName", m_typeName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// The plain values go first and the two property sets last, since only those copies can fail here;
// a failure leaves the target partly filled.
HRESULT SVCExtension::CopyInto(SVCExtension& copy) const {
  copy.m_typeName = m_typeName;
  copy.m_enabled = m_enabled;
  RETURN_IF_FAILED(detail::CopyMember(m_info, copy.m_info));
  return detail::CopyMember(m_props, copy.m_props);
}

}  // namespace ltv
