// CServerObjectConfigurationBase: named-object lookup and replacement.
#include "model/CServerObjectConfigurationBase.h"

#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "model/ModelHelpers.h"
#include "platform/com/ComApi.h"

namespace ltv {

using detail::NameKey;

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

HRESULT CServerObjectConfigurationBase::PutNamedObject(BSTR name, IUnknown* object,
                                                       NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name);
  RETURN_IF_NULL_ARG(object);
  const platform::String key = NameKey(name);
  IUnknown* held = nullptr;
  if (table.Lookup(key, held) && held) {
    const ComPtr<IUnknown> heldIdentity = TryAs<IUnknown>(held);
    const ComPtr<IUnknown> givenIdentity = TryAs<IUnknown>(object);
    if (heldIdentity.Get() == givenIdentity.Get()) return S_OK;
  }
  HoldNamedObject(table, key, object);
  if (held) held->Release();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

void CServerObjectConfigurationBase::HoldNamedObject(NamedObjectTable& table,
                                                     const platform::String& key,
                                                     IUnknown* object) {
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
  table.RemoveAll();
}

}  // namespace ltv
