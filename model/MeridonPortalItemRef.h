// MeridonPortalItemRef: a reference to a portal item of a site service.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonPortalItemRef.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/com/IClone.h"

namespace ltv {

// A plain value object: item id, type and derived text; copied, assigned and compared.
class MeridonPortalItemRef final
    : public ComObject<MeridonPortalItemRef, IMeridonPortalItemRef, IClone> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonPortalItemRef;
  explicit MeridonPortalItemRef(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_ItemID(BSTR* outItemId) override;
  HRESULT put_ItemID(BSTR itemId) override;
  HRESULT get_Type(BSTR* outType) override;
  HRESULT put_Type(BSTR type) override;
  HRESULT get_Derived(BSTR* outDerived) override;
  HRESULT put_Derived(BSTR derived) override;

  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  ~MeridonPortalItemRef() override = default;

  Bstr m_itemId{u""};
  Bstr m_type{u""};
  Bstr m_derived{u"false"};
};

}  // namespace ltv
