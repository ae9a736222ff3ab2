// IServerDirectory: one server directory of a site: paths, description, clean-up.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

// Getters give E_POINTER for a NULL out-pointer and hand out new copies of texts; text
// text setters copy the text and give E_POINTER for NULL.
inline constexpr IID IID_IServerDirectory = {
    0xE7402A4C, 0x0962, 0x4E2E, {0xBA, 0x8F, 0xE9, 0x0B, 0x6D, 0xAB, 0xFC, 0xB2}};
struct IServerDirectory : IUnknown {
  using BaseInterface = IUnknown;
  // A path on the site's machines; held as data, never opened by the library.
  virtual HRESULT get_PhysicalPath(BSTR* outPhysicalPath) = 0;
  virtual HRESULT put_PhysicalPath(BSTR physicalPath) = 0;
  virtual HRESULT get_VirtualPath(BSTR* outVirtualPath) = 0;
  virtual HRESULT put_VirtualPath(BSTR virtualPath) = 0;
  virtual HRESULT get_Description(BSTR* outDescription) = 0;
  virtual HRESULT put_Description(BSTR description) = 0;
  // 0 NONE, 1 TIME_ELAPSED_SINCE_LAST_MODIFIED, 2 TIME_ELAPSED_SINCE_CREATED.
  virtual HRESULT get_CleanupMode(LONG* outMode) = 0;
  // Stored (S_OK) only for the directory types 0 OUTPUT, 2 JOBS and 5 SYSTEM; for any
  // other type nothing changes and the result is S_FALSE.
  virtual HRESULT put_CleanupMode(LONG mode) = 0;
  virtual HRESULT get_MaxFileAge(LONG* outMaxFileAge) = 0;
  virtual HRESULT put_MaxFileAge(LONG maxFileAge) = 0;
};
template <>
constexpr const IID& IidOf<IServerDirectory>() {
  return IID_IServerDirectory;
}
