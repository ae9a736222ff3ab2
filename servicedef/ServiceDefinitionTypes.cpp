// The model's XML type table: its classes by name, and the collections by their array names.
#include "servicedef/ServiceDefinitionTypes.h"

#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "frame/Result.h"
#include "platform/data/IExtent.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"
#include "servicedef/CollectionClasses.h"

namespace ltv {

namespace {

// Supplies the names that a service-definition XML read may meet, each with the class id it
// creates. The fixed entries below come first; BuildTable then appends a generated array name for
// each collection that ReadableFromXml accepts. The table is built on first use and kept from then
// on, because its entries point into strings that it owns. CreateServiceDefinitionTypeResolver
// hands the finished entries to the platform's type table.
constexpr platform::XmlTypeEntry kClasses[] = {
    {u"SVCManifest", &CLSID_SVCManifest},
    {u"SVCConfiguration", &CLSID_SVCConfiguration},
    {u"SVCConfigurationDefinition", &CLSID_SVCConfigurationDefinition},
    {u"SVCDatabase", &CLSID_SVCDatabase},
    {u"SVCDataset", &CLSID_SVCDataset},
    {u"SVCExtension", &CLSID_SVCExtension},
    {u"SVCFile", &CLSID_SVCFile},
    {u"SVCFolder", &CLSID_SVCFolder},
    {u"SVCResource", &CLSID_SVCResource},
    {u"SVCReplica", &CLSID_SVCReplica},
    {u"SVCInitialCache", &CLSID_SVCInitialCache},
    {u"SVCInitialCacheInfo", &CLSID_SVCInitialCacheInfo},
    {u"PropertySet", &CLSID_PropertySet},
    {u"StringList", &CLSID_StringList},
    {u"Extent", &CLSID_Extent},
};

// The portal item references have no XML form of their own, so their collection is not
// readable from a manifest.
bool ReadableFromXml(const CollectionValues& row) {
  return *row.clsid != CLSID_MeridonPortalItemRefs;
}

struct Table {
  std::vector<std::u16string> arrayNames;
  std::vector<platform::XmlTypeEntry> entries;
};

const Table& BuildTable() {
  static const Table table = [] {
    Table built;
    built.entries.assign(std::begin(kClasses), std::end(kClasses));
    // All names are stored before any entry takes a pointer to one: growing arrayNames can move
    // its strings, which would leave earlier c_str pointers dangling. Both loops must skip the
    // same rows so that `next` stays in step.
    for (const CollectionValues& row : CollectionTable()) {
      if (!ReadableFromXml(row)) continue;
      built.arrayNames.push_back(ArrayTypeName(row));
    }
    std::size_t next = 0;
    for (const CollectionValues& row : CollectionTable()) {
      if (!ReadableFromXml(row)) continue;
      built.entries.push_back({built.arrayNames[next++].c_str(), row.clsid});
    }
    return built;
  }();
  return table;
}

}  // namespace

std::span<const platform::XmlTypeEntry> ServiceDefinitionXmlTypes() try {
  return BuildTable().entries;
} catch (...) {
  return {};
}

HRESULT CreateServiceDefinitionTypeResolver(IXmlTypeResolver** outResolver) {
  RETURN_IF_NULL_ARG(outResolver);
  *outResolver = nullptr;
  const std::span<const platform::XmlTypeEntry> types = ServiceDefinitionXmlTypes();
  // The fixed classes keep a built table from being empty, so an empty span here means that
  // building it threw.
  RETURN_HR_IF(E_OUTOFMEMORY, types.empty());
  return platform::CreateXmlTypeTable(types.data(), static_cast<ULONG>(types.size()), outResolver);
}

}  // namespace ltv
