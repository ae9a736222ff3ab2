// The web capabilities that a service's other capabilities imply, adjusted before a draft is
// saved.
#include "servicedef/WebCapabilities.h"

#include "LTVClient/servicedef/ISVCExtensions.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "platform/core/DelimitedList.h"
#include "platform/core/String.h"
#include "servicedef/ManifestServiceQueries.h"

namespace ltv::detail {

// Keeps the comma-separated "WebCapabilities" list of a manifest's service consistent with its
// other capabilities. PrepareDraftCapabilities finds the property set that holds the list, lets
// AdjustWebCapabilities edit a copy, and writes the copy back. For a map service the set belongs
// to its "FeatureServer" extension, otherwise to the definition itself. Presence is tested by a
// case-sensitive substring search, while removal compares whole items.
static bool Contains(const std::u16string& list, const char16_t* name) {
  return list.find(name) != std::u16string::npos;
}

// Ignores case and treats a NULL `a` as empty, so a type name that was never filled in matches
// none of the kinds.
static bool Is(const char16_t* a, const char16_t* b) {
  return platform::WideCompareNoCase(a ? a : u"", b) == 0;
}

void AddCapability(const char16_t* name, std::u16string& list) {
  if (Contains(list, name)) return;
  list += u',';
  list += name;
}

void RemoveCapability(const char16_t* name, std::u16string& list) {
  const platform::DelimitedList items(list.c_str(), u",", true, true);
  std::u16string kept;
  for (int i = 0; i < items.Count(); ++i) {
    const platform::String item = items.Get(i);
    if (item == name) continue;
    // The comma goes in front of later items only, so no stray separator remains:
    // "Query,Uploads,Editing" without "Uploads" becomes "Query,Editing".
    if (!kept.empty()) kept += u',';
    kept += item;
  }
  list = kept;
}

bool AdjustWebCapabilities(std::u16string& list, const char16_t* kind) {
  if (!kind) return false;
  const bool hadUploadsOrEditing = Contains(list, u"Uploads") || Contains(list, u"Editing");
  // For example, "Query,Create" becomes "Query,Create,Uploads,Editing", while "Query,Uploads"
  // shrinks to "Query" because nothing in it edits.
  if (Is(kind, u"FeatureServer")) {
    if (Contains(list, u"Create") || Contains(list, u"Delete") || Contains(list, u"Update")) {
      AddCapability(u"Uploads", list);
      AddCapability(u"Editing", list);
    } else if (hadUploadsOrEditing) {
      RemoveCapability(u"Uploads", list);
      RemoveCapability(u"Editing", list);
    }
  } else if (Is(kind, u"GeoDataServer") || Is(kind, u"ImageServer")) {
    const char16_t* needsUploads = Is(kind, u"GeoDataServer") ? u"Replication" : u"Edit";
    if (Contains(list, needsUploads)) {
      AddCapability(u"Uploads", list);
    } else if (hadUploadsOrEditing) {
      RemoveCapability(u"Uploads", list);
    }
  }
  // True also when the kind has no rule or the list did not change; the caller then writes the
  // same text back.
  return true;
}

bool FindFeatureServerExtensionInfo(ISVCConfigurationDefinition* definition,
                                    IPropertySet** outInfo) {
  *outInfo = nullptr;
  ComPtr<ISVCExtensions> extensions;
  if (!definition || FAILED(definition->get_Extensions(extensions.Put())) || !extensions) {
    return false;
  }
  LONG count = 0;
  extensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> extension;
    if (FAILED(extensions->Element(i, extension.Put())) || !extension) continue;
    Bstr type;
    extension->get_TypeName(type.Put());
    if (Is(type.Get(), u"FeatureServer")) {
      extension->get_Info(outInfo);
      return true;
    }
  }
  return false;
}

HRESULT PrepareDraftCapabilities(ISVCManifest* manifest) try {
  RETURN_HR_IF(E_FAIL, !manifest);
  ComPtr<ISVCConfiguration> configuration;
  // Success is judged by the pointer, not by the call's result.
  ServiceUtilities::GetSVCConfigurationFromManifest(manifest, configuration.Put());
  RETURN_HR_IF(E_FAIL, !configuration);
  Bstr type;
  configuration->get_TypeName(type.Put());
  const bool isMap = Is(type.Get(), u"MapServer");
  if (!isMap && !Is(type.Get(), u"FeatureServer") && !Is(type.Get(), u"ImageServer") &&
      !Is(type.Get(), u"GeoDataServer")) {
    return S_OK;
  }
  ComPtr<ISVCConfigurationDefinition> definition;
  configuration->get_Definition(definition.Put());
  RETURN_HR_IF(E_FAIL, !definition);
  ComPtr<IPropertySet> info;
  if (isMap) {
    // The return value is not needed: without such an extension `info` stays NULL and the check
    // below fails the call.
    FindFeatureServerExtensionInfo(definition.Get(), info.Put());
  } else {
    definition->get_Info(info.Put());
  }
  RETURN_HR_IF(E_FAIL, !info);
  Variant value;
  const InlineBstr name(u"WebCapabilities");
  if (FAILED(info->GetProperty(name.Get(), value.Put())) || value.vt != VT_BSTR) {
    // Only a tile-package service may lack the list; S_FALSE tells the caller that nothing was
    // adjusted.
    return ServiceUtilities::IsTPKBasedService(manifest) ? S_FALSE : E_FAIL;
  }
  std::u16string list(Bstr(value.bstrVal).View());
  // A map service is adjusted by the feature-service rules, since its list came from that
  // extension.
  if (AdjustWebCapabilities(list, isMap ? u"FeatureServer" : type.Get())) {
    RETURN_IF_FAILED(info->SetProperty(name.Get(), Variant::FromString(list.c_str())));
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv::detail
