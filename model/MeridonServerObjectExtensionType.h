// MeridonServerObjectExtensionType: one service extension type of the catalog or of a site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectExtensionType3.h"
#include "LTVClient/model/IServerObjectExtensionTypeImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/com/IClone.h"

namespace ltv {

// A plain value object describing a service extension type; a copy shares its two sets.
class MeridonServerObjectExtensionType final
    : public ComObject<MeridonServerObjectExtensionType, IServerObjectExtensionType3,
                       IServerObjectExtensionTypeImpl, IClone> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectExtensionType;

  // Throws HresultException when its property sets cannot be created.
  explicit MeridonServerObjectExtensionType(IUnknown* outer = nullptr);

  // IServerObjectExtensionType
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_ProgID(BSTR* outProgId) override;
  HRESULT put_ProgID(BSTR progId) override;
  // IServerObjectExtensionType2
  HRESULT get_DisplayName(BSTR* outName) override;
  HRESULT put_DisplayName(BSTR name) override;
  // IServerObjectExtensionType3
  HRESULT get_Properties(IPropertySet** outProperties) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT get_Info(IPropertySet** outInfo) override;
  HRESULT put_Info(IPropertySet* info) override;
  HRESULT get_AuxText(BSTR* outText) override;
  HRESULT put_AuxText(BSTR text) override;
  // IServerObjectExtensionTypeImpl
  HRESULT get_Private(VARIANT_BOOL* outPrivate) override;
  HRESULT put_Private(VARIANT_BOOL isPrivate) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  ~MeridonServerObjectExtensionType() override = default;

  ComPtr<IPropertySet> m_properties;
  ComPtr<IPropertySet> m_info;
  VARIANT_BOOL m_private = VARIANT_FALSE;
  Bstr m_progId{u""};
  Bstr m_auxText{u""};
  Bstr m_name{u""};
  Bstr m_displayName{u""};
  Bstr m_description{u""};
};

}  // namespace ltv
