// IRestRequester: REST requests answered with JSON.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IJsonObject.h"
#include "LTVClient/platform/http/IPropertySetArray.h"
#include "LTVClient/platform/http/IRequestParameterList.h"

inline constexpr IID IID_IRestRequester = {
    0xF3187322, 0x24C0, 0x4A07, {0x96, 0xD1, 0x6C, 0x74, 0xED, 0xC0, 0xE9, 0xBF}};
// REST requests; results as the request component's result table says.
struct IRestRequester : IUnknown {
  using BaseInterface = IUnknown;
  // 1. One request (readRequest 1: GET with the fields in the query; 0: a form POST) and its
  //    JSON answer through outJson (NULL: not wanted). Failures carry an error object whose
  //    description is the server's message where it sent one. S_OK also for an answer with
  //    "status":"error" (the caller reads it), and for a redirection status with redirects
  //    switched off (then *outJson is NULL).
  virtual HRESULT Send(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                       IJsonObject** outJson) = 0;
  // 2. As Send; the answer is handed out as IJsonObject or IJsonArray (as an IUnknown).
  virtual HRESULT SendRaw(BSTR url, LONG readRequest, IRequestParameterList* parameters,
                          IUnknown** outAnswer) = 0;
  // 3. One multipart/form-data POST of `parts` in order: a set with "partName" and "partValue"
  //    is a text part; one with "partName", "fileToPost" and "contentType" a file part, read
  //    from disk as it is sent; "fileToPostChunked" (the file), "fileByteOffset" (VT_UI8) and
  //    "fileByteCount" (VT_I4) send a range of it, named "chunkFileName" in the form.
  virtual HRESULT SendMultipart(BSTR url, IPropertySetArray* parts, IJsonObject** outJson) = 0;
};
template <>
constexpr const IID& IidOf<IRestRequester>() {
  return IID_IRestRequester;
}
