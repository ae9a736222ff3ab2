// MeridonServerObjectType: one service (server object) type of the catalog or of a site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerObjectType4.h"
#include "LTVClient/model/IServerObjectTypeImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/com/IClone.h"

namespace ltv {

// A plain value object describing a service type; cloned and assigned, never persisted.
class MeridonServerObjectType final
    : public ComObject<MeridonServerObjectType, IServerObjectType4, IServerObjectTypeImpl, IClone> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectType;

  // Throws HresultException when its property set cannot be created.
  explicit MeridonServerObjectType(IUnknown* outer = nullptr);

  // IServerObjectType
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_CLSID(BSTR* outClsid) override;
  HRESULT put_CLSID(BSTR clsid) override;
  // IServerObjectType2
  HRESULT get_Isolation(LONG* outIsolation) override;
  HRESULT put_Isolation(LONG isolation) override;
  HRESULT get_DisplayName(BSTR* outName) override;
  HRESULT put_DisplayName(BSTR name) override;
  // IServerObjectType3
  HRESULT get_ConfigurationsLimit(LONG* outLimit) override;
  HRESULT put_ConfigurationsLimit(LONG limit) override;
  // IServerObjectType4
  HRESULT put_Info(IPropertySet* info) override;
  HRESULT get_Info(IPropertySet** outInfo) override;
  // IServerObjectTypeImpl
  HRESULT get_CfgFactoryProgID(BSTR* outProgId) override;
  HRESULT put_CfgFactoryProgID(BSTR progId) override;
  HRESULT get_Private(VARIANT_BOOL* outPrivate) override;
  HRESULT put_Private(VARIANT_BOOL isPrivate) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  ~MeridonServerObjectType() override = default;

  ComPtr<IPropertySet> m_info;
  LONG m_isolation = 2;
  VARIANT_BOOL m_private = VARIANT_FALSE;
  LONG m_configurationsLimit = -1;
  Bstr m_clsid{u""};
  Bstr m_cfgFactoryProgId{u""};
  Bstr m_name{u""};
  Bstr m_displayName{u""};
  Bstr m_description{u""};
};

}  // namespace ltv
