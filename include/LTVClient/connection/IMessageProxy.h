// IMessageProxy: where a catalog proxy sends its messages: URL, channel and namespace.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/http/IMessageChannel.h"

inline constexpr IID IID_IMessageProxy = {
    0x7FFB09DE, 0x025F, 0x4437, {0xB9, 0xE3, 0x8A, 0x77, 0x21, 0xE2, 0x86, 0xC0}};
struct IMessageProxy : IUnknown {
  using BaseInterface = IUnknown;
  // The channel last put, with a reference for the caller (NULL when none).
  virtual HRESULT get_Channel(IMessageChannel** outChannel) = 0;  // slot 3
  // Keeps a reference to `channel` (NULL allowed) and releases the one held before.
  virtual HRESULT put_Channel(IMessageChannel* channel) = 0;
  // A new copy of the endpoint URL.
  virtual HRESULT get_URL(BSTR* outUrl) = 0;
  // The endpoint every message is sent to; E_POINTER for NULL.
  virtual HRESULT put_URL(BSTR url) = 0;
  // The XML namespace of the messages.
  virtual HRESULT put_Namespace(BSTR messageNamespace) = 0;
};
template <>
constexpr const IID& IidOf<IMessageProxy>() {
  return IID_IMessageProxy;
}
