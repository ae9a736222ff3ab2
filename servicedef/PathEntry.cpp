// The XML form and copy of the file and folder entries.
#include "servicedef/PathEntry.h"

namespace ltv {

// Writes, reads and copies the entry that files and folders share. The item's paths come first in
// the XML, then the by-reference flag and the server name, and Deserialize asks for them in the
// same order. An exception thrown on the way is turned into an HRESULT, so none crosses the COM
// boundary.
template <class OwnI, const CLSID& kClassId>
HRESULT PathEntry<OwnI, kClassId>::Serialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementWriter out(data, this->GetClassName());
  detail::WriteItemPaths(out, this->m_item, false);
  out.Flag(u"ByReference", m_byReference);
  out.Text(u"OnServerName", this->m_item.onServerName);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

template <class OwnI, const CLSID& kClassId>
HRESULT PathEntry<OwnI, kClassId>::Deserialize(IXMLSerializeData* data) try {
  RETURN_HR_IF(E_INVALIDARG, !data);
  detail::ElementReader in(data);
  RETURN_IF_FAILED(detail::ReadItemPaths(in, this->m_item, false));
  RETURN_IF_FAILED(in.Flag(u"ByReference", m_byReference));
  RETURN_IF_FAILED(in.Text(u"OnServerName", this->m_item.onServerName));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

template <class OwnI, const CLSID& kClassId>
HRESULT PathEntry<OwnI, kClassId>::CopyInto(PathEntry& copy) const {
  copy.m_item = this->m_item;
  copy.m_byReference = m_byReference;
  return S_OK;
}

// The member bodies are visible only in this file, so these two instantiations supply the code
// that other files link to. A third entry type would need its own line here.
template class PathEntry<ISVCFile, CLSID_SVCFile>;
template class PathEntry<ISVCFolder, CLSID_SVCFolder>;

}  // namespace ltv
