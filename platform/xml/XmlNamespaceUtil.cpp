// The namespace texts of the document versions and the document-namespace lookup.
#include "platform/xml/XmlNamespaceUtil.h"

#include <cstdint>

#include "platform/com/ComApi.h"
#include "platform/data/PersistHolders.h"
#include "platform/xml/IXMLSerializeData.h"

namespace ltv::platform {

// Document version 1 is the oldest; each later version has its own namespace.
static constexpr const char16_t* kVersionNamespaces[] = {
    c_xml_ns_quor_90,                // 1
    u"urn:ltvclient:document:9.1",   // 2
    c_xml_ns_quor_92,                // 3
    u"urn:ltvclient:document:9.3",   // 4
    c_xml_ns_quor_10,                // 5
    u"urn:ltvclient:document:10.1",  // 6
    u"urn:ltvclient:document:10.2",  // 7
    c_xml_ns_quor,                   // 8
};
// Both lookups index the table by version - 1 up to kNewestVersion, so a new version needs its row
// and the constant changed together.
static_assert(std::size(kVersionNamespaces) == XmlNamespaceUtil::kNewestVersion);
static constexpr std::u16string_view kNamespacePrefix = u"urn:ltvclient:document:";

// A BSTR in static storage: the length prefix (bytes), the characters and the terminator.
namespace {
template <std::size_t N>
struct StaticBstr {
  // Counts bytes without the terminator, as SysStringLen expects just before the characters: the
  // 27 characters below give 54. The text was not allocated by SysAllocString, so it must not be
  // passed to SysFreeString.
  std::uint32_t byteLength;
  char16_t text[N];
};
}  // namespace
static constexpr auto MakeStaticBstr() {
  constexpr std::u16string_view text = u"urn:ltvclient:document:10.3";
  StaticBstr<text.size() + 1> result{static_cast<std::uint32_t>(text.size() * 2), {}};
  for (std::size_t i = 0; i < text.size(); ++i) result.text[i] = text[i];
  return result;
}
alignas(8) static constinit auto s_defaultNamespace = MakeStaticBstr();
const BSTR c_bstr_xml_ns_quor = s_defaultNamespace.text;

// Out-of-range versions are clamped: 0 gives the namespace of version 1, and 99 that of version 8.
// A failure from MapStringToServerVersion is negative and would also become version 1, so test for
// it first.
String XmlNamespaceUtil::MapVersionToNamespace(LONG version) {
  if (version < 1) version = 1;
  if (version > kNewestVersion) version = kNewestVersion;
  return String(kVersionNamespaces[version - 1]);
}

// Accepts the full namespace or only the part after the prefix: "urn:ltvclient:document:9.3" and
// "9.3" both give 4.
LONG XmlNamespaceUtil::MapStringToServerVersion(const char16_t* text) {
  if (!text) return E_FAIL;
  std::u16string_view value(text);
  for (LONG version = 1; version <= kNewestVersion; ++version) {
    const std::u16string_view space(kVersionNamespaces[version - 1]);
    if (value == space || value == space.substr(kNamespacePrefix.size())) return version;
  }
  return E_FAIL;
}

String XmlNamespaceUtil::GetDocumentNamespace(IXMLSerializeData* data) {
  if (!data) return String(c_xml_ns_quor);
  persist::BstrHolder name(SysAllocString(c_xml_doc_ns_property));
  persist::VariantHolder value;
  // Tests for S_OK exactly, since a missing property answers S_FALSE. A failed allocation, another
  // VARIANT type or an empty text also ends in the default namespace.
  if (name.Get() && data->GetDocumentProperty(name.Get(), value.Put()) == S_OK &&
      value.Get().vt == VT_BSTR && value.Get().bstrVal && *value.Get().bstrVal) {
    return String(value.Get().bstrVal);
  }
  return String(c_xml_ns_quor);
}

}  // namespace ltv::platform
