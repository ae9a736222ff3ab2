// IHttpResponse: an answer of IHttpSender, with its header collection.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IHttpHeader = {
    0x15B9DDC7, 0x50E4, 0x499C, {0xB9, 0x15, 0x8D, 0x7E, 0x35, 0xE0, 0x57, 0x49}};
// One header of an answer.
struct IHttpHeader : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The header's name as the server sent it.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // 2. form 0: the header line, name, ": " and value; form 1: the value alone;
  //    E_INVALIDARG for another form.
  virtual HRESULT GetText(LONG form, BSTR* outText) = 0;
};
template <>
constexpr const IID& IidOf<IHttpHeader>() {
  return IID_IHttpHeader;
}

inline constexpr IID IID_IHttpHeaders = {
    0x7B56BB0D, 0x2B25, 0x41FA, {0xA0, 0xEE, 0xC1, 0xAE, 0x14, 0x73, 0xA5, 0x6F}};
// The headers of an answer, in the order received.
struct IHttpHeaders : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The number of headers.
  virtual HRESULT get_Count(LONG* outCount) = 0;
  // 2. The first header of that name (without regard to case); S_FALSE and NULL when there is
  //    none.
  virtual HRESULT GetHeader(BSTR name, IHttpHeader** outHeader) = 0;
  // 3. The header at `index` (from 0); E_INVALIDARG out of range.
  virtual HRESULT GetHeaderAt(LONG index, IHttpHeader** outHeader) = 0;
};
template <>
constexpr const IID& IidOf<IHttpHeaders>() {
  return IID_IHttpHeaders;
}

inline constexpr IID IID_IHttpResponse = {
    0x3EA79752, 0x8913, 0x45B0, {0x9E, 0xC4, 0xA8, 0xFB, 0x75, 0x62, 0x6E, 0x02}};
// An answer; the same object answers IJsonResponse.
struct IHttpResponse : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The body as text (UTF-8 decoded).
  virtual HRESULT get_Text(BSTR* outText) = 0;
  // 2. The header collection (a reference for the caller).
  virtual HRESULT get_Headers(IHttpHeaders** outHeaders) = 0;
  // 3. The HTTP status code.
  virtual HRESULT get_StatusCode(LONG* outStatus) = 0;
};
template <>
constexpr const IID& IidOf<IHttpResponse>() {
  return IID_IHttpResponse;
}
