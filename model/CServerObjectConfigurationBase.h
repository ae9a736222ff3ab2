// CServerObjectConfigurationBase: the named-object tables shared by the service configurations.
#pragma once

#include "frame/Bstr.h"
#include "frame/HashTable.h"
#include "platform/com/ComTypes.h"
#include "platform/core/String.h"

struct IServerObjectConfiguration;
struct IServerObjectConfiguration2;

namespace ltv {

// Name (compared exactly) to an object reference; the table holds one reference per object.
using NamedObjectTable = HashTable<platform::String, IUnknown*>;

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
