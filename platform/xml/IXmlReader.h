// IXmlReader: walks the elements of a loaded XML document one at a time.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"

inline constexpr CLSID CLSID_XmlReader = {
    0xB853965E, 0xFD52, 0x4ED2, {0x80, 0xC2, 0xF0, 0xE2, 0x7A, 0x2C, 0x6E, 0x8A}};

// After SetInput the document element is current. Names are local names (no prefix). The text
// of an element is the concatenation of its text and CDATA content.
inline constexpr IID IID_IXmlReader = {
    0xD405F844, 0x8057, 0x4DF4, {0xB2, 0xDA, 0xDF, 0x25, 0xDE, 0xDE, 0xBF, 0x4C}};
struct IXmlReader : IUnknown {
  using BaseInterface = IUnknown;
  // Attaches the reader to `stream` (an XmlStream, or any IStream holding a document, which is
  // read to its end). E_INVALIDARG for a text that is no acceptable document.
  virtual HRESULT SetInput(IUnknown* stream) = 0;  // slot 3
  // The first child element of the current element becomes current; E_FAIL (and no move) when
  // it has none.
  virtual HRESULT EnterElement() = 0;  // slot 4
  // The element that was entered becomes current again; E_FAIL at the document element.
  virtual HRESULT LeaveElement() = 0;  // slot 5
  // The current element's name.
  virtual HRESULT GetName(BSTR* outName) = 0;  // slot 6
  // S_OK when the next sibling element became current, S_FALSE (no move) at the last one.
  virtual HRESULT MoveToNextSibling() = 0;  // slot 7
  // VARIANT_TRUE when the current element has child elements.
  virtual HRESULT HasChildElements(VARIANT_BOOL* outHasChildren) = 0;  // slot 8
  // The current element's text.
  virtual HRESULT GetText(BSTR* outText) = 0;  // slot 9
  // The current element's text as a 32-bit integer (optional sign, decimal digits, surrounding
  // white space allowed); DISP_E_TYPEMISMATCH for any other text, DISP_E_OVERFLOW out of range.
  virtual HRESULT GetInteger(LONG* outValue) = 0;  // slot 10
  // The current element's text as a double ('.' as decimal mark whatever the locale).
  virtual HRESULT GetDouble(double* outValue) = 0;  // slot 11
  // The attribute `name` of the current element; S_FALSE and NULL when it has none.
  virtual HRESULT GetAttribute(BSTR name, BSTR* outValue) = 0;  // slot 12
};
template <>
constexpr const IID& IidOf<IXmlReader>() {
  return IID_IXmlReader;
}
