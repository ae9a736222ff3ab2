// The texts of the slots that do nothing, and the installed catalog's types as the portal and
// spatial data server administrations give them.
#include "frame/ServerObjectAdminSlots.h"

#include <algorithm>
#include <iterator>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "frame/AdminRefusals.h"
#include "frame/Result.h"
#include "platform/com/ComApi.h"
#include "platform/core/String.h"

namespace ltv {

HRESULT ReportUnavailableOperation(HRESULT hr, const char16_t* operation, REFIID iid,
                                   bool notBuilt) try {
  const platform::String text =
      platform::String::Format(notBuilt ? u"%s is not built yet in this version of the library."
                                        : u"%s is not offered by this kind of server.",
                               platform::String(operation ? operation : u""));
  ComPtr<ICreateErrorInfo> creator;
  if (FAILED(CreateErrorInfo(creator.Put())) || !creator) return hr;
  creator->SetGUID(iid);
  creator->SetDescription(const_cast<LPOLESTR>(text.c_str()));
  ComPtr<IErrorInfo> errorInfo;
  if (SUCCEEDED(creator.As(errorInfo.Put()))) SetErrorInfo(0, errorInfo.Get());
  return hr;
} catch (...) {
  // Out of memory for the text: the result stands without it.
  return hr;
}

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
  if (!outTypes) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(RenewCatalog(held));
  return held->GetServerObjectTypes(outTypes);
}

HRESULT CatalogExtensionTypes(ComPtr<IMeridonDefaultServerTypes>& held, BSTR typeName,
                              IEnumServerObjectExtensionType** outTypes) {
  if (!typeName || !*typeName) return RefuseWith(E_FAIL, refusal_texts::kName);
  if (!outTypes) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  RETURN_IF_FAILED(RenewCatalog(held));
  return held->GetExtensionTypes(typeName, outTypes);
}

}  // namespace ltv
