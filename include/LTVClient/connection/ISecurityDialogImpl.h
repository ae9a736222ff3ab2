// ISecurityDialogImpl: the one-method prompt shared by the connect, proxy and certificate dialogs.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

struct IPropertySet;

inline constexpr IID IID_ISecurityDialogImpl = {
    0x1326EDF4, 0xB0A3, 0x47CF, {0x8C, 0xF1, 0xB8, 0xC3, 0xAC, 0x88, 0x5A, 0x87}};
struct ISecurityDialogImpl : IUnknown {
  using BaseInterface = IUnknown;
  // Runs the dialog modally over the window `parentWindow` (0 for none) and reads or writes the
  // answer in `properties` (the proxy dialog keeps its answer in the process-wide proxy
  // credentials store instead and accepts NULL). S_OK after OK; E_LTV_USER_CANCELLED
  // (0x80040901) after Cancel or when no dialog could be shown; E_POINTER for a NULL set where
  // one is needed; E_FAIL for a property of the wrong type. Installs no error object.
  virtual HRESULT DoModal(LONG parentWindow, IPropertySet* properties) = 0;
};
template <>
constexpr const IID& IidOf<ISecurityDialogImpl>() {
  return IID_ISecurityDialogImpl;
}
