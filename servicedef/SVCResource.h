// SVCResource: a resource of a service, the only server item with a staging path.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCResource.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A resource entry of a manifest, with the ids of its datasets and a client name.
class SVCResource final : public ComObject<SVCResource, ISVCResource, detail::ServerItem,
                                           detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCResource;
  explicit SVCResource(IUnknown* outer = nullptr) : ComObject(outer) { EnableStagingPath(); }

  HRESULT get_DatasetIDs(IStringList** outValue) override {
    return detail::GetModelObject(m_datasetIds, outValue);
  }
  HRESULT put_DatasetIDs(IStringList* value) override {
    return detail::PutModelObject(m_datasetIds, value);
  }
  HRESULT get_ClientName(BSTR* outValue) override {
    return detail::GetModelText(m_clientName, outValue);
  }
  HRESULT put_ClientName(BSTR value) override { return detail::PutModelText(m_clientName, value); }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT CopyInto(SVCResource& copy) const;

 private:
  ~SVCResource() override = default;

  Bstr m_clientName{u""};
  ComPtr<IStringList> m_datasetIds;
};

}  // namespace ltv
