// ServerObjectConfigurationInfoBase: the fields and accessors every service-list entry shares.
#pragma once

#include "LTVClient/model/IServerObjectConfigurationInfo2.h"
#include "LTVClient/model/IServerObjectConfigurationInfoImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "model/CServerObjectConfigurationBase.h"
#include "model/ModelHelpers.h"
#include "model/ValueFields.h"

namespace ltv {

// An entry's name, type name, description, pooling, URL and extension information, for the
// entry classes whose own interface `Own` sets them; each class adds its own information sets
// and the filling from a configuration.
template <class Derived, class Own>
class ServerObjectConfigurationInfoBase
    : public ComObject<Derived, Own, IServerObjectConfigurationInfo2,
                       IServerObjectConfigurationInfoImpl> {
 public:
  explicit ServerObjectConfigurationInfoBase(IUnknown* outer)
      : ComObject<Derived, Own, IServerObjectConfigurationInfo2,
                  IServerObjectConfigurationInfoImpl>(outer) {}

  // IServerObjectConfigurationInfo, IServerObjectConfigurationInfo2
  HRESULT get_Name(BSTR* outName) override { return detail::GetTextField(m_name, outName); }
  HRESULT get_TypeName(BSTR* outTypeName) override {
    return detail::GetTextField(m_typeName, outTypeName);
  }
  HRESULT get_Description(BSTR* outDescription) override {
    return detail::GetTextField(m_description, outDescription);
  }
  HRESULT get_IsPooled(VARIANT_BOOL* outPooled) override {
    return detail::GetValueField(m_isPooled, outPooled);
  }
  HRESULT GetExtensionInfo(BSTR typeName, IUnknown** outInfo) override {
    return CServerObjectConfigurationBase::GetRecordedObject(typeName, outInfo, m_extensionInfo);
  }
  // Own
  HRESULT put_Name(BSTR name) override { return detail::SetNameText(m_name, name); }
  HRESULT put_TypeName(BSTR typeName) override {
    return detail::SetNameText(m_typeName, typeName);
  }
  HRESULT put_Description(BSTR description) override {
    return detail::SetPlainText(m_description, description);
  }
  HRESULT put_IsPooled(VARIANT_BOOL pooled) override {
    m_isPooled = pooled;
    return S_OK;
  }
  // IServerObjectConfigurationInfoImpl
  HRESULT put_URL(BSTR url) override { return detail::SetPlainText(m_url, url); }
  HRESULT get_URL(BSTR* outUrl) override { return detail::GetTextField(m_url, outUrl); }

 protected:
  ~ServerObjectConfigurationInfoBase() override {
    CServerObjectConfigurationBase::ReleaseNamedObjects(m_extensionInfo);
  }

  // The first information recorded for an extension type is kept.
  HRESULT RecordExtensionInfo(BSTR typeName, IUnknown* info) {
    return CServerObjectConfigurationBase::RecordFirstObject(typeName, info, m_extensionInfo);
  }

  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_description{u""};
  Bstr m_url{u""};
  VARIANT_BOOL m_isPooled = VARIANT_FALSE;
  // Extension type name (exact) to its information set; a name may be recorded without one.
  NamedObjectTable m_extensionInfo;
};

}  // namespace ltv
