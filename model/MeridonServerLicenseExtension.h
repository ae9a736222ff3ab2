// MeridonServerLicenseExtension: a licence item with one more text.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerLicenseExtension.h"
#include "model/MeridonServerLicenseItem.h"

namespace ltv {

// A licence item that also keeps a text for its caller; nothing in the library sets or reads it.
class MeridonServerLicenseExtension final
    : public detail::LicenseItemBase<MeridonServerLicenseExtension,
                                     IMeridonServerLicenseExtension> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerLicenseExtension;

  explicit MeridonServerLicenseExtension(IUnknown* outer = nullptr) : LicenseItemBase(outer) {}

  HRESULT get_ExtraText(BSTR* outExtraText) override;
  HRESULT put_ExtraText(BSTR extraText) override;

 private:
  ~MeridonServerLicenseExtension() override = default;

  Bstr m_extraText{u""};
};

}  // namespace ltv
