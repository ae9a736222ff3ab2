// ExtensionTypeDefaults: the default properties of each server object extension type, kept as
// one table per type, and the online resource address of the OGC extensions.
#include <iterator>
#include <span>
#include <vector>

#include "LTVClient/servicedef/SVCEnums.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/core/ServiceConstants.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/ConfigurationHelper.h"
#include "servicedef/DefaultTables.h"

namespace ltv {

namespace SC = platform::ServiceConstants;

namespace {

// Where the value of one default comes from.
enum class Source {
  Text,            // the row's text
  MaxRecordCount,  // c_maxRecordCountDefault
  ServiceName,     // the service's name
  OnlineResource,  // the extension's public address
  // Shares the address built for OnlineResource, so it is filled only in a table whose first row
  // has that source.
  SchemaUri,       // the public address; "WFS" for an empty one where the row's text says so
  SchemaPrefix,    // the service name, prefixed with "folder_" in a folder
  ZDefaults,       // "true" for a portal, "false" otherwise
};

// One property and how to get its value. A row with a name alone still sets its property, with
// empty text, so the resulting set lists every property of the type. The text matters only for
// Text and SchemaUri rows; the other sources ignore it.
struct ExtensionDefault {
  const char16_t* name;
  const char16_t* text = u"";
  Source source = Source::Text;
};

// Ties a type name to its rows. The span only views one of the constant arrays below, so nothing
// is copied; an empty span marks a known type without defaults.
struct ExtensionTypeTable {
  const char16_t* typeName;
  std::span<const ExtensionDefault> rows;
};

// The OnlineResource row has to stay first, because the address is built only when the front row
// asks for it. The name is the fixed text "WMS" here, not the service's name as in the WFS and WCS
// tables.
constexpr ExtensionDefault kWMSServer[] = {
    {SC::c_onlineResource, u"", Source::OnlineResource},
    {SC::c_customGetCapabilities, u"false"},
    {SC::c_pathToCustomGetCapabilitiesFiles},
    {SC::c_wms_pathToCustomSLDFile},
    {SC::c_wms_inheritLayerNames, u"false"},
    {SC::c_name, u"WMS"},
    {SC::c_title},
    {SC::c_abstract},
    {SC::c_keyword},
    {SC::c_wms_contactPerson},
    {SC::c_wms_contactPosition},
    {SC::c_wms_contactOrganization},
    {SC::c_address},
    {SC::c_wms_addressType},
    {SC::c_city},
    {SC::c_wms_stateOrProvince},
    {SC::c_wms_postCode},
    {SC::c_country},
    {SC::c_wms_contactVoiceTelephone},
    {SC::c_wms_contactFacsimileTelephone},
    {SC::c_wms_contactElectronicMailAddress},
    {SC::c_fees},
    {SC::c_accessConstraints},
};

// Every row is plain text, so these defaults are the same for every service and no address is
// built. Numbers and flags are written as text too, such as "1024" and "true".
constexpr ExtensionDefault kKMLServer[] = {
    {SC::c_kml_imageSize, u"1024"},
    {SC::c_kml_featureLimit, u"1000000"},
    {SC::c_kml_dpi, u"96"},
    {SC::c_kml_minRefreshPeriod, u"30"},
    {SC::c_kml_compatibilityMode, u"GoogleEarth"},
    {SC::c_kml_composite, u"true"},
    {SC::c_kml_useNetworkLinkControlTag, u"false"},
    {SC::c_kml_endPointURL},
    {SC::c_kml_linkDescription},
    {SC::c_kml_linkName},
    {SC::c_kml_message},
    {SC::c_kml_useDefaultSnippets, u"false"},
};

// Two rows are worked out at run time: the record limit comes from a shared constant and the
// z-default switch depends on the server type. The rest are fixed texts.
constexpr ExtensionDefault kFeatureServer[] = {
    {SC::c_maxRecordCount, u"", Source::MaxRecordCount},
    {SC::c_fs_enableZDefaults, u"", Source::ZDefaults},
    {SC::c_fs_allowUpdateWithoutMValues, u"false"},
    {SC::c_fs_zDefaultValue, u"0"},
    {SC::c_fs_enableOwnershipBasedAccessControl, u"false"},
    {SC::c_fs_allowOthersToQuery, u"true"},
    {SC::c_fs_allowOthersToUpdate, u"false"},
    {SC::c_fs_allowOthersToDelete, u"false"},
    {SC::c_fs_datasetInspected, u"false"},
    {SC::c_fs_creatorPresent, u"false"},
    {SC::c_fs_versionedData, u"false"},
    {SC::c_fs_dataInGdb, u"true"},
    {SC::c_fs_realm},
    {SC::c_fs_editorTrackingTimeZoneID, u"UTC"},
    {SC::c_fs_editorTrackingRespectsDayLightSavingTime, u"false"},
    {SC::c_fs_editorTrackingTimeInUTC, u"true"},
    {SC::c_fs_allowGeometryUpdates, u"true"},
    {SC::c_fs_allowTrueCurvesUpdates, u"false"},
    {SC::c_fs_xssPreventionEnabled, u"true"},
    {SC::c_fs_syncEnabled, u"false"},
    {SC::c_fs_syncVersionCreationRule, u"versionPerDownloadedMap"},
};

// Uses all three service-dependent sources: the address, the schema prefix and the service name.
// The "WFS" text of the schema URI row is a fallback for when no address could be built. Axis
// order differs by version: "LongLat" for 1.0, "LatLong" for 1.1 and 2.0.
constexpr ExtensionDefault kWFSServer[] = {
    {SC::c_onlineResource, u"", Source::OnlineResource},
    {SC::c_appSchemaURI, u"WFS", Source::SchemaUri},
    {SC::c_appSchemaPrefix, u"", Source::SchemaPrefix},
    {SC::c_customGetCapabilities, u"false"},
    {SC::c_pathToCustomGetCapabilitiesFiles},
    {SC::c_wfs_enableTransactions},
    {SC::c_wfs_axisOrderWFS10, u"LongLat"},
    {SC::c_wfs_axisOrderWFS11, u"LatLong"},
    {SC::c_wfs_axisOrderWFS20, u"LatLong"},
    {SC::c_name, u"", Source::ServiceName},
    {SC::c_title},
    {SC::c_abstract},
    {SC::c_keyword},
    {SC::c_serviceType},
    {SC::c_serviceTypeVersion},
    {SC::c_fees},
    {SC::c_accessConstraints},
    {SC::c_providerName},
    {SC::c_providerSite},
    {SC::c_individualName},
    {SC::c_positionName},
    {SC::c_phone},
    {SC::c_facsimile},
    {SC::c_deliveryPoint},
    {SC::c_city},
    {SC::c_administrativeArea},
    {SC::c_postalCode},
    {SC::c_country},
    {SC::c_electronicMailAddress},
    {SC::c_hoursOfService},
    {SC::c_contactInstructions},
    {SC::c_role},
};

// Only the address and the name get a value; all other rows, the image size limits included, start
// as empty text.
constexpr ExtensionDefault kWCSServer[] = {
    {SC::c_onlineResource, u"", Source::OnlineResource},
    {SC::c_customGetCapabilities},
    {SC::c_pathToCustomGetCapabilitiesFiles},
    {SC::c_name, u"", Source::ServiceName},
    {SC::c_title},
    {SC::c_abstract},
    {SC::c_wcs_keywords},
    {SC::c_fees},
    {SC::c_accessConstraints},
    {SC::c_wcs_maxImageWidth},
    {SC::c_wcs_maxImageHeight},
    {SC::c_providerName},
    {SC::c_wcs_providerWebsite},
    {SC::c_wcs_responsiblePerson},
    {SC::c_wcs_responsiblePosition},
    {SC::c_phone},
    {SC::c_wcs_fax},
    {SC::c_wcs_email},
    {SC::c_address},
    {SC::c_city},
    {SC::c_wcs_province},
    {SC::c_wcs_zipcode},
    {SC::c_country},
    {SC::c_wcs_serviceHour},
    {SC::c_wcs_contactInstructions},
    {SC::c_role},
};

// The limits and distances are left empty while their unit rows are filled in, so a limit set
// later already has a unit beside it. The units are enumeration names kept as text, "quorMeters"
// or "quorTimeUnitsMinutes". No row depends on the service or the server.
constexpr ExtensionDefault kNAServer[] = {
    {SC::c_na_saveLayerOnServerWhenError, u"false"},
    {SC::c_na_defaultOutputGeometryPrecision},
    {SC::c_na_defaultOutputGeometryPrecisionUnits, u"quorMeters"},
    {SC::c_na_saveLayerOnServerWhenDebugging, u"false"},
    {SC::c_na_allowSaveLayerOnServer, u"true"},
    {SC::c_na_naLayerDir},
    {SC::c_na_ignoreNetworkLocationFields, u"false"},
    {SC::c_na_route_MaxBarriers},
    {SC::c_na_route_MaxFeaturesInLineBarriers},
    {SC::c_na_route_MaxFeaturesInPolygonBarriers},
    {SC::c_na_route_AllowTimeWindows, u"true"},
    {SC::c_na_route_MaxStops},
    {SC::c_na_route_ForceHierarchyBeyondDistance},
    {SC::c_na_route_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
    {SC::c_na_serviceArea_MaxBarriers},
    {SC::c_na_serviceArea_MaxFeaturesInLineBarriers},
    {SC::c_na_serviceArea_MaxFeaturesInPolygonBarriers},
    {SC::c_na_serviceArea_MaxFacilities},
    {SC::c_na_serviceArea_MaxBreakValue_Time},
    {SC::c_na_serviceArea_MaxBreakValue_TimeUnits, u"quorTimeUnitsMinutes"},
    {SC::c_na_serviceArea_MaxBreakValue_Length},
    {SC::c_na_serviceArea_MaxBreakValue_LengthUnits, u"quorMeters"},
    {SC::c_na_serviceArea_MaxBreakValue_Other},
    {SC::c_na_serviceArea_ForceHierarchyBeyondTime},
    {SC::c_na_serviceArea_ForceHierarchyBeyondTimeUnits, u"quorTimeUnitsMinutes"},
    {SC::c_na_serviceArea_ForceHierarchyBeyondDistance},
    {SC::c_na_serviceArea_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
    {SC::c_na_serviceArea_ForceHierarchyBeyondOther},
    {SC::c_na_closestFacility_MaxBarriers},
    {SC::c_na_closestFacility_MaxIncidents},
    {SC::c_na_closestFacility_MaxFeaturesInLineBarriers},
    {SC::c_na_closestFacility_MaxFacilitiesToFind},
    {SC::c_na_closestFacility_MaxFeaturesInPolygonBarriers},
    {SC::c_na_closestFacility_MaxFacilities},
    {SC::c_na_closestFacility_ForceHierarchyBeyondDistance},
    {SC::c_na_closestFacility_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
    {SC::c_na_oDCostMatrix_MaxBarriers},
    {SC::c_na_oDCostMatrix_MaxFeaturesInLineBarriers},
    {SC::c_na_oDCostMatrix_MaxDestinationsToFind},
    {SC::c_na_oDCostMatrix_MaxFeaturesInPolygonBarriers},
    {SC::c_na_oDCostMatrix_MaxDestinations},
    {SC::c_na_oDCostMatrix_MaxOrigins},
    {SC::c_na_oDCostMatrix_ForceHierarchyBeyondDistance},
    {SC::c_na_oDCostMatrix_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
    {SC::c_na_vRP_MaxBarriers},
    {SC::c_na_vRP_MaxFeaturesInLineBarriers},
    {SC::c_na_vRP_MaxFeaturesInPolygonBarriers},
    {SC::c_na_vRP_MaxOrders},
    {SC::c_na_vRP_MaxRoutes},
    {SC::c_na_vRP_ForceHierarchyBeyondDistance},
    {SC::c_na_vRP_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
    {SC::c_na_locationAllocation_MaxBarriers},
    {SC::c_na_locationAllocation_MaxFeaturesInLineBarriers},
    {SC::c_na_locationAllocation_MaxFeaturesInPolygonBarriers},
    {SC::c_na_locationAllocation_MaxDemandPoints},
    {SC::c_na_locationAllocation_MaxFacilities},
    {SC::c_na_locationAllocation_ForceHierarchyBeyondDistance},
    {SC::c_na_locationAllocation_ForceHierarchyBeyondDistanceUnits, u"quorMeters"},
};

// Like the WFS table it takes the address, the schema URI and the prefix from the service, but its
// schema URI row has no fallback text and stays empty without an address. The name is the fixed
// text "WPS".
constexpr ExtensionDefault kWPSServer[] = {
    {SC::c_onlineResource, u"", Source::OnlineResource},
    {SC::c_appSchemaURI, u"", Source::SchemaUri},
    {SC::c_appSchemaPrefix, u"", Source::SchemaPrefix},
    {SC::c_name, u"WPS"},
    {SC::c_title},
    {SC::c_abstract},
    {SC::c_keyword},
    {SC::c_wps_keywordsType},
    {SC::c_serviceType},
    {SC::c_serviceTypeVersion},
    {SC::c_wps_profile},
    {SC::c_wps_fee},
    {SC::c_accessConstraints},
    {SC::c_providerName},
    {SC::c_providerSite},
    {SC::c_individualName},
    {SC::c_positionName},
    {SC::c_phone},
    {SC::c_facsimile},
    {SC::c_deliveryPoint},
    {SC::c_city},
    {SC::c_administrativeArea},
    {SC::c_postalCode},
    {SC::c_country},
    {SC::c_electronicMailAddress},
    {SC::c_role},
    {SC::c_hoursOfService},
    {SC::c_contactInstructions},
    {SC::c_customGetCapabilities, u"false"},
    {u"pathToCustomGetCapabilitiesFiles"},
};

// Compared in this order, without regard to case; the types with no rows have no defaults.
constexpr ExtensionTypeTable kExtensionTypeTables[] = {
    {u"WMSServer", kWMSServer}, {u"KMLServer", kKMLServer}, {u"FeatureServer", kFeatureServer},
    {u"WFSServer", kWFSServer}, {u"WCSServer", kWCSServer}, {u"MobileServer", {}},
    {u"NAServer", kNAServer},   {u"JPIPServer", {}},        {u"WPSServer", kWPSServer},
    {u"SchematicsServer", {}},
};

}  // namespace

// Creates a property set, picks the table for the extension type, builds the address once if that
// table needs it, then turns each row into one string property. The set is handed out only after
// the last row, so a caller never receives a half-filled one. The function-level try covers the
// whole body, including the string work that may throw.
HRESULT ConfigurationHelper::SetDefaultExtensionProperties(LONG serverType, LONG serviceType,
                                                           BSTR extensionType, BSTR serviceName,
                                                           BSTR folderName,
                                                           ILTVServerConnectionName* connectionName,
                                                           IPropertySet** outProperties) try {
  // The folder name and the connection are not required here. A NULL BSTR often stands for an
  // empty string, so an empty type or service name passed that way fails too. On this failure the
  // out-value is left untouched, because it is set to NULL only afterwards.
  RETURN_HR_IF(E_FAIL, !extensionType || !serviceName || !outProperties);
  *outProperties = nullptr;
  ComPtr<IPropertySet> properties;
  // The local pointer owns the new set until the end, so an early return or an exception releases
  // it.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_PropertySet, properties.Put()));

  // NULL and an empty folder name are treated alike: the service lies in no folder.
  const platform::String folder(folderName ? folderName : u"");
  // Stays empty for an unknown type as well as for one listed without rows; both end in an empty
  // set and S_OK, so the result doesn't tell them apart.
  std::span<const ExtensionDefault> rows;
  for (const ExtensionTypeTable& table : kExtensionTypeTables) {
    // "wmsserver" finds the "WMSServer" table. The search stops at the first match.
    if (platform::WideCompareNoCase(extensionType, table.typeName) == 0) {
      rows = table.rows;
      break;
    }
  }
  platform::String url;
  // Looking at the front row alone is enough because every table that uses the address starts with
  // it. A new table with that row further down would get an empty address. The empty check must
  // come first, as front() on an empty span is undefined.
  if (!rows.empty() && rows.front().source == Source::OnlineResource) {
    // The type goes in as the caller spelled it, not as the table does.
    url = detail::BuildOnlineResourceUrl(connectionName, serviceType, extensionType, serviceName,
                                         folder.c_str());
  }
  // Properties are set in table order, each from a fresh text.
  for (const ExtensionDefault& row : rows) {
    platform::String text;
    switch (row.source) {
      case Source::Text:
        text = row.text;
        break;
      case Source::MaxRecordCount:
        text = SC::c_maxRecordCountDefault;
        break;
      case Source::ServiceName:
        text = serviceName;
        break;
      case Source::OnlineResource:
        text = url;
        break;
      case Source::SchemaUri:
        // With no address, WFS gets "WFS" and WPS gets empty text; otherwise both get the same
        // address as their online resource row.
        text = url.empty() ? platform::String(row.text) : url;
        break;
      case Source::SchemaPrefix:
        // Service "Roads" in folder "Maps" gives "Maps_Roads"; outside a folder it gives "Roads".
        text = folder.empty()
                   ? platform::String(serviceName)
                   : platform::String(platform::FormatWide(u"%s_%s", folder.c_str(), serviceName));
        break;
      case Source::ZDefaults:
        // Only the server type decides this; the service type plays no part.
        text = serverType == quorSVCServerType_LightweightOnline ? u"true" : u"false";
        break;
    }
    // Every value is stored as a string, numbers and flags included, so readers have to convert
    // "96" or "false" themselves.
    properties->SetProperty(InlineBstr(row.name).Get(), Variant::FromString(text.c_str()));
  }
  *outProperties = properties.Detach();
  // By now the reference has passed to the caller, who must release it.
  return S_OK;
} catch (...) {
  // Keeps exceptions from crossing the COM boundary. The locals are already destroyed when this
  // handler runs, so the unfinished set has been released, and the out-value is still the NULL set
  // at the start.
  return HresultFromCaughtException();
}

}  // namespace ltv
