// SVCConfiguration: one service that a service definition creates on a server.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCConfiguration.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A configuration entry: the service's names and folders and its definition.
class SVCConfiguration final : public ComObject<SVCConfiguration, ISVCConfiguration,
                                                detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCConfiguration;
  // `outer` is the controlling object when this one is aggregated in the COM sense; null makes it
  // stand alone.
  explicit SVCConfiguration(IUnknown* outer = nullptr) : ComObject(outer) {}

  // The six text properties follow one pattern: the member and the caller's argument go to a
  // shared helper. How a null pointer or null text is treated is therefore decided there, for the
  // whole model at once.
  HRESULT get_ID(BSTR* outValue) override { return detail::GetModelText(m_id, outValue); }
  HRESULT put_ID(BSTR value) override { return detail::PutModelText(m_id, value); }
  HRESULT get_Name(BSTR* outValue) override { return detail::GetModelText(m_name, outValue); }
  HRESULT put_Name(BSTR value) override { return detail::PutModelText(m_name, value); }
  // IsHeadlessFeatureService reads this through the interface and takes only "MapServer", in any
  // letter case, for a map service.
  HRESULT get_TypeName(BSTR* outValue) override {
    return detail::GetModelText(m_typeName, outValue);
  }
  HRESULT put_TypeName(BSTR value) override { return detail::PutModelText(m_typeName, value); }
  HRESULT get_ResourceID(BSTR* outValue) override {
    return detail::GetModelText(m_resourceId, outValue);
  }
  HRESULT put_ResourceID(BSTR value) override { return detail::PutModelText(m_resourceId, value); }
  HRESULT get_ServiceFolder(BSTR* outValue) override {
    return detail::GetModelText(m_serviceFolder, outValue);
  }
  HRESULT put_ServiceFolder(BSTR value) override {
    return detail::PutModelText(m_serviceFolder, value);
  }
  HRESULT get_DataFolder(BSTR* outValue) override {
    return detail::GetModelText(m_dataFolder, outValue);
  }
  HRESULT put_DataFolder(BSTR value) override { return detail::PutModelText(m_dataFolder, value); }
  // Serialize fetches the definition through this getter too, so a change here also changes what
  // is written to the XML.
  HRESULT get_Definition(ISVCConfigurationDefinition** outValue) override {
    return detail::GetModelObject(m_definition, outValue);
  }
  HRESULT put_Definition(ISVCConfigurationDefinition* value) override {
    return detail::PutModelObject(m_definition, value);
  }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Overwrites all seven members of `copy`. Only the definition can make it fail, so check the
  // result before using the copy.
  HRESULT CopyInto(SVCConfiguration& copy) const;

 private:
  // Private, so that release through the reference count is the way an object ends, not a `delete`
  // in calling code.
  ~SVCConfiguration() override = default;

  Bstr m_id{u""};
  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_resourceId{u""};
  Bstr m_serviceFolder{u""};
  Bstr m_dataFolder{u""};
  // Null until a caller puts a definition or Deserialize loads one; the constructor creates none.
  // Code that reads it has to allow for that, as IsHeadlessFeatureService does.
  ComPtr<ISVCConfigurationDefinition> m_definition;
};

}  // namespace ltv
