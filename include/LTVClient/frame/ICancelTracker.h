// ICancelTracker: the caller's handle on a long operation (an upload, a publish): where progress
// is shown and whether to go on. The caller implements it; every call comes on the caller's thread.
#pragma once

#include "LTVClient/frame/IProgressSink.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_ICancelTracker = {0x1BF1223F, 0x416F, 0x4270,
                                           {0xAB, 0x93, 0x76, 0xAC, 0xF2, 0xDA, 0x71, 0x58}};
struct ICancelTracker : IUnknown {
  // The sink that shows progress; S_OK with NULL when there is none.
  virtual HRESULT get_ProgressSink(IProgressSink** outSink) = 0;
  // VARIANT_FALSE asks the operation to stop.
  virtual HRESULT Continue(VARIANT_BOOL* outContinue) = 0;
};
template <>
constexpr const IID& IidOf<ICancelTracker>() {
  return IID_ICancelTracker;
}
