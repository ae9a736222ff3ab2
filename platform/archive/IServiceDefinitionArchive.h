// IServiceDefinitionArchive: the package reader, which lists a service-definition package (zip
// or 7z) and unpacks single files of it.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_ServiceDefinitionArchive = {
    0xFB1B2B36, 0xA6C0, 0x4A35, {0x9D, 0xFE, 0xC0, 0x0C, 0x3E, 0x5A, 0xE7, 0x00}};

// Entry names use '/' or '\\' alike. An entry whose name holds "..", an empty part, a drive
// prefix or starts at the root is never listed or unpacked, nor is an entry that is not a
// regular file (links, devices, folders) or that is larger than the entry cap.
inline constexpr IID IID_IServiceDefinitionArchive = {
    0xF088433D, 0x0167, 0x4866, {0xA8, 0x46, 0x55, 0xCA, 0xB2, 0xFB, 0x76, 0xB0}};
struct IServiceDefinitionArchive : IUnknown {
  using BaseInterface = IUnknown;
  // Opens the package at `path`, closing one opened before, and lists it. E_INVALIDARG for a
  // NULL or empty path, STG_E_FILENOTFOUND when it cannot be opened, E_FAIL when it is not a
  // regular file, is no package the reader knows or holds more entries than the cap. Every
  // failure installs an error object saying what went wrong.
  virtual HRESULT Open(BSTR path) = 0;  // slot 3
  // The number of regular files of the opened package that can be unpacked.
  virtual HRESULT get_EntryCount(LONG* outCount) = 0;  // slot 4
  // Lets the package go; S_OK also when none was open.
  virtual HRESULT Close() = 0;  // slot 5
  // The name of entry `index` (0 to get_EntryCount - 1) with '/' separators, in package order.
  virtual HRESULT GetEntryName(LONG index, BSTR* outName) = 0;  // slot 6
  // The size in bytes of entry `index`.
  virtual HRESULT GetEntrySize(LONG index, LONGLONG* outSize) = 0;  // slot 7
  // Writes the first listed entry named `entryName` (a relative name, compared exactly after
  // turning '\\' into '/') into the existing folder `folder` under that relative name, creating
  // the sub-folders it names (mode 0700). The file is created new (mode 0600) and never through
  // a link; an existing file or link at its place is refused with E_ACCESSDENIED. No owner, mode
  // or time of the entry is restored. The package is read on from the entry after the one
  // unpacked last when the wanted entry comes later, so entries unpacked in package order cost
  // one pass over it. E_INVALIDARG for a name that is not a safe relative name, E_UNEXPECTED
  // without an open package, STG_E_FILENOTFOUND when the package holds no such file, E_FAIL
  // (with an error object) when the package cannot be read on, an entry unpacks to more than
  // the entry cap or the package's unpacked bytes pass the package budget; a partly written file
  // is removed.
  virtual HRESULT Extract(BSTR entryName, BSTR folder) = 0;  // slot 8
  // Lowers (or restores) the caps for the next Open and Extract: at most `maxEntries` entries
  // in a package, `maxEntryBytes` bytes in one unpacked entry and `maxPackageBytes` bytes
  // unpacked from one opened package (those read through to reach an entry included), each at
  // most the default. E_INVALIDARG for a value below 1.
  virtual HRESULT SetLimits(LONG maxEntries, LONGLONG maxEntryBytes,
                            LONGLONG maxPackageBytes) = 0;  // slot 9
};
template <>
constexpr const IID& IidOf<IServiceDefinitionArchive>() {
  return IID_IServiceDefinitionArchive;
}

namespace ltv::platform {

IClassFactory* ServiceDefinitionArchiveFactory();

// The caps the reader keeps to: entries of a package, bytes of one unpacked entry (as large as
// the largest XML document the library reads), and bytes unpacked from one package, where
// reaching an entry of a solid 7z package means unpacking everything before it.
inline constexpr LONG kMaxArchiveEntries = 10000;
inline constexpr LONGLONG kMaxArchiveEntryBytes = LONGLONG{256} << 20;
inline constexpr LONGLONG kMaxArchivePackageBytes = LONGLONG{1} << 30;

}  // namespace ltv::platform
