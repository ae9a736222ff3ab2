// MeridonDataStoreConfiguration: a Meridon site's data store settings.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDataStoreConfiguration.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of a Meridon site's data store settings; it stores and hands out what it is given.
class MeridonDataStoreConfiguration final
    : public ComObject<MeridonDataStoreConfiguration, IMeridonDataStoreConfiguration> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonDataStoreConfiguration;

  explicit MeridonDataStoreConfiguration(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_BlockDataCopy(VARIANT_BOOL* outBlockDataCopy) override;
  HRESULT put_BlockDataCopy(VARIANT_BOOL blockDataCopy) override;

 private:
  ~MeridonDataStoreConfiguration() override = default;

  VARIANT_BOOL m_blockDataCopy = VARIANT_FALSE;
};

}  // namespace ltv
