// IProgressSink: where a long operation shows what it is doing. The caller implements it; a sink
// may also answer IProgressStepper for a progress indicator.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IProgressSink = {0x31C844DD, 0xD010, 0x4234,
                                          {0x8E, 0x26, 0x13, 0xCB, 0xD2, 0x83, 0xFB, 0xD5}};
struct IProgressSink : IUnknown {
  // Shows `text` as the operation's current step.
  virtual HRESULT put_Message(BSTR text) = 0;
};
template <>
constexpr const IID& IidOf<IProgressSink>() {
  return IID_IProgressSink;
}
