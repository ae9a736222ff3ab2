// ServiceDescriptionArray: the ordered entries of a catalog answer, with stream and XML forms.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IServiceDescriptionArray.h"
#include "connection/CatalogValue.h"

namespace ltv {

// Holds one reference on each entry; its XML form is "ArrayOfServiceDescription".
class ServiceDescriptionArray final
    : public CatalogValue<ServiceDescriptionArray, IServiceDescriptionArray> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ServiceDescriptionArray;

  explicit ServiceDescriptionArray(IUnknown* outer = nullptr) : CatalogValue(outer) {}

  // IServiceDescriptionArray
  HRESULT get_Count(LONG* outCount) override;
  HRESULT get_Element(LONG index, IServiceDescription** outDescription) override;
  HRESULT Add(IServiceDescription* description) override;
  HRESULT Remove(LONG index) override;
  HRESULT RemoveAll() override;
  HRESULT Insert(LONG index, IServiceDescription* description) override;
  HRESULT Replace(LONG index, IServiceDescription* description) override;
  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  // IPersistStream
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;

 private:
  ~ServiceDescriptionArray() override = default;
  bool InRange(LONG index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size();
  }

  std::vector<ComPtr<IServiceDescription>> m_items;
};

}  // namespace ltv
