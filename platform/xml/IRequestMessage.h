// IRequestMessage and IResponseMessage: one catalog request and its answer, as SOAP 1.1.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/xml/IXMLSerializeData.h"
#include "LTVClient/platform/xml/IXmlTypeResolver.h"

// A new request message (SOAP 1.1): empty method name, no namespace, no parameters.
inline constexpr CLSID CLSID_CatalogRequestMessage = {
    0x5FAC2741, 0x5EF9, 0x47D8, {0xAF, 0xB5, 0x5E, 0xE5, 0xE6, 0x79, 0x14, 0x3C}};

// The result of a send whose answer is not an XML message (not XML, or no SOAP envelope).
inline constexpr HRESULT E_XML_SYNTAX_ERROR = MakeHresult(0xC00CEE2D);

inline constexpr IID IID_IRequestMessage = {
    0xE4E5591D, 0xC47E, 0x4A2D, {0x85, 0x6E, 0x8A, 0x18, 0x47, 0x54, 0x7A, 0x97}};
struct IRequestMessage : IUnknown {
  using BaseInterface = IUnknown;
  // The method: the name of the body's element (an XML name).
  virtual HRESULT put_MethodName(BSTR methodName) = 0;  // slot 3
  // The namespace of the method element.
  virtual HRESULT put_Namespace(BSTR messageNamespace) = 0;  // slot 4
  // The parameters, in write mode: each Write... appends one child element of the method
  // element (a reference for the caller, to the message's own parameters).
  virtual HRESULT get_Parameters(IXMLSerializeData** outParameters) = 0;  // slot 5
  // The SOAP 1.1 envelope as text, every name and text escaped; E_INVALIDARG when the method
  // name is no XML name.
  virtual HRESULT get_MessageText(BSTR* outText) = 0;  // slot 6
};
template <>
constexpr const IID& IidOf<IRequestMessage>() {
  return IID_IRequestMessage;
}

inline constexpr IID IID_IResponseMessage = {
    0x93B29C4E, 0x591A, 0x4B73, {0xA7, 0x38, 0x5A, 0xAB, 0xB9, 0xFF, 0xBA, 0x47}};
struct IResponseMessage : IUnknown {
  using BaseInterface = IUnknown;
  // S_OK for an answer, E_FAIL for a SOAP fault.
  virtual HRESULT get_Result(HRESULT* outResult) = 0;  // slot 3
  // The fault as an error object (its description the fault's text), NULL for an answer.
  virtual HRESULT get_ErrorInfo(IErrorInfo** outError) = 0;  // slot 4
  // The answer's elements (the children of the body's response element), in read mode; an
  // object child is created only through `types`. Empty for a fault.
  virtual HRESULT GetParameters(IXmlTypeResolver* types,
                                IXMLSerializeData** outParameters) = 0;  // slot 5
};
template <>
constexpr const IID& IidOf<IResponseMessage>() {
  return IID_IResponseMessage;
}

namespace ltv::platform {

// Reads an answer text as a SOAP 1.1 message: S_OK and the answer (or fault); E_XML_SYNTAX_ERROR
// for a text that is not XML or holds no SOAP envelope with a body element; E_INVALIDARG for a
// text larger than kMaxMessageBytes. Installs no error object.
inline constexpr ULONG kMaxMessageBytes = 64u << 20;
LTV_PLATFORM_API HRESULT ReadResponseMessage(BSTR text, IResponseMessage** outAnswer);

}  // namespace ltv::platform
