// ServerObjectAdminSlots: the error-info answer and the installed catalog's types of the admins.
#include "frame/ServerObjectAdminSlots.h"

#include <algorithm>
#include <iterator>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"

namespace ltv {

bool AdminSupportsErrorInfo(REFIID iid, std::initializer_list<IID> own) {
  static constexpr IID kShared[] = {IID_IServerObjectAdmin, IID_IServerObjectAdmin2,
                                    IID_IServerObjectAdmin3, IID_IServerObjectAdmin4,
                                    IID_IServerObjectAdmin5};
  return std::find(std::begin(kShared), std::end(kShared), iid) != std::end(kShared) ||
         std::find(own.begin(), own.end(), iid) != own.end();
}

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
