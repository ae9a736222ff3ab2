// IMessageProxy: the channel, URL and XML namespace a message proxy sends through.
#pragma once

#include "platform/com/ComTypes.h"

struct IMessageChannel;

inline constexpr IID IID_IMessageProxy = {
    0x7FFB09DE, 0x025F, 0x4437, {0xB9, 0xE3, 0x8A, 0x77, 0x21, 0xE2, 0x86, 0xC0}};
struct IMessageProxy : IUnknown {
  using BaseInterface = IUnknown;
  // The channel last put, with a reference, or NULL; E_POINTER for NULL.
  virtual HRESULT get_Channel(IMessageChannel** outChannel) = 0;
  // Keeps a reference to `channel` (NULL allowed) in place of the earlier one.
  virtual HRESULT put_Channel(IMessageChannel* channel) = 0;
  // A new copy of the URL; E_POINTER for NULL.
  virtual HRESULT get_URL(BSTR* outUrl) = 0;
  // Copies the URL; E_POINTER for NULL.
  virtual HRESULT put_URL(BSTR url) = 0;
  // Copies the XML namespace of the messages.
  virtual HRESULT put_Namespace(BSTR xmlNamespace) = 0;
};
template <>
constexpr const IID& IidOf<IMessageProxy>() {
  return IID_IMessageProxy;
}
