// ConnectDialog: the connect dialog for hosts, behind ISecurityDialogImpl.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ISecurityDialogImpl.h"
#include "frame/ComObject.h"
#include "platform/core/String.h"
#include "platform/crypto/Encrypt.h"

struct IPropertySet;

namespace ltv {

// Asks for the user name and password of the property set's URL and writes them back, the
// password encrypted, with the save choice as HIDEUSERPROPERTY.
class ConnectDialog final : public ComObject<ConnectDialog, ISecurityDialogImpl> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ConnectDialog;

  explicit ConnectDialog(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT DoModal(LONG parentWindow, IPropertySet* properties) override;

 private:
  struct DialogValues {
    platform::String url;
    platform::String user;
    platform::String password;
    bool hide = true;
  };

  ~ConnectDialog() override = default;
  HRESULT ReadDialogProperties(IPropertySet* properties, DialogValues& values);
  HRESULT WriteDialogProperties(IPropertySet* properties, const DialogValues& values);

  platform::Encrypt m_encrypt;
};

}  // namespace ltv
