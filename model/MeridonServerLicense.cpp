// MeridonServerLicense: the three items, the extension list and its snapshot enumerator.
#include "model/MeridonServerLicense.h"

#include "frame/EnumeratorFamilies.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

using detail::GetObjectField;
using detail::SetObjectField;

// Holds a site's licence as three separately replaceable items plus a list of extensions that
// AddExtension grows, RemoveExtension shrinks by position and get_Extensions hands out as an
// enumerator.
HRESULT MeridonServerLicense::get_Edition(IMeridonServerLicenseItem** outEdition) {
  return GetObjectField(m_edition, outEdition);
}
HRESULT MeridonServerLicense::put_Edition(IMeridonServerLicenseItem* edition) {
  return SetObjectField(m_edition, edition);
}
HRESULT MeridonServerLicense::get_Level(IMeridonServerLicenseItem** outLevel) {
  return GetObjectField(m_level, outLevel);
}
HRESULT MeridonServerLicense::put_Level(IMeridonServerLicenseItem* level) {
  return SetObjectField(m_level, level);
}
HRESULT MeridonServerLicense::get_DataFeature(IMeridonServerLicenseItem** outDataFeature) {
  return GetObjectField(m_dataFeature, outDataFeature);
}
HRESULT MeridonServerLicense::put_DataFeature(IMeridonServerLicenseItem* dataFeature) {
  return SetObjectField(m_dataFeature, dataFeature);
}

HRESULT MeridonServerLicense::get_Extensions(IEnumMeridonServerLicenseItem** outExtensions) {
  return detail::MakeSnapshotEnumerator<EnumMeridonServerLicenseItem>(m_extensions, outExtensions);
}

// A null item is refused, so this call adds no empty entries to the list.
HRESULT MeridonServerLicense::AddExtension(IMeridonServerLicenseItem* item) {
  RETURN_HR_IF(E_INVALIDARG, !item);
  return detail::AppendToList(m_extensions, item);
}

// Positions count from 0 and shift after a removal: with three extensions, 0 to 2 are accepted,
// and removing 0 makes the former 1 the new 0.
HRESULT MeridonServerLicense::RemoveExtension(LONG index) {
  RETURN_HR_IF(E_INVALIDARG, index < 0 || static_cast<std::size_t>(index) >= m_extensions.size());
  m_extensions.erase(m_extensions.begin() + index);
  return S_OK;
}

}  // namespace ltv
