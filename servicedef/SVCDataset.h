// SVCDataset: one dataset of a service-definition database.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/IDatasetTypeNames.h"
#include "LTVClient/servicedef/ISVCDataset.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

namespace detail {

// While one lives on a thread, every dataset written or read there shares its one dataset-type
// converter instead of making its own; scopes nest, the outermost converter serves.
class DatasetTypeScope {
 public:
  DatasetTypeScope();
  ~DatasetTypeScope();
  DatasetTypeScope(const DatasetTypeScope&) = delete;
  DatasetTypeScope& operator=(const DatasetTypeScope&) = delete;

  // The converter of the thread's scope; NULL outside any.
  static IDatasetTypeNames* Current();

 private:
  ComPtr<IDatasetTypeNames> m_converter;
  IDatasetTypeNames* m_previous;
};

}  // namespace detail

// A dataset entry; its XML form carries the dataset type as the name that the outside
// dataset-type converter gives.
class SVCDataset final : public ComObject<SVCDataset, ISVCDataset, detail::ServerItem,
                                          detail::ModelCloneStubs, IXMLSerialize> {
 public:
  static constexpr const CLSID& kClsid = CLSID_SVCDataset;
  explicit SVCDataset(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_DatasetType(LONG* outValue) override {
    return detail::GetModelValue(m_datasetType, outValue);
  }
  HRESULT put_DatasetType(LONG value) override {
    return detail::PutModelValue(m_datasetType, value);
  }

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  HRESULT CopyInto(SVCDataset& copy) const;

 private:
  ~SVCDataset() override = default;

  LONG m_datasetType = 1;
};

}  // namespace ltv
