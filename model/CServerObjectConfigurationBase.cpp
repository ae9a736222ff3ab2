// CServerObjectConfigurationBase: named-object lookup and replacement.
#include "model/CServerObjectConfigurationBase.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "platform/com/ComApi.h"
#include "platform/com/IClone.h"
#include "platform/data/IPropertySet.h"
#include "platform/data/IStringList.h"

namespace ltv {

using detail::NameKey;

// Reads, replaces, copies and fills name-to-object and name-to-flag tables that the caller owns
// and passes in; no state is kept here. An object entry is a bare pointer that owns one reference:
// HoldNamedObject takes it, PutNamedObject gives back the one it replaces, and ReleaseNamedObjects
// gives back the rest. Lookups hand out a further reference, so a caller's object outlives its
// entry. Methods that return an HRESULT turn exceptions into one, while the void ones let them
// pass to the caller.
HRESULT CServerObjectConfigurationBase::GetNamedObject(BSTR name, IUnknown** outObject,
                                                       const NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name);
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  IUnknown* held = nullptr;
  if (!table.Lookup(NameKey(name), held) || !held) return S_FALSE;
  held->AddRef();
  *outObject = held;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT CServerObjectConfigurationBase::GetNamedSet(BSTR typeName, IPropertySet** outSet,
                                                    const NamedObjectTable& table) {
  RETURN_HR_IF(E_INVALIDARG, !typeName || !*typeName);
  RETURN_IF_NULL_ARG(outSet);
  *outSet = nullptr;
  ComPtr<IUnknown> held;
  const HRESULT hr = GetNamedObject(typeName, held.Put(), table);
  // S_FALSE is a success code but comes with no object, so the test is against S_OK; a FAILED test
  // would go on to query an empty pointer.
  if (hr != S_OK) return hr;
  return held.As(outSet);
}

HRESULT CServerObjectConfigurationBase::ReadEnabledFlag(const EnabledTable& table, BSTR typeName,
                                                        VARIANT_BOOL* outEnabled) try {
  RETURN_HR_IF(E_FAIL, !typeName || !*typeName);
  RETURN_HR_IF(E_INVALIDARG, !outEnabled);
  // A name with no flag and a name recorded as false give the same answer, VARIANT_FALSE with
  // S_OK.
  bool enabled = false;
  *outEnabled = table.Lookup(NameKey(typeName), enabled) && enabled ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT CServerObjectConfigurationBase::RecordEnabledFlag(EnabledTable& table, BSTR typeName,
                                                          VARIANT_BOOL enabled) try {
  RETURN_HR_IF(E_FAIL, !typeName || !*typeName);
  // VARIANT_TRUE is -1, so a caller that passes 1 gets false recorded.
  table.SetAt(NameKey(typeName), enabled == VARIANT_TRUE);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT CServerObjectConfigurationBase::ListExtensionNames(const EnabledTable& table,
                                                           IStringList** outNames) try {
  RETURN_IF_NULL_ARG(outNames);
  *outNames = nullptr;
  ComPtr<IStringList> names;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_StringList, names.Put()));
  // Names whose flag is false are listed too; the flag itself plays no part here.
  for (const auto& [name, enabled] : TableEntries(table)) {
    const Bstr text(name);
    // A failure here drops the partly filled list with its ComPtr, and the caller's pointer stays
    // NULL.
    RETURN_IF_FAILED(names->Add(text.Get()));
  }
  *outNames = names.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

void CServerObjectConfigurationBase::CopyExtensionsTo(IServerObjectConfiguration2* copy,
                                                      const NamedObjectTable& properties,
                                                      const EnabledTable& enabled,
                                                      const NamedObjectTable& info) {
  // The snapshot holds bare pointers without references of its own, so the table must keep its
  // objects until the loop has ended. Setter results are not looked at: an entry the copy refuses
  // does not stop the ones after it.
  for (const auto& [name, object] : TableEntries(properties)) {
    const Bstr key(name);
    if (auto set = TryAs<IPropertySet>(object)) copy->SetExtensionProperties(key.Get(), set.Get());
  }
  for (const auto& [name, flag] : TableEntries(enabled)) {
    const Bstr key(name);
    copy->SetExtensionEnabled(key.Get(), flag ? VARIANT_TRUE : VARIANT_FALSE);
  }
  // Information sets go through their own setter, apart from the properties, because one extension
  // name can have an entry in both tables.
  for (const auto& [name, object] : TableEntries(info)) {
    const Bstr key(name);
    if (auto set = TryAs<IPropertySet>(object)) copy->SetExtensionInfo(key.Get(), set.Get());
  }
}

void CServerObjectConfigurationBase::RefreshExtensionsFrom(IServerObjectConfiguration2* source,
                                                           IServerObjectConfiguration2* self,
                                                           const EnabledTable& enabled,
                                                           const NamedObjectTable& properties,
                                                           const NamedObjectTable& info) {
  // Walking a snapshot lets SetExtensionEnabled on `self` change the flag table while the loop is
  // still running over its names.
  for (const auto& [name, flag] : TableEntries(enabled)) {
    const Bstr key(name);
    // Both tables get the same treatment; the address of the table decides which getter of the
    // source is asked.
    for (const NamedObjectTable* table : {&properties, &info}) {
      ComPtr<IPropertySet> theirs;
      const HRESULT found = table == &properties
                                ? source->GetExtensionProperties(key.Get(), theirs.Put())
                                : source->GetExtensionInfo(key.Get(), theirs.Put());
      IUnknown* ours = nullptr;
      // Nothing is added or removed: a set is refreshed only when both sides have one under this
      // name.
      if (found != S_OK || !theirs || !table->Lookup(name, ours) || !ours) continue;
      const ComPtr<IClone> target = TryAs<IClone>(ours);
      const ComPtr<IClone> theirClone = theirs.TryAs<IClone>();
      // The held object is overwritten in place and not exchanged, so the table's pointer and its
      // reference count stay right, and others holding the same set see the new content.
      if (target && theirClone) target->Assign(theirClone.Get());
    }
    VARIANT_BOOL theirFlag = VARIANT_FALSE;
    // The flag is taken over even when neither set was refreshed; if the source cannot tell it,
    // `self` keeps its own.
    if (SUCCEEDED(source->GetExtensionEnabled(key.Get(), &theirFlag))) {
      self->SetExtensionEnabled(key.Get(), theirFlag);
    }
  }
}

HRESULT CServerObjectConfigurationBase::PutNamedObject(BSTR name, IUnknown* object,
                                                       NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name);
  RETURN_IF_NULL_ARG(object);
  const platform::String key = NameKey(name);
  IUnknown* held = nullptr;
  if (table.Lookup(key, held) && held) {
    // COM promises one fixed pointer per object only for IUnknown obtained by a query. Two
    // interface pointers of the same object may differ, so the raw pointers cannot be compared.
    const ComPtr<IUnknown> heldIdentity = TryAs<IUnknown>(held);
    const ComPtr<IUnknown> givenIdentity = TryAs<IUnknown>(object);
    if (heldIdentity.Get() == givenIdentity.Get()) return S_OK;
  }
  HoldNamedObject(table, key, object);
  // The old reference is given back only after the new entry is stored. If storing throws, the
  // table still has the old object and still owns its reference.
  if (held) held->Release();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

void CServerObjectConfigurationBase::HoldNamedObject(NamedObjectTable& table,
                                                     const platform::String& key,
                                                     IUnknown* object) {
  // The reference is taken before the entry exists, so the table never shows an object it does not
  // own; a throwing SetAt gives it back. A caller must either know that the key is free, as
  // RecordFirstObject does, or release the earlier object itself, as PutNamedObject does.
  if (object) object->AddRef();
  try {
    table.SetAt(key, object);
  } catch (...) {
    if (object) object->Release();
    throw;
  }
}

void CServerObjectConfigurationBase::ReleaseNamedObjects(NamedObjectTable& table) {
  NamedObjectTable::Position position = table.GetStartPosition();
  while (!position.AtEnd()) {
    platform::String key;
    IUnknown* object = nullptr;
    table.GetNextAssoc(position, key, object);
    if (object) object->Release();
  }
  // Once the loop has run, the pointers in the table may be dangling, so nothing may read it
  // before this line. Emptying it also makes a second call harmless, as there is nothing left to
  // release.
  table.RemoveAll();
}

HRESULT CServerObjectConfigurationBase::GetRecordedObject(BSTR name, IUnknown** outObject,
                                                          const NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name || !outObject);
  *outObject = nullptr;
  IUnknown* held = nullptr;
  // Only a missing name gives S_FALSE. A name recorded with NULL gives S_OK and NULL, where
  // GetNamedObject would answer S_FALSE for both.
  if (!table.Lookup(NameKey(name), held)) return S_FALSE;
  if (held) held->AddRef();
  *outObject = held;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT CServerObjectConfigurationBase::RecordFirstObject(BSTR name, IUnknown* object,
                                                          NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name || !object);
  const platform::String key = NameKey(name);
  IUnknown* held = nullptr;
  // An entry that holds NULL counts as recorded too, so a later object does not take its place;
  // the caller gets S_OK either way.
  if (!table.Lookup(key, held)) HoldNamedObject(table, key, object);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

void CServerObjectConfigurationBase::ReadEntryTexts(IServerObjectConfiguration* configuration,
                                                    Bstr& name, Bstr& typeName, Bstr& description,
                                                    VARIANT_BOOL& pooled) {
  Bstr text;
  if (SUCCEEDED(configuration->get_Name(text.Put()))) detail::SetTextField(name, text.Get());
  if (SUCCEEDED(configuration->get_TypeName(text.Put()))) {
    detail::SetTextField(typeName, text.Get());
  }
  if (SUCCEEDED(configuration->get_Description(text.Put()))) {
    detail::SetTextField(description, text.Get());
  }
  // The getter writes to a local, so a failing one cannot disturb the caller's `pooled`.
  VARIANT_BOOL value = VARIANT_FALSE;
  if (SUCCEEDED(configuration->get_IsPooled(&value))) pooled = value;
}

HRESULT CServerObjectConfigurationBase::RecordExtensionInfos(
    IServerObjectConfiguration2* configuration, BSTR typeName, NamedObjectTable& table,
    bool recordMissing) try {
  ComPtr<IMeridonDefaultServerTypes> catalog;
  // The catalog is needed even with a NULL configuration, so its failures are reported in that
  // case too.
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonDefaultServerTypes, catalog.Put()));
  ComPtr<IEnumServerObjectExtensionType> extensionTypes;
  const HRESULT listed = catalog->GetExtensionTypes(typeName, extensionTypes.Put());
  RETURN_HR_IF(E_FAIL, FAILED(listed) || !extensionTypes);
  extensionTypes->Reset();
  ComPtr<IServerObjectExtensionType> extensionType;
  // The end of an enumeration is commonly signalled by S_FALSE, a success code, so only S_OK
  // continues. A failing Next also ends the walk, and what was recorded until then stays.
  while (extensionTypes->Next(extensionType.Put()) == S_OK) {
    Bstr name;
    if (FAILED(extensionType->get_Name(name.Put())) || name.Empty()) continue;
    const platform::String key = name.ToString();
    IUnknown* held = nullptr;
    // A name already in the table, even with NULL, is left alone and the configuration is not
    // asked again, so repeated calls only fill gaps and no held reference is overwritten.
    if (!configuration || table.Lookup(key, held)) continue;
    ComPtr<IPropertySet> extensionInfo;
    configuration->GetExtensionInfo(name.Get(), extensionInfo.Put());
    // The table takes its own reference, as the ComPtr drops its one at the end of the pass. For
    // an extension without information, `recordMissing` makes GetRecordedObject answer S_OK with
    // NULL; without it the answer is S_FALSE.
    if (extensionInfo || recordMissing) HoldNamedObject(table, key, extensionInfo.Get());
  }
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
