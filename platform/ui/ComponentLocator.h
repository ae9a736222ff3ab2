// ComponentLocator: finds the component a host offers for an interface id (such as the host's
// timed notice, ITimedPrompt), with UidValue naming the interface.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_ComponentLocator = {
    0x8A626D49, 0x5F5E, 0x47D9, {0x94, 0x63, 0x0B, 0x80, 0x2E, 0x9C, 0x41, 0x67}};
inline constexpr CLSID CLSID_UidValue = {
    0x78FF7FA1, 0xFB2F, 0x11D1, {0x94, 0xA2, 0x08, 0x00, 0x09, 0xEE, 0xBE, 0xCB}};

inline constexpr IID IID_IUidValue = {
    0x28DC365B, 0xB71C, 0x4C54, {0x8C, 0xFD, 0xD3, 0x79, 0x8A, 0x37, 0x1B, 0x1C}};
// A unique identifier value (a GUID), empty until set or generated.
struct IUidValue : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The value as a braced GUID text (VT_BSTR), VT_EMPTY while empty.
  virtual HRESULT get_Value(VARIANT* outValue) = 0;
  // 2. Makes a new random value.
  virtual HRESULT Generate() = 0;
  // 3. VARIANT_TRUE when `other` holds the same value. E_POINTER for NULL.
  virtual HRESULT IsEqual(IUidValue* other, VARIANT_BOOL* outEqual) = 0;
  // 4. The braced GUID text (a new BSTR), empty while empty.
  virtual HRESULT get_Text(BSTR* outText) = 0;
  // 5. VARIANT_TRUE while no value is held.
  virtual HRESULT get_IsEmpty(VARIANT_BOOL* outEmpty) = 0;
  // 6. Sets the value from a braced GUID text (VT_BSTR) or empties it (VT_EMPTY); E_INVALIDARG
  //    for anything else.
  virtual HRESULT put_Value(VARIANT value) = 0;
};
template <>
constexpr const IID& IidOf<IUidValue>() {
  return IID_IUidValue;
}

inline constexpr IID IID_IComponentLocator = {
    0x1C09917F, 0x1984, 0x4B46, {0x80, 0xE9, 0x7C, 0xBB, 0x9C, 0x45, 0x25, 0x89}};
// The components hosts offer by interface id, shared by the whole process.
struct IComponentLocator : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The component offered for the interface id `uid` (a new reference);
  //    CLASS_E_CLASSNOTAVAILABLE when none is, E_POINTER for NULL pointers.
  virtual HRESULT Locate(IUidValue* uid, IUnknown** outComponent) = 0;
  // 2. Offers `component` for `uid` (replacing an earlier offer; a reference is kept).
  virtual HRESULT Offer(IUidValue* uid, IUnknown* component) = 0;
  // 3. Withdraws the offer for `uid`; S_FALSE when there was none.
  virtual HRESULT Withdraw(IUidValue* uid) = 0;
};
template <>
constexpr const IID& IidOf<IComponentLocator>() {
  return IID_IComponentLocator;
}

inline constexpr IID IID_ITimedNotice = {
    0xE6728542, 0xE309, 0x4352, {0x90, 0x31, 0x9F, 0xFF, 0xAB, 0x19, 0xB9, 0x14}};
// A notice shown to the user for a limited time.
struct ITimedNotice : IUnknown {
  using BaseInterface = IUnknown;
  // 1. Shows `message` of kind `kind` (2: a warning) for at most `timeoutMs` milliseconds.
  virtual HRESULT Show(LONG kind, LONG timeoutMs, BSTR message) = 0;
};
template <>
constexpr const IID& IidOf<ITimedNotice>() {
  return IID_ITimedNotice;
}

inline constexpr IID IID_ITimedPrompt = {
    0x32D4C328, 0xE473, 0x4615, {0x92, 0x2C, 0x63, 0xC1, 0x08, 0xF5, 0x5E, 0x60}};
// The host's timed notices, offered through the component locator under IID_ITimedPrompt.
struct ITimedPrompt : IUnknown {
  using BaseInterface = IUnknown;
  // 1. The notice object (a new reference).
  virtual HRESULT get_Notice(ITimedNotice** outNotice) = 0;
};
template <>
constexpr const IID& IidOf<ITimedPrompt>() {
  return IID_ITimedPrompt;
}
