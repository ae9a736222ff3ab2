// The class that the test in-process server offers, shared by the server and its tests.
#pragma once

#include "platform/com/ComTypes.h"

namespace ltv::test {

inline constexpr CLSID CLSID_TestInprocValue = {
    0x7C3E1A90, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3D, 0x52, 0x0B, 0x7E, 0x11, 0xA4}};
inline constexpr IID IID_ITestValue = {
    0x7C3E1A91, 0x4B2D, 0x4E8F, {0x9A, 0x61, 0x3D, 0x52, 0x0B, 0x7E, 0x11, 0xA4}};
inline constexpr LONG kTestInprocValue = 42;

struct ITestValue : IUnknown {
  virtual HRESULT GetValue(LONG* outValue) = 0;
};

}  // namespace ltv::test
