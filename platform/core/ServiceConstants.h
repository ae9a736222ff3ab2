// ServiceConstants: property names of the client utility library that services share.
#pragma once

namespace ltv::platform::ServiceConstants {

// The largest number of records one query of a feature service returns (a 32-bit integer).
inline constexpr const char16_t* c_maxRecordCount = u"maxRecordCount";
// Whether editors may change geometries of a feature service (the text "true" or "false").
inline constexpr const char16_t* c_fs_allowGeometryUpdates = u"allowGeometryUpdates";

// The staging settings of a manifest built for publishing (booleans).
inline constexpr const char16_t* c_packageUnderMyContent = u"packageUnderMyContent";
// Each constant is a pointer to zero-terminated UTF-16 text, so == compares addresses, and whether
// equal literals share one address is left to the compiler. Compare the text with WideCompare,
// which walks both strings to the first difference or the common terminator.
inline constexpr const char16_t* c_packageIsPublic = u"packageIsPublic";
inline constexpr const char16_t* c_packageShareGroups = u"packageShareGroups";
inline constexpr const char16_t* c_packageGroupIDs = u"packageGroupIDs";
inline constexpr const char16_t* c_federatedServerMatchesPortal = u"federatedServerMatchesPortal";
inline constexpr const char16_t* c_federatedUserMatchesPortal = u"federatedUserMatchesPortal";

// The members of one data source mapping in a mapping server's list of mappings.
inline constexpr const char16_t* c_vdp_serverName = u"serverName";
// The part vdp belongs to the C++ name only: the key in the data reads databaseName. The fs, wms,
// kml, wfs, wcs, na and wps parts further down are left out of the text in the same way, so
// searching data for a constant's name finds nothing.
inline constexpr const char16_t* c_vdp_databaseName = u"databaseName";
inline constexpr const char16_t* c_vdp_userName = u"userName";
inline constexpr const char16_t* c_vdp_datasourceName = u"datasourceName";

// The value that a new service and a new feature access extension get for c_maxRecordCount.
inline constexpr const char16_t* c_maxRecordCountDefault = u"2000";

// Names of the default properties of the service types and of the extension types.
inline constexpr const char16_t* c_outputDir = u"outputDir";
// This key ends in OutputDir with a capital O, so a case-sensitive search for outputDir passes it
// by, while one that folds case finds both.
inline constexpr const char16_t* c_virtualOutputDir = u"virtualOutputDir";
inline constexpr const char16_t* c_supportedImageReturnTypes = u"supportedImageReturnTypes";
inline constexpr const char16_t* c_exportTilesAllowed = u"exportTilesAllowed";
// A tile package service's drawing settings and the kind of its source.
inline constexpr const char16_t* c_antialiasingMode = u"antialiasingMode";
inline constexpr const char16_t* c_textAntialiasingMode = u"textAntialiasingMode";
inline constexpr const char16_t* c_sourceType = u"sourceType";
inline constexpr const char16_t* c_maxExportTilesCount = u"maxExportTilesCount";
inline constexpr const char16_t* c_cacheDir = u"cacheDir";
inline constexpr const char16_t* c_useLocalCacheDir = u"useLocalCacheDir";
// c_wcs_maxImageHeight holds the same text, so in a set keyed by text both constants reach one
// entry.
inline constexpr const char16_t* c_maxImageHeight = u"maxImageHeight";
inline constexpr const char16_t* c_maxBufferCount = u"maxBufferCount";
inline constexpr const char16_t* c_maxImageWidth = u"maxImageWidth";
inline constexpr const char16_t* c_enableDynamicLayers = u"enableDynamicLayers";
inline constexpr const char16_t* c_dynamicDataWorkspaces = u"dynamicDataWorkspaces";
inline constexpr const char16_t* c_disableIdentifyRelates = u"disableIdentifyRelates";
inline constexpr const char16_t* c_schemaLockingEnabled = u"schemaLockingEnabled";
inline constexpr const char16_t* c_maxDomainCodeCount = u"maxDomainCodeCount";
inline constexpr const char16_t* c_isCached = u"isCached";
inline constexpr const char16_t* c_cacheOnDemand = u"cacheOnDemand";
inline constexpr const char16_t* c_ignoreCache = u"ignoreCache";
inline constexpr const char16_t* c_clientCachingAllowed = u"clientCachingAllowed";
inline constexpr const char16_t* c_onlineResource = u"onlineResource";
inline constexpr const char16_t* c_appSchemaURI = u"appSchemaURI";
inline constexpr const char16_t* c_appSchemaPrefix = u"appSchemaPrefix";
inline constexpr const char16_t* c_customGetCapabilities = u"customGetCapabilities";
// sizeof on this constant gives the size of a pointer, not of the text. WideLength counts the
// units: it reads four a round and meets the terminator as the first unit of its ninth round,
// which gives 32.
inline constexpr const char16_t* c_pathToCustomGetCapabilitiesFiles =
    u"pathToCustomGetCapabilitiesFiles";
inline constexpr const char16_t* c_wms_pathToCustomSLDFile = u"pathToCustomSLDFile";
inline constexpr const char16_t* c_wms_inheritLayerNames = u"inheritLayerNames";
// The text does not show which service type or extension the key belongs to, so the property set
// it is looked up in has to settle that. The same goes for title, abstract and other general words
// here.
inline constexpr const char16_t* c_name = u"name";
inline constexpr const char16_t* c_title = u"title";
inline constexpr const char16_t* c_abstract = u"abstract";
// Singular, while c_wcs_keywords adds an s and c_wps_keywordsType goes on further. WideCompare
// tells the three apart because it reads on to the terminator; WideCompareNoCaseN with a count of
// 7 would take them for equal.
inline constexpr const char16_t* c_keyword = u"keyword";
inline constexpr const char16_t* c_wms_contactPerson = u"contactPerson";
inline constexpr const char16_t* c_wms_contactPosition = u"contactPosition";
inline constexpr const char16_t* c_wms_contactOrganization = u"contactOrganization";
inline constexpr const char16_t* c_address = u"address";
inline constexpr const char16_t* c_wms_addressType = u"addressType";
inline constexpr const char16_t* c_city = u"city";
inline constexpr const char16_t* c_wms_stateOrProvince = u"stateOrProvince";
// The postal code has three spellings among these keys: postCode here, postalCode in c_postalCode
// and zipcode in c_wcs_zipcode. A value stored under one is not found under the others.
inline constexpr const char16_t* c_wms_postCode = u"postCode";
inline constexpr const char16_t* c_country = u"country";
inline constexpr const char16_t* c_wms_contactVoiceTelephone = u"contactVoiceTelephone";
// The fax number also has three keys: this one, facsimile in c_facsimile and fax in c_wcs_fax.
// Copying contact data from one set of keys to another needs a mapping from key to key, as
// matching by text finds no partner.
inline constexpr const char16_t* c_wms_contactFacsimileTelephone = u"contactFacsimileTelephone";
inline constexpr const char16_t* c_wms_contactElectronicMailAddress =
    u"contactElectronicMailAddress";
inline constexpr const char16_t* c_fees = u"fees";
inline constexpr const char16_t* c_accessConstraints = u"accessConstraints";
inline constexpr const char16_t* c_kml_imageSize = u"imageSize";
inline constexpr const char16_t* c_kml_featureLimit = u"featureLimit";
inline constexpr const char16_t* c_kml_dpi = u"dpi";
inline constexpr const char16_t* c_kml_minRefreshPeriod = u"minRefreshPeriod";
inline constexpr const char16_t* c_kml_compatibilityMode = u"compatibilityMode";
inline constexpr const char16_t* c_kml_composite = u"composite";
inline constexpr const char16_t* c_kml_useNetworkLinkControlTag = u"useNetworkLinkControlTag";
inline constexpr const char16_t* c_kml_endPointURL = u"endPointURL";
inline constexpr const char16_t* c_kml_linkDescription = u"linkDescription";
inline constexpr const char16_t* c_kml_linkName = u"linkName";
inline constexpr const char16_t* c_kml_message = u"message";
inline constexpr const char16_t* c_kml_useDefaultSnippets = u"useDefaultSnippets";
inline constexpr const char16_t* c_fs_enableZDefaults = u"enableZDefaults";
inline constexpr const char16_t* c_fs_allowUpdateWithoutMValues = u"allowUpdateWithoutMValues";
// The z is small here because it starts the key, but capital inside enableZDefaults, so neither
// key can be cut out of the other by an exact match.
inline constexpr const char16_t* c_fs_zDefaultValue = u"zDefaultValue";
inline constexpr const char16_t* c_fs_enableOwnershipBasedAccessControl =
    u"enableOwnershipBasedAccessControl";
inline constexpr const char16_t* c_fs_allowOthersToQuery = u"allowOthersToQuery";
inline constexpr const char16_t* c_fs_allowOthersToUpdate = u"allowOthersToUpdate";
inline constexpr const char16_t* c_fs_allowOthersToDelete = u"allowOthersToDelete";
inline constexpr const char16_t* c_fs_datasetInspected = u"datasetInspected";
inline constexpr const char16_t* c_fs_creatorPresent = u"creatorPresent";
inline constexpr const char16_t* c_fs_versionedData = u"versionedData";
inline constexpr const char16_t* c_fs_dataInGdb = u"dataInGdb";
inline constexpr const char16_t* c_fs_realm = u"realm";
inline constexpr const char16_t* c_fs_editorTrackingTimeZoneID = u"editorTrackingTimeZoneID";
// The text spells DayLight with a capital L. Against a key spelled Daylight, WideCompare stops at
// that letter, where 0x4C is below 0x6C, and returns -1; WideCompareNoCase folds both letters to a
// small l and returns 0.
inline constexpr const char16_t* c_fs_editorTrackingRespectsDayLightSavingTime =
    u"editorTrackingRespectsDayLightSavingTime";
inline constexpr const char16_t* c_fs_editorTrackingTimeInUTC = u"editorTrackingTimeInUTC";
inline constexpr const char16_t* c_fs_allowTrueCurvesUpdates = u"allowTrueCurvesUpdates";
inline constexpr const char16_t* c_fs_xssPreventionEnabled = u"xssPreventionEnabled";
inline constexpr const char16_t* c_fs_syncEnabled = u"syncEnabled";
inline constexpr const char16_t* c_fs_syncVersionCreationRule = u"syncVersionCreationRule";
inline constexpr const char16_t* c_wfs_enableTransactions = u"enableTransactions";
// The three axis order keys share their first 12 units, axisOrderWFS, and differ only in the two
// digits after them. A comparison cut off at 12 units cannot tell them apart.
inline constexpr const char16_t* c_wfs_axisOrderWFS10 = u"axisOrderWFS10";
inline constexpr const char16_t* c_wfs_axisOrderWFS11 = u"axisOrderWFS11";
inline constexpr const char16_t* c_wfs_axisOrderWFS20 = u"axisOrderWFS20";
inline constexpr const char16_t* c_serviceType = u"serviceType";
// serviceType is a complete prefix of this key, so a lookup by prefix would hit both; compare
// whole keys.
inline constexpr const char16_t* c_serviceTypeVersion = u"serviceTypeVersion";
inline constexpr const char16_t* c_providerName = u"providerName";
inline constexpr const char16_t* c_providerSite = u"providerSite";
inline constexpr const char16_t* c_individualName = u"individualName";
inline constexpr const char16_t* c_positionName = u"positionName";
inline constexpr const char16_t* c_phone = u"phone";
inline constexpr const char16_t* c_facsimile = u"facsimile";
inline constexpr const char16_t* c_deliveryPoint = u"deliveryPoint";
// This is one of three keys for a similar address part, next to stateOrProvince in
// c_wms_stateOrProvince and province in c_wcs_province. They are separate entries.
inline constexpr const char16_t* c_administrativeArea = u"administrativeArea";
inline constexpr const char16_t* c_postalCode = u"postalCode";
inline constexpr const char16_t* c_electronicMailAddress = u"electronicMailAddress";
inline constexpr const char16_t* c_hoursOfService = u"hoursOfService";
inline constexpr const char16_t* c_contactInstructions = u"contactInstructions";
inline constexpr const char16_t* c_role = u"role";
inline constexpr const char16_t* c_wcs_keywords = u"keywords";
// Same text as c_maxImageWidth. Writing through one constant and then the other into the same
// text-keyed set touches a single entry, so the two cannot hold different widths there.
inline constexpr const char16_t* c_wcs_maxImageWidth = u"maxImageWidth";
inline constexpr const char16_t* c_wcs_maxImageHeight = u"maxImageHeight";
inline constexpr const char16_t* c_wcs_providerWebsite = u"providerWebsite";
inline constexpr const char16_t* c_wcs_responsiblePerson = u"responsiblePerson";
inline constexpr const char16_t* c_wcs_responsiblePosition = u"responsiblePosition";
inline constexpr const char16_t* c_wcs_fax = u"fax";
inline constexpr const char16_t* c_wcs_email = u"email";
inline constexpr const char16_t* c_wcs_province = u"province";
inline constexpr const char16_t* c_wcs_zipcode = u"zipcode";
// Singular and in another word order than hoursOfService in c_hoursOfService, so neither key finds
// the other's value.
inline constexpr const char16_t* c_wcs_serviceHour = u"serviceHour";
// Same text as c_contactInstructions, but nothing ties the two declarations together: changing the
// spelling in one leaves the other with the old key.
inline constexpr const char16_t* c_wcs_contactInstructions = u"contactInstructions";
inline constexpr const char16_t* c_na_saveLayerOnServerWhenError = u"saveLayerOnServerWhenError";
inline constexpr const char16_t* c_na_defaultOutputGeometryPrecision =
    u"defaultOutputGeometryPrecision";
// The unit is an entry of its own, and its key is the number's key with Units appended. The
// distance, time and length keys below follow the same pattern. Change or copy the number and its
// unit together, or the number is read in the wrong unit.
inline constexpr const char16_t* c_na_defaultOutputGeometryPrecisionUnits =
    u"defaultOutputGeometryPrecisionUnits";
// The first 21 units equal those of saveLayerOnServerWhenError. The keys part at D against E, so
// WideCompare of this key with that one returns -1.
inline constexpr const char16_t* c_na_saveLayerOnServerWhenDebugging =
    u"saveLayerOnServerWhenDebugging";
inline constexpr const char16_t* c_na_allowSaveLayerOnServer = u"allowSaveLayerOnServer";
// Only the c_na_ of the constant's name is dropped; the na at the start of the text is part of the
// key.
inline constexpr const char16_t* c_na_naLayerDir = u"naLayerDir";
inline constexpr const char16_t* c_na_ignoreNetworkLocationFields = u"ignoreNetworkLocationFields";
// From here on the group name is part of the text. The groups route, serviceArea, closestFacility,
// oDCostMatrix, vRP and locationAllocation each have their own three barrier keys and their own
// distance key with its unit, so a value set for one group is not found under another.
inline constexpr const char16_t* c_na_route_MaxBarriers = u"route_MaxBarriers";
inline constexpr const char16_t* c_na_route_MaxFeaturesInLineBarriers =
    u"route_MaxFeaturesInLineBarriers";
inline constexpr const char16_t* c_na_route_MaxFeaturesInPolygonBarriers =
    u"route_MaxFeaturesInPolygonBarriers";
// Only the route group has a key with this ending; a loop that puts each group name before a
// common list of endings must leave it out.
inline constexpr const char16_t* c_na_route_AllowTimeWindows = u"route_AllowTimeWindows";
inline constexpr const char16_t* c_na_route_MaxStops = u"route_MaxStops";
inline constexpr const char16_t* c_na_route_ForceHierarchyBeyondDistance =
    u"route_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_route_ForceHierarchyBeyondDistanceUnits =
    u"route_ForceHierarchyBeyondDistanceUnits";
inline constexpr const char16_t* c_na_serviceArea_MaxBarriers = u"serviceArea_MaxBarriers";
inline constexpr const char16_t* c_na_serviceArea_MaxFeaturesInLineBarriers =
    u"serviceArea_MaxFeaturesInLineBarriers";
inline constexpr const char16_t* c_na_serviceArea_MaxFeaturesInPolygonBarriers =
    u"serviceArea_MaxFeaturesInPolygonBarriers";
inline constexpr const char16_t* c_na_serviceArea_MaxFacilities = u"serviceArea_MaxFacilities";
// The break value has three variants, Time, Length and Other, set off by a second underscore. Cut
// a key at the first underscore to get its group: here that gives serviceArea, while the last
// underscore would give serviceArea_MaxBreakValue.
inline constexpr const char16_t* c_na_serviceArea_MaxBreakValue_Time =
    u"serviceArea_MaxBreakValue_Time";
inline constexpr const char16_t* c_na_serviceArea_MaxBreakValue_TimeUnits =
    u"serviceArea_MaxBreakValue_TimeUnits";
inline constexpr const char16_t* c_na_serviceArea_MaxBreakValue_Length =
    u"serviceArea_MaxBreakValue_Length";
inline constexpr const char16_t* c_na_serviceArea_MaxBreakValue_LengthUnits =
    u"serviceArea_MaxBreakValue_LengthUnits";
// Time and Length have a matching Units key, but Other has none, so code that appends Units by
// rule must skip it. The same holds for serviceArea_ForceHierarchyBeyondOther.
inline constexpr const char16_t* c_na_serviceArea_MaxBreakValue_Other =
    u"serviceArea_MaxBreakValue_Other";
// Only the serviceArea group has hierarchy keys for Time and Other; the other five groups have
// Distance and its unit alone.
inline constexpr const char16_t* c_na_serviceArea_ForceHierarchyBeyondTime =
    u"serviceArea_ForceHierarchyBeyondTime";
inline constexpr const char16_t* c_na_serviceArea_ForceHierarchyBeyondTimeUnits =
    u"serviceArea_ForceHierarchyBeyondTimeUnits";
inline constexpr const char16_t* c_na_serviceArea_ForceHierarchyBeyondDistance =
    u"serviceArea_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_serviceArea_ForceHierarchyBeyondDistanceUnits =
    u"serviceArea_ForceHierarchyBeyondDistanceUnits";
inline constexpr const char16_t* c_na_serviceArea_ForceHierarchyBeyondOther =
    u"serviceArea_ForceHierarchyBeyondOther";
inline constexpr const char16_t* c_na_closestFacility_MaxBarriers = u"closestFacility_MaxBarriers";
inline constexpr const char16_t* c_na_closestFacility_MaxIncidents =
    u"closestFacility_MaxIncidents";
inline constexpr const char16_t* c_na_closestFacility_MaxFeaturesInLineBarriers =
    u"closestFacility_MaxFeaturesInLineBarriers";
// closestFacility_MaxFacilities, 29 units long, is a complete prefix of this key. They are two
// separate entries, so a comparison must not stop after those 29 units.
inline constexpr const char16_t* c_na_closestFacility_MaxFacilitiesToFind =
    u"closestFacility_MaxFacilitiesToFind";
inline constexpr const char16_t* c_na_closestFacility_MaxFeaturesInPolygonBarriers =
    u"closestFacility_MaxFeaturesInPolygonBarriers";
inline constexpr const char16_t* c_na_closestFacility_MaxFacilities =
    u"closestFacility_MaxFacilities";
inline constexpr const char16_t* c_na_closestFacility_ForceHierarchyBeyondDistance =
    u"closestFacility_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_closestFacility_ForceHierarchyBeyondDistanceUnits =
    u"closestFacility_ForceHierarchyBeyondDistanceUnits";
// The group name starts with a small o before a capital D. A key built from the spelling
// ODCostMatrix already differs from this one at its first unit under WideCompare, and only a
// comparison that folds case accepts it.
inline constexpr const char16_t* c_na_oDCostMatrix_MaxBarriers = u"oDCostMatrix_MaxBarriers";
inline constexpr const char16_t* c_na_oDCostMatrix_MaxFeaturesInLineBarriers =
    u"oDCostMatrix_MaxFeaturesInLineBarriers";
// As with the closestFacility keys, the shorter oDCostMatrix_MaxDestinations is a complete prefix
// of this key and a separate entry.
inline constexpr const char16_t* c_na_oDCostMatrix_MaxDestinationsToFind =
    u"oDCostMatrix_MaxDestinationsToFind";
inline constexpr const char16_t* c_na_oDCostMatrix_MaxFeaturesInPolygonBarriers =
    u"oDCostMatrix_MaxFeaturesInPolygonBarriers";
inline constexpr const char16_t* c_na_oDCostMatrix_MaxDestinations =
    u"oDCostMatrix_MaxDestinations";
inline constexpr const char16_t* c_na_oDCostMatrix_MaxOrigins = u"oDCostMatrix_MaxOrigins";
inline constexpr const char16_t* c_na_oDCostMatrix_ForceHierarchyBeyondDistance =
    u"oDCostMatrix_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_oDCostMatrix_ForceHierarchyBeyondDistanceUnits =
    u"oDCostMatrix_ForceHierarchyBeyondDistanceUnits";
// Only the first letter of vRP is small, so both VRP and vrp fail an exact comparison with the
// keys of this group.
inline constexpr const char16_t* c_na_vRP_MaxBarriers = u"vRP_MaxBarriers";
inline constexpr const char16_t* c_na_vRP_MaxFeaturesInLineBarriers =
    u"vRP_MaxFeaturesInLineBarriers";
inline constexpr const char16_t* c_na_vRP_MaxFeaturesInPolygonBarriers =
    u"vRP_MaxFeaturesInPolygonBarriers";
inline constexpr const char16_t* c_na_vRP_MaxOrders = u"vRP_MaxOrders";
inline constexpr const char16_t* c_na_vRP_MaxRoutes = u"vRP_MaxRoutes";
inline constexpr const char16_t* c_na_vRP_ForceHierarchyBeyondDistance =
    u"vRP_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_vRP_ForceHierarchyBeyondDistanceUnits =
    u"vRP_ForceHierarchyBeyondDistanceUnits";
// The group name stands twice in each declaration, in the constant's name and in the text, and the
// compiler does not check one against the other. A declaration copied from the vRP group with only
// its name changed would build and still look up vRP_MaxBarriers.
inline constexpr const char16_t* c_na_locationAllocation_MaxBarriers =
    u"locationAllocation_MaxBarriers";
inline constexpr const char16_t* c_na_locationAllocation_MaxFeaturesInLineBarriers =
    u"locationAllocation_MaxFeaturesInLineBarriers";
inline constexpr const char16_t* c_na_locationAllocation_MaxFeaturesInPolygonBarriers =
    u"locationAllocation_MaxFeaturesInPolygonBarriers";
inline constexpr const char16_t* c_na_locationAllocation_MaxDemandPoints =
    u"locationAllocation_MaxDemandPoints";
// The ending MaxFacilities also occurs in the serviceArea and closestFacility groups, so only the
// part before the underscore tells these keys apart.
inline constexpr const char16_t* c_na_locationAllocation_MaxFacilities =
    u"locationAllocation_MaxFacilities";
inline constexpr const char16_t* c_na_locationAllocation_ForceHierarchyBeyondDistance =
    u"locationAllocation_ForceHierarchyBeyondDistance";
inline constexpr const char16_t* c_na_locationAllocation_ForceHierarchyBeyondDistanceUnits =
    u"locationAllocation_ForceHierarchyBeyondDistanceUnits";
inline constexpr const char16_t* c_wps_keywordsType = u"keywordsType";
inline constexpr const char16_t* c_wps_profile = u"profile";
// Singular, unlike c_fees. WideCompare(c_wps_fee, c_fees) passes f, e and e, then meets the
// terminator against s and returns -1, so a value stored under one key is not found under the
// other.
inline constexpr const char16_t* c_wps_fee = u"fee";

}  // namespace ltv::platform::ServiceConstants
