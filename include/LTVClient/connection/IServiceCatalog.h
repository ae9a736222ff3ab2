// IServiceCatalog: the service descriptions of a site's root folder.
#pragma once

#include "LTVClient/connection/IServiceDescriptionArray.h"

inline constexpr IID IID_IServiceCatalog = {
    0x89D60975, 0xFDCF, 0x4CEA, {0xB9, 0x81, 0x73, 0xFE, 0x40, 0x6A, 0x2D, 0x2B}};
// Every question is one request message to the proxy's URL. E_UNEXPECTED without a URL or a
// channel; a transport failure is returned as it came; a server fault installs the server's
// error object and returns its result; an answer without the expected element gives S_FALSE
// and no out value.
struct IServiceCatalog : IUnknown {
  using BaseInterface = IUnknown;
  // The root folder's descriptions, with a reference for the caller.
  virtual HRESULT GetServiceDescriptions(IServiceDescriptionArray** outDescriptions) = 0;
};
template <>
constexpr const IID& IidOf<IServiceCatalog>() {
  return IID_IServiceCatalog;
}
