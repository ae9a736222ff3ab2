// LTVServerObjectExtension and LTVEnumServerObjectExtension: the enabled extensions of a site's
// services, as the connection lists them.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVEnumServerObjectExtension.h"
#include "LTVClient/connection/ILTVServerObjectExtension.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/HeapArray.h"

namespace ltv {

// An extension type with the name and type of the service it extends, and a caller's tag.
class LTVServerObjectExtension final
    : public ComObject<LTVServerObjectExtension, ILTVServerObjectExtension> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVServerObjectExtension;
  explicit LTVServerObjectExtension(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT get_ServerObjectName(BSTR* outName) override;
  HRESULT put_ServerObjectName(BSTR name) override;
  HRESULT get_ServerObjectType(BSTR* outType) override;
  HRESULT put_ServerObjectType(BSTR type) override;
  HRESULT get_Tag(BSTR* outTag) override;
  HRESULT put_Tag(BSTR tag) override;

 private:
  ~LTVServerObjectExtension() override = default;

  Bstr m_typeName;
  Bstr m_serverObjectType;
  Bstr m_serverObjectName;
  Bstr m_tag;
};

// The extensions in the order added; Next hands them out, Reset starts again.
class LTVEnumServerObjectExtension final
    : public ComObject<LTVEnumServerObjectExtension, ILTVEnumServerObjectExtension> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVEnumServerObjectExtension;
  explicit LTVEnumServerObjectExtension(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT Next(ILTVServerObjectExtension** outItem) override;
  HRESULT Reset() override;

  // Appends `extension` (a reference is kept); the cursor stays, so a walk under way hands it
  // out too. E_POINTER for NULL, E_OUTOFMEMORY when the list cannot grow.
  HRESULT Add(ILTVServerObjectExtension* extension);

 private:
  ~LTVEnumServerObjectExtension() override;

  LONG m_cursor = 0;
  HeapArray<ILTVServerObjectExtension*> m_items;
};

}  // namespace ltv
