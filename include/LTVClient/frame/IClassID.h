// IClassID: the class identity every object of the library answers.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr IID IID_IClassID = {0x9F9650F1, 0x5F49, 0x4041,
                                     {0xBA, 0x0F, 0xD1, 0x0B, 0xAF, 0xF1, 0xD7, 0xBC}};
struct IClassID : IUnknown {
  // The object's CLSID; E_POINTER for NULL. Objects without a CLSID answer S_OK and write nothing.
  virtual HRESULT GetClassID(CLSID* outClsid) = 0;
  // The ProgID registered for the object's CLSID as a new BSTR; E_POINTER for NULL, E_FAIL when
  // the CLSID cannot be read, the registry lookup's failure when the class is not registered.
  virtual HRESULT GetProgID(BSTR* outProgId) = 0;
};
template <>
constexpr const IID& IidOf<IClassID>() {
  return IID_IClassID;
}
