// IServiceCatalog2: the catalog's message version and formats, folders and folder contents.
#pragma once

#include "LTVClient/connection/IServiceCatalog.h"
#include "LTVClient/platform/data/IStringList.h"

// The message formats a catalog offers.
enum quorServiceCatalogMessageFormat : LONG {
  quorServiceCatalogMessageFormatSoap = 1,
  quorServiceCatalogMessageFormatBin = 2,
  quorServiceCatalogMessageFormatSoapOrBin = 3,
};

inline constexpr IID IID_IServiceCatalog2 = {
    0x46C52546, 0x7C26, 0x477F, {0xBD, 0xC1, 0xB1, 0xC2, 0x54, 0x62, 0x5F, 0x81}};
struct IServiceCatalog2 : IServiceCatalog {
  using BaseInterface = IServiceCatalog;
  // The catalog's message version (a quorLintraVersion value); 1 for an endpoint whose answer
  // is not an XML message; E_FAIL for a version text nobody knows.
  virtual HRESULT GetMessageVersion(LONG* outVersion) = 0;
  // A quorServiceCatalogMessageFormat value; 1 for an endpoint whose answer is not an XML
  // message; 0x80004005 as the value (with S_OK) for a text that names no format.
  virtual HRESULT GetMessageFormats(LONG* outFormats) = 0;
  // The descriptions of one folder (of the root for a catalog of the oldest version, or when
  // the server refuses the folder question), with a reference for the caller.
  virtual HRESULT GetServiceDescriptionsEx(BSTR folderName,
                                           IServiceDescriptionArray** outDescriptions) = 0;
  // The site's folder names (`folderName` is not used), with a reference for the caller.
  virtual HRESULT GetFolders(BSTR folderName, IStringList** outFolders) = 0;
};
template <>
constexpr const IID& IidOf<IServiceCatalog2>() {
  return IID_IServiceCatalog2;
}
