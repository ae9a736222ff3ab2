// CServerObjectConfigurationBase: named-object lookup and replacement.
#include "model/CServerObjectConfigurationBase.h"

#include "frame/ComPtr.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

static platform::String KeyOf(BSTR name) {
  return platform::String(std::u16string(name, SysStringLen(name)));
}

HRESULT CServerObjectConfigurationBase::GetNamedObject(BSTR name, IUnknown** outObject,
                                                       const NamedObjectTable& table) try {
  RETURN_HR_IF(E_INVALIDARG, !name || !*name);
  RETURN_IF_NULL_ARG(outObject);
  *outObject = nullptr;
  IUnknown* held = nullptr;
  if (!table.Lookup(KeyOf(name), held) || !held) return S_FALSE;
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
  const platform::String key = KeyOf(name);
  IUnknown* held = nullptr;
  if (table.Lookup(key, held) && held) {
    const ComPtr<IUnknown> heldIdentity = TryAs<IUnknown>(held);
    const ComPtr<IUnknown> givenIdentity = TryAs<IUnknown>(object);
    if (heldIdentity.Get() == givenIdentity.Get()) return S_OK;
  }
  object->AddRef();
  try {
    table.SetAt(key, object);
  } catch (...) {
    object->Release();
    throw;
  }
  if (held) held->Release();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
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
