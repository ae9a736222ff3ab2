// ServiceDescription: one entry of a site's service catalog, with its stream and XML forms.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IServiceDescription3.h"
#include "connection/CatalogValue.h"
#include "frame/Bstr.h"
#include "platform/data/INoPersistInLintraDocument.h"

namespace ltv {

// A service's name, type, URL, parent type, capabilities and description as the catalog sent
// them; written to streams (version 3) and to XML documents of every version.
class ServiceDescription final
    : public CatalogValue<ServiceDescription, IServiceDescription3, INoPersistInLintraDocument> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ServiceDescription;

  explicit ServiceDescription(IUnknown* outer = nullptr) : CatalogValue(outer) {}

  // IServiceDescription .. IServiceDescription3
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Type(BSTR* outType) override;
  HRESULT put_Type(BSTR type) override;
  HRESULT get_Url(BSTR* outUrl) override;
  HRESULT put_Url(BSTR url) override;
  HRESULT get_ParentType(BSTR* outParentType) override;
  HRESULT put_ParentType(BSTR parentType) override;
  HRESULT get_Capabilities(BSTR* outCapabilities) override;
  HRESULT put_Capabilities(BSTR capabilities) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  // IPersistStream
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;

 private:
  ~ServiceDescription() override = default;
  HRESULT Put(Bstr& field, BSTR text);

  Bstr m_name{u""};
  Bstr m_type{u""};
  Bstr m_parentType{u""};
  Bstr m_capabilities{u""};
  Bstr m_url{u""};
  Bstr m_description{u""};
};

}  // namespace ltv
