// MeridonServerHelper: a service's run state asked from inside a site's server process.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerHelper.h"
#include "frame/ComObject.h"

namespace ltv {

// Holds nothing: each call opens (or finds in the thread's cache) the in-server connection and
// asks its administration object.
class MeridonServerHelper final : public ComObject<MeridonServerHelper, IServerHelper> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerHelper;

  explicit MeridonServerHelper(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT GetConfigurationStatus(BSTR name, BSTR type,
                                 IServerObjectConfigurationStatus** outStatus) override;

 private:
  ~MeridonServerHelper() override = default;
};

}  // namespace ltv
