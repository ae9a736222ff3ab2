// The geocoding framework's locator, as the defaults of a new geocoding service read it: a host
// (or a test) that publishes locators supplies objects with these interfaces.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IWorkspaceNames.h"

struct ILocatorWorkspace;

// Locator workspace kinds that have a path (file system and local database) or an underlying
// database workspace.
inline constexpr LONG kLocatorWorkspaceFileSystem = 1;
inline constexpr LONG kLocatorWorkspaceDatabase = 2;
inline constexpr LONG kLocatorWorkspaceLocalDatabase = 5;

inline constexpr IID IID_ILocator = {
    0x837A9CF2, 0x88C9, 0x11D3, {0x9F, 0x66, 0x00, 0xC0, 0x4F, 0x6B, 0xDF, 0x06}};
struct ILocator : IUnknown {
  using BaseInterface = IUnknown;
  // The locator's name, a new BSTR.
  virtual HRESULT get_Name(BSTR* outName) = 0;
  // The workspace the locator is stored in, with a reference; NULL when it has none.
  virtual HRESULT get_LocatorWorkspace(ILocatorWorkspace** outWorkspace) = 0;
};
template <>
constexpr const IID& IidOf<ILocator>() {
  return IID_ILocator;
}

inline constexpr IID IID_ILocatorWorkspace = {
    0x3D1C0E57, 0x6A2B, 0x4E8F, {0x9B, 0x41, 0x27, 0xC8, 0x5E, 0x90, 0x1F, 0x6A}};
struct ILocatorWorkspace : IUnknown {
  using BaseInterface = IUnknown;
  // The workspace kind (kLocatorWorkspace...); other values are other kinds.
  virtual HRESULT get_WorkspaceKind(LONG* outKind) = 0;
  // The workspace's path, a new BSTR.
  virtual HRESULT get_Path(BSTR* outPath) = 0;
  // The database workspace under a kind-2 workspace (its IDatabaseWorkspaceName gives the
  // connection string), with a reference; NULL when there is none.
  virtual HRESULT get_DatabaseWorkspace(IUnknown** outWorkspace) = 0;
};
template <>
constexpr const IID& IidOf<ILocatorWorkspace>() {
  return IID_ILocatorWorkspace;
}
