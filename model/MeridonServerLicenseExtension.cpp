// MeridonServerLicenseExtension: the extra text.
#include "model/MeridonServerLicenseExtension.h"

namespace ltv {

// Reads and stores the one text that the extension adds to the shared licence item fields, through
// the common text helpers.
HRESULT MeridonServerLicenseExtension::get_ExtraText(BSTR* outExtraText) {
  return detail::GetTextField(m_extraText, outExtraText);
}
HRESULT MeridonServerLicenseExtension::put_ExtraText(BSTR extraText) {
  return detail::SetPlainText(m_extraText, extraText);
}

}  // namespace ltv
