// DatasetTypeNames: a constant table of dataset types, looked up in both directions.
#include "platform/data/DatasetTypeNames.h"

#include <iterator>

#include "LTVClient/servicedef/IDatasetTypeNames.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComponentObject.h"
#include "platform/core/String.h"

namespace ltv::platform {

namespace {

// Converts between dataset-type numbers and their names by scanning one constant table, whichever
// direction is asked. Both lookups take the first row that matches, so a new row serves both
// directions at once, and values and names must each stay unique or the later row is never
// reached. The component keeps no state between calls; the factory function at the end gives
// access to it.
struct DatasetType {
  LONG value;
  const char16_t* name;
};

// The numbers have a gap: 25 has no row, so ValueToName(25) gives E_INVALIDARG. A row's position
// is therefore no guide to its value: 26 (Map) sits at index 24.
constexpr DatasetType kDatasetTypes[] = {
    {1, u"Any"},
    {2, u"Container"},
    {3, u"Geo"},
    {4, u"FeatureDataset"},
    {5, u"FeatureClass"},
    {6, u"PlanarGraph"},
    {7, u"GeometricNetwork"},
    {8, u"Topology"},
    {9, u"Text"},
    {10, u"Table"},
    {11, u"RelationshipClass"},
    {12, u"RasterDataset"},
    {13, u"RasterBand"},
    {14, u"Tin"},
    {15, u"CadDrawing"},
    {16, u"RasterCatalog"},
    {17, u"Toolbox"},
    {18, u"Tool"},
    {19, u"NetworkDataset"},
    {20, u"Terrain"},
    {21, u"RepresentationClass"},
    {22, u"CadastralFabric"},
    {23, u"SchematicDataset"},
    {24, u"Locator"},
    {26, u"Map"},
    {27, u"Layer"},
    {28, u"Style"},
    {29, u"MosaicDataset"},
    {30, u"LasDataset"},
};

// Names are matched without regard to letter case; an unknown name or number gives E_INVALIDARG
// and leaves the out value as it was.
class DatasetTypeNames final : public ComponentObject<DatasetTypeNames, IDatasetTypeNames> {
 public:
  HRESULT NameToValue(BSTR name, LONG* outValue) override {
    if (!outValue) return E_POINTER;
    if (!name) return E_INVALIDARG;
    for (const DatasetType& type : kDatasetTypes) {
      if (WideCompareNoCase(name, type.name) == 0) {
        *outValue = type.value;
        return S_OK;
      }
    }
    return E_INVALIDARG;
  }

  // The out name is cleared before the scan, so an unknown number hands back NULL with
  // E_INVALIDARG.
  HRESULT ValueToName(LONG value, BSTR* outName) override {
    if (!outName) return E_POINTER;
    *outName = nullptr;
    for (const DatasetType& type : kDatasetTypes) {
      if (type.value == value) {
        *outName = SysAllocString(type.name);
        // The table holds no null names, so a NULL here means the allocation failed. On success
        // the caller owns the new BSTR.
        return *outName ? S_OK : E_OUTOFMEMORY;
      }
    }
    return E_INVALIDARG;
  }
};

}  // namespace

IClassFactory* DatasetTypeNamesFactory() { return ComponentFactory<DatasetTypeNames>::Get(); }

}  // namespace ltv::platform
