// SSLDialog: the certificate question for hosts, behind ISecurityDialogImpl.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "frame/ComObject.h"

namespace ltv {

// Asks about the certificate of the property set's URL; accepting sets SSLVERIFYPEER false,
// which makes the request component accept that one refused certificate (it stays pinned).
class SSLDialog final : public ComObject<SSLDialog, ISecurityDialogImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SSLDialog;

  explicit SSLDialog(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT DoModal(LONG parentWindow, IPropertySet* properties) override;

 private:
  ~SSLDialog() override = default;
};

}  // namespace ltv
