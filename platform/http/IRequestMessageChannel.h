// IRequestMessageChannel: request messages made and exchanged by the request component.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/xml/IRequestMessage.h"

inline constexpr IID IID_IRequestMessageChannel = {
    0x441DE75D, 0x7D59, 0x4C49, {0x83, 0x96, 0x78, 0x37, 0xB4, 0x2F, 0x3D, 0x82}};
struct IRequestMessageChannel : IUnknown {
  using BaseInterface = IUnknown;
  // A new request message of the channel's form (SOAP 1.1), a reference for the caller.
  virtual HRESULT CreateRequestMessage(IRequestMessage** outMessage) = 0;  // slot 3
  // Posts the message's text to `url` through IMessageChannel::SendMessage (as text/xml) and
  // reads the answer. A SOAP fault (HTTP 500 with an XML body) is an
  // answer whose result is the failure. An answer that is not an XML message gives
  // E_XML_SYNTAX_ERROR; a transport or HTTP failure its result; both with an error object and
  // no answer.
  virtual HRESULT SendRequestMessage(BSTR url, IRequestMessage* message,
                                     IResponseMessage** outAnswer) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IRequestMessageChannel>() {
  return IID_IRequestMessageChannel;
}
