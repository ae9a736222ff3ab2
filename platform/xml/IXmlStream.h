// IXmlStream: an XML document held in memory, loaded from and saved to files.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_XmlStream = {
    0xDB2CDE6F, 0xA264, 0x4129, {0xA4, 0xCE, 0x99, 0xF9, 0xA4, 0x7F, 0x18, 0x30}};

// The stream also answers IStream over the document's UTF-8 bytes. A load checks that the text
// is a well-formed document within the parser's limits (no DTD, no external entity, a bounded
// nesting depth); a failed load leaves the stream empty.
inline constexpr IID IID_IXmlStream = {
    0x498A5F91, 0x65D1, 0x4A25, {0xAD, 0x2B, 0x46, 0x2E, 0x7D, 0xF8, 0xB3, 0x58}};
struct IXmlStream : IUnknown {
  using BaseInterface = IUnknown;
  // Replaces the document with `xml`; E_INVALIDARG (and an empty stream) when it is no
  // acceptable document.
  virtual HRESULT LoadFromText(BSTR xml) = 0;  // slot 3
  // Replaces the document with the file at `path` (UTF-8 or a declared encoding); the file's
  // failure as an HRESULT (STG_E_FILENOTFOUND, ...), E_INVALIDARG for a text that is refused.
  virtual HRESULT LoadFromFile(BSTR path) = 0;  // slot 4
  // The document as text; the caller frees it.
  virtual HRESULT SaveToText(BSTR* outXml) = 0;  // slot 5
  // Empties the stream.
  virtual HRESULT Reset() = 0;  // slot 6
  // Writes the document as UTF-8 into the file at `path`, replacing it.
  virtual HRESULT SaveToFile(BSTR path) = 0;  // slot 7
};
template <>
constexpr const IID& IidOf<IXmlStream>() {
  return IID_IXmlStream;
}
