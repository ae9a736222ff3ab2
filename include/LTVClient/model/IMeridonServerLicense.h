// IMeridonServerLicense: the licences installed on a site.
#pragma once

#include "LTVClient/model/IMeridonServerLicenseItem.h"
#include "LTVClient/siteadmin/IEnumMeridonServerLicenseItem.h"
#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer.
inline constexpr IID IID_IMeridonServerLicense = {
    0x08AABAB4, 0x8A55, 0x45B0, {0x90, 0xEB, 0x4E, 0x49, 0x84, 0x04, 0xCF, 0x98}};
struct IMeridonServerLicense : IUnknown {
  using BaseInterface = IUnknown;
  // The held item with a new reference, or NULL; the setters hold the given item
  // (NULL allowed).
  virtual HRESULT get_Edition(IMeridonServerLicenseItem** outEdition) = 0;
  virtual HRESULT put_Edition(IMeridonServerLicenseItem* edition) = 0;
  virtual HRESULT get_Level(IMeridonServerLicenseItem** outLevel) = 0;
  virtual HRESULT put_Level(IMeridonServerLicenseItem* level) = 0;
  virtual HRESULT get_DataFeature(IMeridonServerLicenseItem** outDataFeature) = 0;
  virtual HRESULT put_DataFeature(IMeridonServerLicenseItem* dataFeature) = 0;
  // A new enumerator over the extensions held now; later changes do not show in it.
  virtual HRESULT get_Extensions(IEnumMeridonServerLicenseItem** outExtensions) = 0;
  // Appends the item, holding it; E_INVALIDARG for NULL.
  virtual HRESULT AddExtension(IMeridonServerLicenseItem* item) = 0;
  // Releases and removes the extension at `index`; E_INVALIDARG outside the list.
  virtual HRESULT RemoveExtension(LONG index) = 0;
};
template <>
constexpr const IID& IidOf<IMeridonServerLicense>() {
  return IID_IMeridonServerLicense;
}
