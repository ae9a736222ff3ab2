// The stream components (MemoryStream, FileStream) and the document version a stream carries.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/data/IStream.h"

// A growable stream in memory. Answers IStream, IMemoryStream and IStreamDocumentVersion.
inline constexpr CLSID CLSID_MemoryStream = {
    0xBC929960, 0xE736, 0x11D0, {0x9A, 0x93, 0x08, 0x00, 0x09, 0xEC, 0x73, 0x4B}};
// A stream over a file. Answers IStream, IFileStream and IStreamDocumentVersion.
inline constexpr CLSID CLSID_FileStream = {
    0x381D1AA1, 0xC06F, 0x11D2, {0x9F, 0x82, 0x00, 0xC0, 0x4F, 0x8E, 0xD2, 0x11}};

inline constexpr IID IID_IMemoryStream = {
    0xFCAFE322, 0x254C, 0x43AA, {0xA5, 0x20, 0xDD, 0x49, 0x8E, 0xB5, 0x68, 0x08}};
struct IMemoryStream : IUnknown {
  using BaseInterface = IUnknown;
  // Replaces the content with the bytes of the file at `path` and moves the seek pointer to the
  // start; STG_E_FILENOTFOUND or another failure when the file cannot be read (the content is
  // then unchanged).
  virtual HRESULT LoadFromFile(BSTR path) = 0;
  // Writes the whole content into the file at `path`, creating it or replacing what it held.
  virtual HRESULT SaveToFile(BSTR path) = 0;
};
template <>
constexpr const IID& IidOf<IMemoryStream>() {
  return IID_IMemoryStream;
}

// Open modes of IFileStream::Open.
inline constexpr LONG FILESTREAM_MODE_READ = 1;   // an existing file, read only
inline constexpr LONG FILESTREAM_MODE_WRITE = 2;  // creates the file or empties it, read/write

inline constexpr IID IID_IFileStream = {
    0x381D1AA2, 0xC06F, 0x11D2, {0x9F, 0x82, 0x00, 0xC0, 0x4F, 0x8E, 0xD2, 0x11}};
struct IFileStream : IUnknown {
  using BaseInterface = IUnknown;
  // Opens `path` in `mode` (FILESTREAM_MODE_*), closing a file opened before; E_INVALIDARG for
  // another mode, STG_E_FILENOTFOUND / STG_E_ACCESSDENIED when the file cannot be opened.
  virtual HRESULT Open(BSTR path, LONG mode) = 0;
  // Closes the file; IStream calls then fail with STG_E_INVALIDHANDLE until the next Open.
  virtual HRESULT Close() = 0;
};
template <>
constexpr const IID& IidOf<IFileStream>() {
  return IID_IFileStream;
}

// The document version (a quorLintraVersion value) that the host attached to a stream; objects
// saved into the stream, nested ones included, choose their form from it. A clone of the
// stream carries the same version.
inline constexpr IID IID_IStreamDocumentVersion = {
    0x015B226F, 0x39DD, 0x4C49, {0x88, 0x98, 0xC9, 0xAE, 0x23, 0x34, 0x7C, 0x58}};
struct IStreamDocumentVersion : IUnknown {
  using BaseInterface = IUnknown;
  virtual HRESULT GetDocumentVersion(LONG* outVersion) = 0;
  virtual HRESULT SetDocumentVersion(LONG version) = 0;
};
template <>
constexpr const IID& IidOf<IStreamDocumentVersion>() {
  return IID_IStreamDocumentVersion;
}
