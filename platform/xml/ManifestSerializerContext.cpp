// ManifestSerializerContext, the type table behind CreateXmlTypeTable, and the class factories.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"
#include "platform/xml/IXMLSerializerEnvironment.h"
#include "platform/xml/IXmlTypeResolver.h"
#include "platform/xml/XmlComponents.h"
#include "platform/xml/XmlReader.h"
#include "platform/xml/XmlSerializer.h"
#include "platform/xml/XmlStream.h"
#include "platform/xml/XmlWriter.h"

namespace ltv::platform {

namespace {

// Named flags, matched without regard to letter case, kept between writes.
class ManifestSerializerContext final
    : public ComponentObject<ManifestSerializerContext, IXMLSerializerEnvironment> {
 public:
  // Looks through the existing flags first, so that a name has at most one entry whatever its
  // letter case. Setting "Quick" and then "QUICK" leaves one entry, still spelled "Quick", with
  // the second value. GetEnvironmentFlag relies on this when it stops at the first match.
  HRESULT SetEnvironmentFlag(BSTR name, VARIANT_BOOL value) override try {
    if (!name || !*name) return E_INVALIDARG;
    for (auto& [key, flag] : m_flags) {
      if (WideCompareNoCase(key.c_str(), name) == 0) {
        flag = value;
        return S_OK;
      }
    }
    m_flags.emplace_back(String(name), value);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT GetEnvironmentFlag(BSTR name, VARIANT_BOOL* outValue) override {
    if (!outValue) return E_POINTER;
    *outValue = VARIANT_FALSE;
    if (!name) return S_FALSE;
    for (const auto& [key, flag] : m_flags) {
      if (WideCompareNoCase(key.c_str(), name) == 0) {
        *outValue = flag;
        return S_OK;
      }
    }
    // S_FALSE is a success code, so a caller has to compare with S_OK to tell a flag set to
    // VARIANT_FALSE from one that was never set.
    return S_FALSE;
  }

 private:
  friend class ComponentObject<ManifestSerializerContext, IXMLSerializerEnvironment>;
  ~ManifestSerializerContext() override = default;
  std::vector<std::pair<String, VARIANT_BOOL>> m_flags;
};

// A closed table of type names, compared exactly.
class XmlTypeTable final : public ComponentObject<XmlTypeTable, IXmlTypeResolver> {
 public:
  // Copies the characters and the CLSID, so the table does not need the caller's row afterwards. A
  // repeated name is accepted, but ResolveType stops at the first match, so the later row has no
  // effect.
  HRESULT Add(const XmlTypeEntry& entry) try {
    if (!entry.typeName || !*entry.typeName || !entry.clsid) return E_INVALIDARG;
    m_entries.emplace_back(std::u16string(entry.typeName), *entry.clsid);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }

  HRESULT ResolveType(BSTR, BSTR typeName, CLSID* outClsid) override {
    if (!outClsid) return E_POINTER;
    *outClsid = CLSID{};
    if (!typeName) return REGDB_E_CLASSNOTREG;
    // The length comes from the BSTR itself, so an embedded null counts as a character and such a
    // name does not match a key equal to its beginning.
    const std::u16string_view name(typeName, SysStringLen(typeName));
    for (const auto& [key, clsid] : m_entries) {
      if (key == name) {
        *outClsid = clsid;
        return S_OK;
      }
    }
    return REGDB_E_CLASSNOTREG;
  }

 private:
  friend class ComponentObject<XmlTypeTable, IXmlTypeResolver>;
  ~XmlTypeTable() override = default;
  std::vector<std::pair<std::u16string, CLSID>> m_entries;
};

}  // namespace

HRESULT CreateXmlTypeTable(const XmlTypeEntry* entries, ULONG count,
                           IXmlTypeResolver** outResolver) try {
  if (!outResolver) return E_POINTER;
  *outResolver = nullptr;
  if (!entries && count) return E_POINTER;
  // The table is handed out only once every row is in: a refused row releases the partly filled
  // table and leaves the caller's pointer NULL. With a count of 0, entries may be NULL, and the
  // result is a table that resolves no name.
  auto* table = new XmlTypeTable();
  for (ULONG i = 0; i < count; ++i) {
    if (const HRESULT hr = table->Add(entries[i]); FAILED(hr)) {
      table->Release();
      return hr;
    }
  }
  *outResolver = table;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

IClassFactory* XmlStreamFactory() { return ComponentFactory<xml::XmlStream>::Get(); }
IClassFactory* XmlReaderFactory() { return ComponentFactory<xml::XmlReader>::Get(); }
IClassFactory* XmlWriterFactory() { return ComponentFactory<xml::XmlWriter>::Get(); }
IClassFactory* XmlSerializerFactory() { return ComponentFactory<xml::XmlSerializer>::Get(); }
// The class sits in this file's unnamed namespace, so other files can create it only through this
// factory.
IClassFactory* ManifestSerializerContextFactory() {
  return ComponentFactory<ManifestSerializerContext>::Get();
}

}  // namespace ltv::platform
