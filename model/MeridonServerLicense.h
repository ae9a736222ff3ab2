// MeridonServerLicense: the licences installed on a Meridon site.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerLicense.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A holder of the site's edition, level, data feature and extensions, as the site reports them.
class MeridonServerLicense final : public ComObject<MeridonServerLicense, IMeridonServerLicense> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerLicense;

  explicit MeridonServerLicense(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Edition(IMeridonServerLicenseItem** outEdition) override;
  HRESULT put_Edition(IMeridonServerLicenseItem* edition) override;
  HRESULT get_Level(IMeridonServerLicenseItem** outLevel) override;
  HRESULT put_Level(IMeridonServerLicenseItem* level) override;
  HRESULT get_DataFeature(IMeridonServerLicenseItem** outDataFeature) override;
  HRESULT put_DataFeature(IMeridonServerLicenseItem* dataFeature) override;
  // Later AddExtension and RemoveExtension calls change the list, not an enumerator handed out
  // earlier.
  HRESULT get_Extensions(IEnumMeridonServerLicenseItem** outExtensions) override;
  HRESULT AddExtension(IMeridonServerLicenseItem* item) override;
  HRESULT RemoveExtension(LONG index) override;

 private:
  // Private, so code outside the class cannot delete the object directly or place it on the stack.
  ~MeridonServerLicense() override = default;

  // The three items start out null and stay so until their setter is called with an item.
  ComPtr<IMeridonServerLicenseItem> m_edition;
  ComPtr<IMeridonServerLicenseItem> m_level;
  ComPtr<IMeridonServerLicenseItem> m_dataFeature;
  // Each entry owns a reference to its item, and the index that RemoveExtension takes is the
  // position in this vector.
  std::vector<ComPtr<IMeridonServerLicenseItem>> m_extensions;
};

}  // namespace ltv
