// The installed catalog's types, as the portal and spatial data server administrations give them.
#include "frame/ServerObjectAdminSlots.h"

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

// A fresh catalog reads the catalog file anew, so the types follow the installed file.
static HRESULT RenewCatalog(ComPtr<IMeridonDefaultServerTypes>& held) {
  held = nullptr;
  return BqCreateInstance(CLSID_MeridonDefaultServerTypes, held.Put());
}

HRESULT CatalogServerObjectTypes(ComPtr<IMeridonDefaultServerTypes>& held,
                                 IEnumServerObjectType** outTypes) {
  RETURN_IF_FAILED(RenewCatalog(held));
  return held->GetServerObjectTypes(outTypes);
}

HRESULT CatalogExtensionTypes(ComPtr<IMeridonDefaultServerTypes>& held, BSTR typeName,
                              IEnumServerObjectExtensionType** outTypes) {
  RETURN_IF_FAILED(RenewCatalog(held));
  return held->GetExtensionTypes(typeName, outTypes);
}

}  // namespace ltv
