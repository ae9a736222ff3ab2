// IProgressStepper: the caller's progress indicator, asked from its IProgressSink.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IProgressStepper = {0xCCDAD2C7, 0x8EBC, 0x11D1,
                                             {0x87, 0x32, 0x00, 0x00, 0xF8, 0x75, 0x17, 0x20}};
struct IProgressStepper : IUnknown {
  // Advances the indicator by one step.
  virtual HRESULT Step() = 0;
  // The indicator's last position.
  virtual HRESULT get_MaxRange(LONG* outMaximum) = 0;
  // Where the indicator stands now.
  virtual HRESULT get_Position(LONG* outPosition) = 0;
  // Moves the indicator to `position`.
  virtual HRESULT put_Position(LONG position) = 0;
};
template <>
constexpr const IID& IidOf<IProgressStepper>() {
  return IID_IProgressStepper;
}
