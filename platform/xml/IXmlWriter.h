// IXmlWriter: writes an XML document element by element into an XmlStream.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_XmlWriter = {
    0x105A5345, 0x85F8, 0x4B27, {0xA1, 0xD2, 0x5D, 0x22, 0x62, 0xC6, 0xD2, 0x7E}};

// Every call appends to the attached stream at once, so the stream can be saved at any time.
// Texts are escaped so that reading gives back the same characters (carriage returns
// included); E_INVALIDARG for a name that is not an XML name, or for a text holding characters
// that XML 1.0 cannot carry (controls other than tab, line feed and carriage return, unpaired
// surrogates). E_UNEXPECTED when no stream is attached or the call is out of order.
inline constexpr IID IID_IXmlWriter = {
    0x5F50E520, 0x1278, 0x4C7A, {0x93, 0x7C, 0xAE, 0x58, 0x74, 0x54, 0x84, 0x31}};
struct IXmlWriter : IUnknown {
  using BaseInterface = IUnknown;
  // Attaches the writer to `stream` (an XmlStream), emptying it.
  virtual HRESULT SetOutput(IUnknown* stream) = 0;  // slot 3
  // Starts element `name`. `namespaceUri` (NULL or empty: none) becomes the element's default
  // namespace; `typeName` and `typeNamespace` (NULL: none) are recorded on the element as its
  // type; `flags` is reserved (0).
  virtual HRESULT StartElement(BSTR name, BSTR namespaceUri, BSTR typeName, BSTR typeNamespace,
                               LONG flags) = 0;  // slot 4
  // An attribute of the element just started (before any content).
  virtual HRESULT WriteAttribute(BSTR name, BSTR value) = 0;  // slot 5
  // Text content of the current element (or white space between elements).
  virtual HRESULT WriteText(BSTR text) = 0;  // slot 6
  // A 32-bit integer as decimal text.
  virtual HRESULT WriteInteger(LONG value) = 0;  // slot 7
  // A double as the shortest text that reads back to the same value ('.' as decimal mark).
  virtual HRESULT WriteDouble(double value) = 0;  // slot 8
  // Ends the current element.
  virtual HRESULT EndElement() = 0;  // slot 9
  // A line break ("\n").
  virtual HRESULT WriteLineBreak() = 0;  // slot 10
};
template <>
constexpr const IID& IidOf<IXmlWriter>() {
  return IID_IXmlWriter;
}
