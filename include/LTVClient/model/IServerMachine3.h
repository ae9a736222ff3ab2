// IServerMachine3: a machine's administration URL, platform and named ports.
#pragma once

#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IServerMachine2.h"
#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IServerMachine3 = {
    0xC0445F7E, 0x124C, 0x487D, {0xA3, 0x64, 0x65, 0x06, 0xE3, 0x57, 0x48, 0x65}};
struct IServerMachine3 : IServerMachine2 {
  using BaseInterface = IServerMachine2;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_AdminURL(BSTR* outUrl) = 0;
  // Copies the URL; NULL stores the empty text.
  virtual HRESULT put_AdminURL(BSTR url) = 0;
  // A new copy; E_POINTER for NULL.
  virtual HRESULT get_Platform(BSTR* outPlatform) = 0;
  // Copies the text; NULL stores the empty text.
  virtual HRESULT put_Platform(BSTR platform) = 0;
  // The number of named ports; E_POINTER for NULL.
  virtual HRESULT get_PortCount(LONG* outCount) = 0;
  // A new enumerator over copies of the port names, in the port table's order (not
  // sorted); empty when there are no ports. E_POINTER for NULL.
  virtual HRESULT get_PortNames(IEnumBSTR** outNames) = 0;
  // The port of that name (letter case counts). E_INVALIDARG for a NULL out-pointer;
  // otherwise -1 is written first, and an empty or unknown name gives E_FAIL.
  virtual HRESULT GetPort(BSTR name, LONG* outPort) = 0;
};
template <>
constexpr const IID& IidOf<IServerMachine3>() {
  return IID_IServerMachine3;
}
