// CServerObjectConfigurationBase: the named-object tables shared by the service configurations.
#pragma once

#include <utility>
#include <vector>

#include "frame/Bstr.h"
#include "frame/HashTable.h"
#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

struct IPropertySet;
struct IServerObjectConfiguration;
struct IServerObjectConfiguration2;
struct IStringList;

namespace ltv {

// Name (compared exactly) to an object reference; the table holds one reference per object.
using NamedObjectTable = HashTable<platform::String, IUnknown*>;
// Extension type name (compared exactly) to its enabled flag.
using EnabledTable = HashTable<platform::String, bool>;

// A copy of a table's entries, in the table's iteration order, to walk while the table changes.
template <class V>
std::vector<std::pair<platform::String, V>> TableEntries(
    const HashTable<platform::String, V>& table) {
  std::vector<std::pair<platform::String, V>> entries;
  auto position = table.GetStartPosition();
  while (!position.AtEnd()) {
    platform::String key;
    V value{};
    table.GetNextAssoc(position, key, value);
    entries.emplace_back(std::move(key), value);
  }
  return entries;
}

// The base of the site's, the portal's and the spatial data server's service configurations:
// reading and replacing the objects of a named-object table.
class CServerObjectConfigurationBase {
 public:
  virtual ~CServerObjectConfigurationBase() = default;

  // E_INVALIDARG for a NULL or empty name, E_POINTER for a NULL out-pointer; S_FALSE and NULL
  // for a name the table does not hold, else S_OK and the object with a new reference.
  HRESULT GetNamedObject(BSTR name, IUnknown** outObject, const NamedObjectTable& table);
  // E_INVALIDARG for a NULL or empty name, E_POINTER for a NULL object. The same COM object
  // given again changes nothing; another one replaces (and releases) the one held.
  HRESULT PutNamedObject(BSTR name, IUnknown* object, NamedObjectTable& table);
  // The set held for `typeName` as IPropertySet: E_INVALIDARG for a NULL or empty name,
  // E_POINTER for a NULL out-pointer, S_FALSE and NULL for a name not held.
  HRESULT GetNamedSet(BSTR typeName, IPropertySet** outSet, const NamedObjectTable& table);
  // The recorded flag of an extension (VARIANT_FALSE when none is recorded): E_FAIL for a NULL
  // or empty name, E_INVALIDARG for a NULL out-pointer.
  static HRESULT ReadEnabledFlag(const EnabledTable& table, BSTR typeName,
                                 VARIANT_BOOL* outEnabled);
  // Records VARIANT_TRUE as true and any other value as false; E_FAIL for a NULL or empty name.
  static HRESULT RecordEnabledFlag(EnabledTable& table, BSTR typeName, VARIANT_BOOL enabled);
  // A new StringList of the names that have a recorded flag, in the table's order.
  static HRESULT ListExtensionNames(const EnabledTable& table, IStringList** outNames);
  // Gives the copy the same extension sets (shared, not copied) and flags, through its setters.
  static void CopyExtensionsTo(IServerObjectConfiguration2* copy,
                               const NamedObjectTable& properties, const EnabledTable& enabled,
                               const NamedObjectTable& info);
  // For each extension that `enabled` records: the held sets take a copy of the source's sets
  // and `self` records the source's flag. Extensions only the source has are not taken over.
  static void RefreshExtensionsFrom(IServerObjectConfiguration2* source,
                                    IServerObjectConfiguration2* self, const EnabledTable& enabled,
                                    const NamedObjectTable& properties,
                                    const NamedObjectTable& info);
  // Stores `object` (may be NULL) under `key` with a reference of the table's own; what the key
  // held before is not released. Throws std::bad_alloc, holding no new reference then.
  static void HoldNamedObject(NamedObjectTable& table, const platform::String& key,
                              IUnknown* object);
  // Releases every object of the table and empties it.
  static void ReleaseNamedObjects(NamedObjectTable& table);
  // The extension information of a list entry: E_INVALIDARG for a NULL or empty name or a NULL
  // out-pointer; S_FALSE and NULL for a name not recorded, else S_OK and what was recorded (NULL
  // too) with a new reference.
  static HRESULT GetRecordedObject(BSTR name, IUnknown** outObject, const NamedObjectTable& table);
  // Records `object` for a name not recorded yet; the first one stays. E_INVALIDARG for a NULL
  // or empty name or a NULL object.
  static HRESULT RecordFirstObject(BSTR name, IUnknown* object, NamedObjectTable& table);
  // The name, type name, description and pooling of `configuration`, for a list entry; each
  // field is replaced only when its getter succeeds.
  static void ReadEntryTexts(IServerObjectConfiguration* configuration, Bstr& name, Bstr& typeName,
                             Bstr& description, VARIANT_BOOL& pooled);
  // For each extension type that the service-type catalog lists for `typeName` and whose name
  // the table does not hold yet, records the configuration's information of that extension;
  // one the configuration has none of is recorded as NULL with `recordMissing`, else skipped.
  // A NULL configuration records nothing. The catalog's creation failure is returned, E_FAIL
  // when it lists no extension types for the type.
  static HRESULT RecordExtensionInfos(IServerObjectConfiguration2* configuration, BSTR typeName,
                                      NamedObjectTable& table, bool recordMissing);
};

}  // namespace ltv
