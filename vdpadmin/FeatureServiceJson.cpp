// FeatureServiceJson: reading and writing a feature service's JSON.
#include "vdpadmin/FeatureServiceJson.h"

#include <algorithm>
#include <vector>

#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfigurationInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"
#include "platform/core/ServiceConstants.h"

namespace ltv::detail {

using platform::ServiceConstants::c_fs_allowGeometryUpdates;
using platform::ServiceConstants::c_maxRecordCount;

namespace {

// What the service JSON says of a feature service before anything is set.
struct ServiceHeader {
  // Kept beside the two texts because the datasource name is looked up in this same object once
  // the header has been accepted.
  ComPtr<IJsonObject> adminServiceInfo;
  Bstr name;
  // Holds the spelling it was read with. The check against "FeatureServer" ignores letter case, so
  // "featureserver" is passed on unchanged to the setters and to the URL lookup.
  Bstr type;
};

}  // namespace

// "adminServiceInfo" with its "name" and a "FeatureServer" type (`type`, else the JSON's).
static HRESULT ReadHeader(IJsonObject* json, const char16_t* type, ServiceHeader& outHeader) {
  // Both readers call this before they set anything, so a JSON that fails here leaves their target
  // as it was.
  outHeader.adminServiceInfo = FindObject(json, u"adminServiceInfo");
  RETURN_HR_IF(E_FAIL, !outHeader.adminServiceInfo);
  IJsonObject* info = outHeader.adminServiceInfo.Get();
  RETURN_HR_IF(E_FAIL, !FindNonEmptyString(info, u"name", outHeader.name));
  // NULL and an empty text mean the same: the caller names no type and the JSON must supply one. A
  // type given by the caller wins even when the JSON holds a different one.
  if (type && *type) {
    outHeader.type = Bstr(type);
  } else {
    RETURN_HR_IF(E_FAIL, !FindString(info, u"type", outHeader.type));
  }
  // An empty type text also ends here, since it does not equal "FeatureServer".
  RETURN_HR_IF(E_FAIL, !EqualsNoCase(outHeader.type.Get(), u"FeatureServer"));
  return S_OK;
}

// The "name" of "database" / "datasource" in "adminServiceInfo"; false when any is missing.
static bool FindDatasourceName(IJsonObject* adminServiceInfo, Bstr& outName) {
  // Each lookup runs only when the one before it found an object, so a service without a database
  // simply yields false.
  const ComPtr<IJsonObject> database = FindObject(adminServiceInfo, u"database");
  const ComPtr<IJsonObject> datasource =
      database ? FindObject(database.Get(), u"datasource") : nullptr;
  return datasource && FindString(datasource.Get(), u"name", outName);
}

// Only the text "true", in any letter case, turns the switch on. A missing member or any other
// text gives VARIANT_FALSE, so callers cannot tell "absent" from "off".
static VARIANT_BOOL AllowsGeometryUpdates(IJsonObject* json) {
  Bstr text;
  return FindString(json, c_fs_allowGeometryUpdates, text) && EqualsNoCase(text.Get(), u"true")
             ? VARIANT_TRUE
             : VARIANT_FALSE;
}

// Sets "WebCapabilities" in the configuration's information set, giving it one when it has none.
static void SetCapabilities(IServerObjectConfiguration* configuration, const Bstr& capabilities) {
  const ComPtr<IServerObjectConfiguration2> configuration2 =
      TryAs<IServerObjectConfiguration2>(configuration);
  // A configuration without this interface has nowhere to keep capabilities. It is passed over
  // silently and the read goes on.
  if (!configuration2) return;
  ComPtr<IPropertySet> info;
  configuration2->get_Info(info.Put());
  // The result of get_Info is not looked at; a null set is what leads to a new one. The new set
  // must be handed to the configuration, or the property written below would be lost with the
  // local pointer.
  if (!info) {
    if (FAILED(CreatePropertySet(info))) return;
    configuration2->put_Info(info.Get());
  }
  const Bstr key(u"WebCapabilities");
  info->SetProperty(key.Get(), Variant::FromString(capabilities.Get()));
}

// The layers as JSON text and their full extent; E_FAIL for a layer that is not an object. A
// layer counts with all four coordinates (fractions kept) and its minimum not above its maximum;
// whether any layer counted is kept apart from the coordinates, so that no coordinate value, as
// far east, west or north as it lies, reads as "no extent".
static HRESULT ReadLayers(IJsonArray* layers, IVDPServerObjectConfiguration* configuration) {
  Bstr text;
  // The text is stored before the layers are examined, so it stays set even when a later element
  // makes the method fail. A failed conversion only leaves the layers unset.
  if (SUCCEEDED(layers->ToText(0, text.Put()))) configuration->put_Layers(text.Get());
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool counted = false;
  const LONG count = ElementCount(layers);
  for (LONG i = 0; i < count; ++i) {
    const ComPtr<IJsonObject> layer = ElementObject(layers, i);
    // An element that is not an object ends the whole read, while an object without a usable
    // extent is merely skipped below.
    RETURN_HR_IF(E_FAIL, !layer);
    const ComPtr<IJsonObject> extent = FindObject(layer.Get(), u"extent");
    // Fresh variables for each layer: when only some coordinates are found, the partial values are
    // dropped with the layer and never reach the totals.
    double layerXMin = 0, layerYMin = 0, layerXMax = 0, layerYMax = 0;
    if (!extent || !FindDouble(extent.Get(), u"xmin", layerXMin) ||
        !FindDouble(extent.Get(), u"ymin", layerYMin) ||
        !FindDouble(extent.Get(), u"xmax", layerXMax) ||
        !FindDouble(extent.Get(), u"ymax", layerYMax) || layerXMin > layerXMax ||
        layerYMin > layerYMax) {
      continue;
    }
    // The first counted layer sets the totals and later ones widen them. X ranges 5..40 and 10..60
    // give 5..60; taking the minimum with the initial 0 instead would wrongly give 0..60.
    xMin = counted ? std::min(xMin, layerXMin) : layerXMin;
    yMin = counted ? std::min(yMin, layerYMin) : layerYMin;
    xMax = counted ? std::max(xMax, layerXMax) : layerXMax;
    yMax = counted ? std::max(yMax, layerYMax) : layerYMax;
    counted = true;
  }
  // No usable extent is not an error. The configuration's own extent is left untouched instead of
  // being set to 0,0,0,0.
  if (!counted) return S_OK;
  ComPtr<IExtent> full;
  // Built only after the loop, when all layers have been accepted, so a bad layer cannot leave a
  // partial extent behind.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_Extent, full.Put()));
  RETURN_IF_FAILED(full->PutCoords(xMin, yMin, xMax, yMax));
  configuration->put_Extent(full.Get());
  return S_OK;
}

HRESULT ReadServiceConfiguration(IJsonObject* json, const char16_t* type,
                                 IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_FAIL, !json || !configuration);
  ServiceHeader header;
  // The type is checked here, before the first setter, so a service of another kind leaves the
  // configuration unchanged.
  RETURN_IF_FAILED(ReadHeader(json, type, header));
  configuration->put_Name(header.name.Get());
  configuration->put_TypeName(header.type.Get());
  // May be null. Name, type, capabilities and description are still set then; the record limit,
  // geometry switch, datasource and layers are skipped.
  const ComPtr<IVDPServerObjectConfiguration> vdp =
      TryAs<IVDPServerObjectConfiguration>(configuration);
  LONG maxRecordCount = 0;
  // A missing, zero or negative limit is not written, so the configuration keeps the value it
  // already has.
  if (vdp && FindLong(json, c_maxRecordCount, maxRecordCount) && maxRecordCount > 0) {
    vdp->put_MaxRecordCount(maxRecordCount);
  }
  // Written in every case, unlike the record limit: a JSON without the member sets the switch to
  // VARIANT_FALSE.
  if (vdp) vdp->put_AllowGeometryUpdates(AllowsGeometryUpdates(json));
  Bstr text;
  if (FindString(json, u"capabilities", text)) SetCapabilities(configuration, text);
  if (vdp && FindDatasourceName(header.adminServiceInfo.Get(), text)) {
    vdp->put_DatasourceName(text.Get());
  }
  // A spatial data server configuration refuses a description; the result does not matter.
  if (FindString(json, u"serviceDescription", text)) configuration->put_Description(text.Get());
  const ComPtr<IJsonArray> layers = FindArray(json, u"layers");
  // Apart from the header, this is the only step whose failure is returned. It runs last, so the
  // other values are already in place by then.
  if (vdp && layers) RETURN_IF_FAILED(ReadLayers(layers.Get(), vdp.Get()));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT ReadServiceListEntry(IJsonObject* json, IUnknown* connection,
                             IServerObjectConfigurationInfo* entry) try {
  RETURN_HR_IF(E_FAIL, !json || !entry);
  ServiceHeader header;
  // The empty type makes the header reader take the type from the JSON, because a list entry must
  // describe itself.
  RETURN_IF_FAILED(ReadHeader(json, u"", header));
  // Stays 0 when the member is missing, and the test further down then leaves the entry's limit
  // alone. These values are gathered in locals so that the URL can still fail without a
  // half-filled entry.
  LONG maxRecordCount = 0;
  FindLong(json, c_maxRecordCount, maxRecordCount);
  const VARIANT_BOOL allow = AllowsGeometryUpdates(json);
  Bstr datasource;
  FindDatasourceName(header.adminServiceInfo.Get(), datasource);
  Bstr description;
  FindString(json, u"serviceDescription", description);

  const ComPtr<ILTVServerConnectionImpl2> server =
      connection ? TryAs<ILTVServerConnectionImpl2>(connection) : nullptr;
  // A NULL connection and one without the interface both end here, before the entry is touched.
  RETURN_HR_IF(E_FAIL, !server);
  Bstr url;
  RETURN_IF_FAILED(
      server->GetServiceUrl(1, header.name.Get(), header.type.Get(), nullptr, url.Put()));

  // The two interfaces are asked for separately. An entry that answers only this one gets its URL
  // and nothing else, and the call still succeeds.
  if (const ComPtr<IServerObjectConfigurationInfoImpl> withUrl =
          TryAs<IServerObjectConfigurationInfoImpl>(entry)) {
    withUrl->put_URL(url.Get());
  }
  const ComPtr<IVDPServerObjectConfigurationInfo> vdp =
      TryAs<IVDPServerObjectConfigurationInfo>(entry);
  if (!vdp) return S_OK;
  vdp->put_Name(header.name.Get());
  vdp->put_TypeName(header.type.Get());
  // Empty texts and limits that are not positive are left out, so the entry keeps its own values
  // for them.
  if (!description.Empty()) vdp->put_Description(description.Get());
  if (!datasource.Empty()) vdp->put_DatasourceName(datasource.Get());
  if (maxRecordCount > 0) vdp->put_MaxRecordCount(maxRecordCount);
  vdp->put_AllowGeometryUpdates(allow);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Replaces `name` of `json` with a string: removed, then added anew at the end.
static HRESULT ReplaceString(IJsonObject* json, const char16_t* name, BSTR text) {
  // The result of the removal is not checked, so a member that did not exist before is simply
  // added. Only the outcome of the add is returned.
  const Bstr key(name);
  json->RemoveMember(key.Get());
  return json->AddString(key.Get(), text);
}

static HRESULT ReplaceLong(IJsonObject* json, const char16_t* name, LONG value) {
  const Bstr key(name);
  json->RemoveMember(key.Get());
  return json->AddLong(key.Get(), value);
}

// The configuration's "webCapabilities" information when it is a text that is not empty.
static bool FindCapabilities(IServerObjectConfiguration* configuration, Bstr& outText) {
  const ComPtr<IServerObjectConfiguration2> configuration2 =
      TryAs<IServerObjectConfiguration2>(configuration);
  ComPtr<IPropertySet> info;
  if (!configuration2 || FAILED(configuration2->get_Info(info.Put())) || !info) return false;
  const Bstr key(u"webCapabilities");
  Variant value;
  // The type is tested before the text is read, because bstrVal shares its storage with the
  // variant's other values.
  if (FAILED(info->GetProperty(key.Get(), value.Put())) || value.vt != VT_BSTR) return false;
  outText = Bstr(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
  return !outText.Empty();
}

HRESULT UpdateServiceJson(IJsonObject* json, IServerObjectConfiguration* configuration) try {
  RETURN_HR_IF(E_POINTER, !json || !configuration);
  // The name is written into this nested object, while capabilities, limit and switch go into the
  // service object itself. Changes are made one after another in place, so a failure halfway
  // leaves the earlier ones in the JSON.
  const ComPtr<IJsonObject> adminServiceInfo = FindObject(json, u"adminServiceInfo");
  RETURN_HR_IF(E_FAIL, !adminServiceInfo);
  Bstr text;
  if (SUCCEEDED(configuration->get_Name(text.Put())) && !text.Empty()) {
    RETURN_IF_FAILED(ReplaceString(adminServiceInfo.Get(), u"name", text.Get()));
  }
  const ComPtr<IJsonArray> layerArray = FindArray(json, u"layers");
  std::vector<ComPtr<IJsonObject>> layers;
  const LONG count = layerArray ? ElementCount(layerArray.Get()) : 0;
  for (LONG i = 0; i < count; ++i) {
    // Elements that are not objects are passed over here, whereas reading the same array into a
    // configuration fails on them.
    if (ComPtr<IJsonObject> layer = ElementObject(layerArray.Get(), i)) layers.push_back(layer);
  }
  // Without capabilities in the configuration, those in the JSON stay. When there are some, each
  // layer object gets the same text as the service, so the two levels agree.
  if (FindCapabilities(configuration, text)) {
    RETURN_IF_FAILED(ReplaceString(json, u"capabilities", text.Get()));
    for (const ComPtr<IJsonObject>& layer : layers) {
      RETURN_IF_FAILED(ReplaceString(layer.Get(), u"capabilities", text.Get()));
    }
  }
  const ComPtr<IVDPServerObjectConfiguration> vdp =
      TryAs<IVDPServerObjectConfiguration>(configuration);
  if (!vdp) return S_OK;
  LONG maxRecordCount = 0;
  // A limit that is 0, negative or unreadable leaves the JSON's limits alone, for the service and
  // its layers alike.
  if (SUCCEEDED(vdp->get_MaxRecordCount(&maxRecordCount)) && maxRecordCount > 0) {
    RETURN_IF_FAILED(ReplaceLong(json, c_maxRecordCount, maxRecordCount));
    for (const ComPtr<IJsonObject>& layer : layers) {
      RETURN_IF_FAILED(ReplaceLong(layer.Get(), c_maxRecordCount, maxRecordCount));
    }
  }
  VARIANT_BOOL allow = VARIANT_FALSE;
  vdp->get_AllowGeometryUpdates(&allow);
  // Written as text, not as a JSON boolean, which is the form the readers above compare with
  // "true". This member is set on the service only, not on its layers.
  const Bstr allowText(allow == VARIANT_TRUE ? u"true" : u"false");
  return ReplaceString(json, c_fs_allowGeometryUpdates, allowText.Get());
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv::detail
