// IRESTParameters: prepares a request of a RestRequest object.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/http/IRequestParameterList.h"

inline constexpr IID IID_IRESTParameters = {
    0x6BCC700E, 0xC632, 0x48E8, {0xA8, 0x6D, 0xF2, 0x76, 0x8B, 0xD4, 0x07, 0x10}};
// The set-up of a prepared request; the same object answers IHttpRequest.
struct IRESTParameters : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The URL, the read flag (1: a read, sent as GET with the fields in the query; 0: a POST
  //    with the fields form-encoded in the body) and the fields (copied; NULL: none).
  //    E_INVALIDARG for an empty URL.
  virtual HRESULT Set(BSTR url, LONG readRequest, IRequestParameterList* parameters) = 0;
};
template <>
constexpr const IID& IidOf<IRESTParameters>() {
  return IID_IRESTParameters;
}
