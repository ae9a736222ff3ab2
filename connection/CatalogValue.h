// CatalogValue: the base of the catalog's persistent values (descriptions and their arrays).
#pragma once

#include "frame/ComObject.h"
#include "frame/Stubs.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "platform/data/IPersistStream.h"
#include "platform/xml/IXMLSerialize.h"

namespace ltv {

// Adds the stream, XML and document-version interfaces to `Interfaces`, and answers what the
// catalog values share: the class id, the dirty flag, no size bound, and support at every
// document version above 1 (the oldest has no catalog values).
template <class Derived, class... Interfaces>
class CatalogValue : public ComObject<Derived, Interfaces..., IXMLSerialize, IPersistStream,
                                      IDocumentVersionSupport> {
  using Base =
      ComObject<Derived, Interfaces..., IXMLSerialize, IPersistStream, IDocumentVersionSupport>;

 public:
  HRESULT GetClassID(CLSID* outClsid) override { return Base::GetClassID(outClsid); }
  HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT IsSupportedAtVersion(LONG version, VARIANT_BOOL* outSupported) override {
    if (!outSupported) return E_POINTER;
    *outSupported = version > 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT ConvertToSupportedObject(LONG version, IUnknown** outObject) override {
    return StubNullResult(version, outObject);
  }

 protected:
  explicit CatalogValue(IUnknown* outer) : Base(outer) {}
  ~CatalogValue() override = default;

  bool m_dirty = false;
};

}  // namespace ltv
