// MeridonDefaultServerTypes: the catalog of service and extension types read from the
// installation's ServerTypes.dat.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDefaultServerTypes.h"
#include "frame/ComObject.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/StringHashMap.h"
#include "platform/core/String.h"

struct IXmlReader;

namespace ltv {

// Reads the installed catalog once, at creation, and answers which service types there are and
// which extension types belong to a service type.
class MeridonDefaultServerTypes final
    : public ComObject<MeridonDefaultServerTypes, IMeridonDefaultServerTypes> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonDefaultServerTypes;

  // Reads the catalog file; a catalog that cannot be read answers E_FAIL to every question.
  explicit MeridonDefaultServerTypes(IUnknown* outer = nullptr);

  HRESULT GetServerObjectTypes(IEnumServerObjectType** outTypes) override;
  HRESULT GetExtensionTypes(BSTR typeName, IEnumServerObjectExtensionType** outTypes) override;

 private:
  ~MeridonDefaultServerTypes() override;

  HRESULT Load() noexcept;
  void ReadServerObjectTypes(IXmlReader* reader);
  bool ReadServerObjectType(IXmlReader* reader, platform::String& currentTypeName);
  HRESULT ReadExtensionTypes(IXmlReader* reader, const platform::String& typeName);

  ComPtr<CEnumServerObjectType> m_types;
  // Type name (exact) to an owned IEnumServerObjectExtensionType reference.
  StringHashMap m_extensionTypes{0, true, 0.667};
  HRESULT m_loadResult = E_FAIL;
};

}  // namespace ltv
