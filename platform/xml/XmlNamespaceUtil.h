// The XML namespaces of the document versions, and the document property that carries one.
#pragma once

#include "LTVClient/platform/com/ComTypes.h"
#include "LTVClient/platform/core/String.h"

struct IXMLSerializeData;

namespace ltv::platform {

// Name of the document property (IXmlSerializer::Serialize) holding the document namespace.
inline constexpr const char16_t* c_xml_doc_ns_property = u"DocumentNamespace";

// The namespace texts of the document versions (see XmlNamespaceUtil::MapVersionToNamespace).
inline constexpr const char16_t* c_xml_ns_quor_90 = u"urn:ltvclient:document:9.0";
inline constexpr const char16_t* c_xml_ns_quor_92 = u"urn:ltvclient:document:9.2";
inline constexpr const char16_t* c_xml_ns_quor_10 = u"urn:ltvclient:document:10.0";
// The default namespace of the documents this library writes (that of the newest version).
inline constexpr const char16_t* c_xml_ns_quor = u"urn:ltvclient:document:10.3";
// The same text, for callers that pass it where a BSTR is expected (never freed).
LTV_PLATFORM_API extern const BSTR c_bstr_xml_ns_quor;

// Document versions and their namespaces.
class LTV_PLATFORM_API XmlNamespaceUtil {
 public:
  // The namespace of document version `version` (1 to kNewestVersion, each its own text);
  // versions past the newest get the newest namespace, versions below 1 the oldest.
  static String MapVersionToNamespace(LONG version);
  // The version that a namespace text or a version text ("9.0", "10.3") names; E_FAIL (as the
  // value) for a text that names none.
  static LONG MapStringToServerVersion(const char16_t* text);
  // The namespace of the document being written or read (its c_xml_doc_ns_property); the
  // default namespace when the document has none or `data` is NULL.
  static String GetDocumentNamespace(IXMLSerializeData* data);

  static constexpr LONG kNewestVersion = 8;
};

}  // namespace ltv::platform
