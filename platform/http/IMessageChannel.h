// IMessageChannel: the requester's settings channel and its message sending.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IPropertySet.h"

inline constexpr IID IID_IRequestValue = {
    0x68F0AB65, 0xE2B7, 0x40D8, {0xAA, 0x3B, 0x3B, 0x77, 0x64, 0x60, 0x7D, 0xD3}};
// A named value of a requester (IMessageChannel::GetValueObject).
struct IRequestValue : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The value (the caller clears the VARIANT).
  virtual HRESULT get_Value(VARIANT* outValue) = 0;
};
template <>
constexpr const IID& IidOf<IRequestValue>() {
  return IID_IRequestValue;
}

inline constexpr IID IID_IMessageChannel = {
    0xEB641B44, 0xCC96, 0x43D8, {0x85, 0x91, 0x0F, 0xBC, 0x8A, 0x70, 0x9E, 0x75}};
// Hands the requester its property set.
struct IMessageChannel : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The property set last given (a reference for the caller), NULL when none.
  virtual HRESULT get_Properties(IPropertySet** outProperties) = 0;
  // 2. Keeps that very object (not a copy): every later request reads its settings from it.
  virtual HRESULT put_Properties(IPropertySet* properties) = 0;
  // 3. Posts a message text (UTF-8 on the wire) with its content type and hands out the
  //    answer's text; results as for IRestRequester::Send. An XML message (content type
  //    text/xml or application/soap+xml) goes with the header `SOAPAction: ""`, and an answer
  //    of status 500 with an XML body (a SOAP fault) is handed out like any other answer.
  virtual HRESULT SendMessage(BSTR url, BSTR contentType, BSTR message, BSTR* outAnswer) = 0;
  // 4. A named value of the requester: "StatusCode" (VT_I4, the last answer's status),
  //    "Url" (VT_BSTR, the last URL answered, after redirects), "Timeout" (VT_I4 seconds).
  //    E_INVALIDARG for another name.
  virtual HRESULT GetValueObject(BSTR name, IUnknown** outValue) = 0;
};
template <>
constexpr const IID& IidOf<IMessageChannel>() {
  return IID_IMessageChannel;
}
