// IHttpRequest: a prepared request that IHttpSender sends; its own field list.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IHttpRequestParameters = {
    0xE76CAC8F, 0x2840, 0x4145, {0x90, 0x33, 0xCC, 0xC3, 0x2D, 0x27, 0x45, 0xA9}};
// The fields of a prepared request, in order.
struct IHttpRequestParameters : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Appends the fields of an encoded text "name=value&name=value" (percent-decoded).
  virtual HRESULT AppendEncoded(BSTR pairs) = 0;
  // 2. The number of fields.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 3-4. Name and value of the field at `index` (from 0); E_INVALIDARG out of range.
  virtual HRESULT GetName(LONG index, BSTR* outName) = 0;
  virtual HRESULT GetValue(LONG index, BSTR* outValue) = 0;
  // 5. The encoded form "name=value" of one field, for AppendEncoded; nothing is added.
  virtual HRESULT EncodePair(BSTR name, BSTR value, BSTR* outPair) = 0;
};
template <>
constexpr const IID& IidOf<IHttpRequestParameters>() {
  return IID_IHttpRequestParameters;
}

inline constexpr IID IID_IHttpRequest = {
    0x843D0A02, 0x0505, 0x4EC6, {0xAB, 0xA4, 0x59, 0x06, 0xA1, 0x7B, 0x47, 0xA9}};
// A request prepared for IHttpSender::Send.
struct IHttpRequest : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The request's field list (a live handle with a reference for the caller).
  virtual HRESULT get_Parameters(IHttpRequestParameters** outParameters) = 0;
  // 2. Adds a request header; E_INVALIDARG for an empty name or one of the headers the
  //    component writes itself (Authorization, Host, Content-Length, Content-Type).
  virtual HRESULT AddHeader(BSTR name, BSTR value) = 0;
  // 3-4. The read flag: 1 sends GET with the fields in the query, 0 a form POST.
  virtual HRESULT get_ReadRequest(LONG* outReadRequest) = 0;
  virtual HRESULT put_ReadRequest(LONG readRequest) = 0;
  // 5-6. The URL (it may carry a query; the fields follow with "&").
  virtual HRESULT get_Url(BSTR* outUrl) = 0;
  virtual HRESULT put_Url(BSTR url) = 0;
};
template <>
constexpr const IID& IidOf<IHttpRequest>() {
  return IID_IHttpRequest;
}
