// SVCConfigurationDefinition: what a server needs to run one service of a definition.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCConfigurationDefinition.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A configuration's definition: description, three property sets, recycling, cluster and the
// list of extensions.
class SVCConfigurationDefinition final
    : public ComObject<SVCConfigurationDefinition, ISVCConfigurationDefinition,
                       detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCConfigurationDefinition;
  // Defined in the .cpp because it also creates the extension list, which is ready before a caller
  // sees the object.
  explicit SVCConfigurationDefinition(IUnknown* outer = nullptr);

  HRESULT get_Description(BSTR* outValue) override {
    return detail::GetModelText(m_description, outValue);
  }
  HRESULT put_Description(BSTR value) override {
    return detail::PutModelText(m_description, value);
  }
  HRESULT get_ConfigurationProperties(IPropertySet** outValue) override {
    return detail::GetModelObject(m_configurationProperties, outValue);
  }
  HRESULT put_ConfigurationProperties(IPropertySet* value) override {
    return detail::PutModelObject(m_configurationProperties, value);
  }
  // IsHeadlessFeatureService looks in this set for "WebEnabled". It tests for a null set first,
  // since a new definition has none.
  HRESULT get_Info(IPropertySet** outValue) override {
    return detail::GetModelObject(m_info, outValue);
  }
  HRESULT put_Info(IPropertySet* value) override { return detail::PutModelObject(m_info, value); }
  HRESULT get_Props(IPropertySet** outValue) override {
    return detail::GetModelObject(m_props, outValue);
  }
  HRESULT put_Props(IPropertySet* value) override { return detail::PutModelObject(m_props, value); }
  // The interval is text although the start is a number; nothing in this class parses it, and it
  // goes to the XML as it stands.
  HRESULT get_RecyclingInterval(BSTR* outValue) override {
    return detail::GetModelText(m_recyclingInterval, outValue);
  }
  HRESULT put_RecyclingInterval(BSTR value) override {
    return detail::PutModelText(m_recyclingInterval, value);
  }
  HRESULT get_RecyclingStart(LONG* outValue) override {
    return detail::GetModelValue(m_recyclingStart, outValue);
  }
  // Deserialize stores its number through this setter and returns its failure, so a range check
  // added here would also apply to loaded XML and could stop a load.
  HRESULT put_RecyclingStart(LONG value) override {
    return detail::PutModelValue(m_recyclingStart, value);
  }
  HRESULT get_Extensions(ISVCExtensions** outValue) override {
    return detail::GetModelObject(m_extensions, outValue);
  }
  // Replaces the whole list, including the one the constructor made. Serialize then hands the new
  // pointer to the writer as a non-optional object, unlike the property sets.
  HRESULT put_Extensions(ISVCExtensions* value) override {
    return detail::PutModelObject(m_extensions, value);
  }
  HRESULT get_Cluster(BSTR* outValue) override { return detail::GetModelText(m_cluster, outValue); }
  HRESULT put_Cluster(BSTR value) override { return detail::PutModelText(m_cluster, value); }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Returns at the first property set that fails to copy, which leaves the later sets and the
  // extensions of `copy` as they were. Use the copy only after success.
  HRESULT CopyInto(SVCConfigurationDefinition& copy) const;

 private:
  ~SVCConfigurationDefinition() override = default;

  LONG m_recyclingStart = 0;
  Bstr m_cluster{u""};
  Bstr m_description{u""};
  Bstr m_recyclingInterval{u""};
  // The only one of the four object members that the constructor fills; the three property sets
  // below stay null until they are put or loaded.
  ComPtr<ISVCExtensions> m_extensions;
  ComPtr<IPropertySet> m_configurationProperties;
  ComPtr<IPropertySet> m_info;
  ComPtr<IPropertySet> m_props;
};

}  // namespace ltv
