// IRestEventRequester: a REST request whose JSON answer goes to the caller's reader as it is
// parsed, for answers too large to be worth a tree.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/http/IRequestParameterList.h"
#include "platform/data/JsonEvents.h"

inline constexpr IID IID_IRestEventRequester = {
    0x0C8852D5, 0x9F1E, 0x4608, {0x83, 0xE2, 0x5C, 0x62, 0xC5, 0xB9, 0x59, 0xCD}};
struct IRestEventRequester : IUnknown {
  using BaseInterface = IUnknown;
  // 1. As IRestRequester::Send, except that an answer Send would hand out as a JSON object goes
  //    to `events` as it is parsed, and no tree is made of it; its bytes are dropped once read.
  //    S_OK when `events` read the answer; S_FALSE for an answer Send takes without a JSON
  //    object (a redirection not followed, an array). Failures, and their error objects, as Send.
  virtual HRESULT SendToEvents(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                               ltv::platform::json::JsonEvents* events) = 0;
};
template <>
constexpr const IID& IidOf<IRestEventRequester>() {
  return IID_IRestEventRequester;
}
