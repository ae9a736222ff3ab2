// RuntimeEnvironment: tells the library whether the process may show a user interface.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_RuntimeEnvironment = {
    0xA2E96EFD, 0xD501, 0x433B, {0x94, 0x1F, 0x83, 0x44, 0x79, 0x16, 0xB8, 0xF6}};

inline constexpr IID IID_IRuntimeEnvironment = {
    0x5DFC79EF, 0x5E81, 0x44EC, {0xA6, 0x5A, 0x18, 0x79, 0x9F, 0xEA, 0x1D, 0xFC}};
// What the process can do with a user; answers reflect the moment of the call.
struct IRuntimeEnvironment : IUnknown {
  using BaseInterface = IUnknown;
  // 1. VARIANT_TRUE when a dialog driver is installed (see platform/ui/DialogHost.h).
  virtual HRESULT get_HasDialogDriver(VARIANT_BOOL* outInstalled) = 0;
  // 2. VARIANT_TRUE when the process has a controlling terminal.
  virtual HRESULT get_HasTerminal(VARIANT_BOOL* outTerminal) = 0;
  // 3. VARIANT_TRUE when dialogs and message boxes can be shown now; VARIANT_FALSE without a
  //    driver or when the driver cannot show them. E_POINTER for NULL.
  virtual HRESULT get_CanShowUserInterface(VARIANT_BOOL* outCanShow) = 0;
};
template <>
constexpr const IID& IidOf<IRuntimeEnvironment>() {
  return IID_IRuntimeEnvironment;
}
