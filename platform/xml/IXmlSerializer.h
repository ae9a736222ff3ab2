// IXmlSerializer: writes an object as a whole XML document and reads one back.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/xml/IXmlReader.h"
#include "LTVClient/platform/xml/IXmlWriter.h"

inline constexpr CLSID CLSID_XmlSerializer = {
    0x4FE5C28E, 0x35E6, 0x403F, {0x84, 0x31, 0xE1, 0x6B, 0x1F, 0x99, 0xAE, 0x4E}};

inline constexpr IID IID_IXmlSerializer = {
    0xDEA199D0, 0x371C, 0x4955, {0x84, 0x4C, 0xB6, 0x77, 0x05, 0xE1, 0xED, 0xB2}};
struct IXmlSerializer : IUnknown {
  using BaseInterface = IUnknown;
  // Writes `object` (through its IXMLSerialize) as the document element. `documentProperties`
  // (an IPropertySet, may be NULL) holds the document properties, c_xml_doc_ns_property the
  // document namespace; `environment` (an IXMLSerializerEnvironment, may be NULL) answers
  // GetEnvironmentFlag; `elementName` (NULL: the object's type name) names the document element;
  // `reserved` must be NULL. E_POINTER for a NULL writer or object, E_NOINTERFACE for an object
  // without IXMLSerialize, else the first failure of the object or the writer.
  virtual HRESULT Serialize(IXmlWriter* writer, IUnknown* documentProperties, IUnknown* environment,
                            BSTR elementName, IUnknown* reserved,
                            IUnknown* object) = 0;  // slot 3
  // Reads the document element of the reader's document as an object of the class that its type
  // name maps to in `typeResolver` (an IXmlTypeResolver; NULL allows no class, so every read
  // fails with REGDB_E_CLASSNOTREG), filled by its own Deserialize. `environment` as for
  // Serialize. The object is handed out with one reference.
  virtual HRESULT Deserialize(IXmlReader* reader, IUnknown* typeResolver, IUnknown* environment,
                              IUnknown** outObject) = 0;  // slot 4
};
template <>
constexpr const IID& IidOf<IXmlSerializer>() {
  return IID_IXmlSerializer;
}
