// MeridonServicePortalProperties: the accessors.
#include "model/MeridonServicePortalProperties.h"

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

// Keeps a hosted flag and a reference to a portal item list; the getters answer E_POINTER for a
// NULL out-pointer, and the setters store without checking.
HRESULT MeridonServicePortalProperties::get_IsHosted(VARIANT_BOOL* outIsHosted) {
  return detail::GetValueField(m_isHosted, outIsHosted);
}
HRESULT MeridonServicePortalProperties::put_IsHosted(VARIANT_BOOL isHosted) {
  m_isHosted = isHosted;
  return S_OK;
}
HRESULT MeridonServicePortalProperties::get_PortalItems(IMeridonPortalItemRefs** outPortalItems) {
  return detail::GetObjectField(m_portalItems, outPortalItems);
}
HRESULT MeridonServicePortalProperties::put_PortalItems(IMeridonPortalItemRefs* portalItems) {
  // NULL is accepted and empties the field.
  return detail::SetObjectField(m_portalItems, portalItems);
}

}  // namespace ltv
