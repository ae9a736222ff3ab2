// SVCExtension: one server object extension of a service in a definition.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCExtension.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// An extension entry: its type name, whether it is enabled, and two property sets.
class SVCExtension final
    : public ComObject<SVCExtension, ISVCExtension, detail::ModelCloneStubs, IXMLSerialize> {
 public:
  // Lets code that knows only the C++ type reach the COM class id.
  static constexpr const CLSID& kClsid = CLSID_SVCExtension;
  // `outer` is the controlling object when this one is aggregated; NULL means it stands alone.
  explicit SVCExtension(IUnknown* outer = nullptr);

  HRESULT get_Enabled(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_enabled, outValue);
  }
  // VARIANT_BOOL is a 16-bit COM flag whose true value is -1, not 1, so pass VARIANT_TRUE.
  HRESULT put_Enabled(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_enabled, value);
  }
  // The property set exists from construction on, so a new entry has one to fill before any
  // put_Info.
  HRESULT get_Info(IPropertySet** outValue) override {
    return detail::GetModelObject(m_info, outValue);
  }
  HRESULT put_Info(IPropertySet* value) override { return detail::PutModelObject(m_info, value); }
  HRESULT get_Props(IPropertySet** outValue) override {
    return detail::GetModelObject(m_props, outValue);
  }
  HRESULT put_Props(IPropertySet* value) override { return detail::PutModelObject(m_props, value); }
  HRESULT get_TypeName(BSTR* outValue) override {
    return detail::GetModelText(m_typeName, outValue);
  }
  HRESULT put_TypeName(BSTR value) override { return detail::PutModelText(m_typeName, value); }

  // Hands the concrete object to the shared helper, which needs the real type rather than an
  // interface.
  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT CopyInto(SVCExtension& copy) const;

 private:
  // Private, so outside code can neither delete an entry nor place one on the stack; its life
  // follows the reference count.
  ~SVCExtension() override = default;

  Bstr m_typeName{u""};
  ComPtr<IPropertySet> m_info;
  ComPtr<IPropertySet> m_props;
  VARIANT_BOOL m_enabled = VARIANT_FALSE;
};

}  // namespace ltv
