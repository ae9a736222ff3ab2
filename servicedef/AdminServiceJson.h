// AdminServiceJson: the plain conversions between property sets, string lists and the JSON
// component that the admin service JSON and the site administration share.
#pragma once

#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "frame/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/data/IJsonArray.h"
#include "platform/data/IJsonObject.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"

namespace ltv {

// A new object with one string member per property of `properties`, in the set's order, named
// with its first letter lower-cased and holding VariantToJSONValue of the value. E_FAIL for
// NULL; the failure of a value that has no JSON text (then no object).
HRESULT PropertySetToJson(IPropertySet* properties, IJsonObject** outJson);

// A new set with the values of `source` under names whose first character is lower-cased; the
// rest of each name and the values (with their types) stay. Nothing happens for a NULL
// argument.
void CopyPropertySetLowerFirst(IPropertySet* source, IPropertySet** outCopy);

// The JSON text of a 16-bit or 32-bit integer, a float, a double or a boolean; a string comes
// back as it is, unquoted. E_FAIL for every other type.
HRESULT VariantToJSONValue(const VARIANT& value, BSTR* outText);

// Sets every member of `json` under its name into `properties`. E_POINTER for a NULL argument.
HRESULT JsonObjectToPropertySet(IJsonObject* json, IPropertySet* properties);

// Writes the admin service JSON members of `configuration` (named `serviceName`, its folder
// left out) into `json`, in the document's order. The first write that fails ends it with that
// failure: the body is then incomplete and must not be sent.
HRESULT WriteConfigurationMembers(IServerObjectConfiguration* configuration,
                                  const OLECHAR* serviceName, IJsonObject* json);

// A new array of the list's strings in order. E_FAIL for NULL.
HRESULT StringListToJsonArray(IStringList* list, IJsonArray** outArray);

// The configuration class of a server type (site, portal, spatial data server); NULL for
// another value.
const CLSID* ConfigurationClassOf(LONG serverType);

// "folder/name", or the name alone for an empty folder.
Bstr JoinFolderAndName(const Bstr& folder, const Bstr& name);

// Calls visit(typeName, enabled) for each extension type name of `names` in order, with the
// flag that `configuration` records for it; no list counts as an empty one. Stops at the first
// failure that visit returns and returns it.
template <class Visit>
HRESULT ForEachExtension(IStringList* names, IServerObjectConfiguration2* configuration,
                         Visit&& visit) {
  LONG count = 0;
  if (names) names->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr typeName;
    names->Element(i, typeName.Put());
    VARIANT_BOOL enabled = VARIANT_FALSE;
    configuration->GetExtensionEnabled(typeName.Get(), &enabled);
    const HRESULT result = visit(typeName, enabled);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace ltv
