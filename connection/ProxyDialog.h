// ProxyDialog: the proxy credentials dialog for hosts, behind ISecurityDialogImpl.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "frame/ComObject.h"

namespace ltv {

// Asks for the proxy credentials over the process-wide proxy credentials store; the property
// set is not used.
class ProxyDialog final : public ComObject<ProxyDialog, ISecurityDialogImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ProxyDialog;

  explicit ProxyDialog(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT DoModal(LONG parentWindow, IPropertySet* properties) override;

 private:
  ~ProxyDialog() override = default;
};

}  // namespace ltv
