// IJsonResponse: an answer read as the request component's JSON result.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"

inline constexpr IID IID_IJsonResponse = {
    0x6AC99A33, 0xCD52, 0x43EE, {0xAA, 0xFD, 0x9A, 0xC6, 0x7C, 0x39, 0xE7, 0xDC}};
// The JSON reading of an answer.
struct IJsonResponse : IUnknown {
  using BaseInterface = IUnknown;
  // 1. VARIANT_TRUE when the answer is a failure by the result rules of the component (an
  //    HTTP error status, a JSON error answer, a body that is not JSON).
  virtual HRESULT get_IsError(VARIANT_BOOL* outIsError) = 0;
  // 2. The failure's error object (a reference for the caller; NULL for an answer that is
  //    not an error) and, through *inOutCode, its result code (left alone for such an answer).
  virtual HRESULT GetError(IErrorInfo** outError, HRESULT* inOutCode) = 0;
  // 3. The parsed JSON object of the body; the parse failure when the body is not one.
  virtual HRESULT get_Json(IJsonObject** outJson) = 0;
};
template <>
constexpr const IID& IidOf<IJsonResponse>() {
  return IID_IJsonResponse;
}
