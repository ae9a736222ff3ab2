// VDPDataSourceConfiguration: a data source of a spatial data server, as a name and a property set.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/vdpadmin/IVDPDataSourceConfiguration.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// Carries a data source between a host and the administration; the property set is held, not
// copied, so the caller that changes it changes the data source.
class VDPDataSourceConfiguration final
    : public ComObject<VDPDataSourceConfiguration, IVDPDataSourceConfiguration> {
 public:
  static constexpr const CLSID& kClsid = CLSID_VDPDataSourceConfiguration;
  static constexpr const OLECHAR* kClassName = u"VDPDataSourceConfiguration";

  explicit VDPDataSourceConfiguration(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT put_Name(BSTR name) override;
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT get_Properties(IPropertySet** outProperties) override;

 private:
  ~VDPDataSourceConfiguration() override = default;

  Bstr m_name;
  ComPtr<IPropertySet> m_properties;
};

}  // namespace ltv
