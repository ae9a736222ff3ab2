// MeridonServerConfigStore: a Meridon site's configuration store.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerConfigStore.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of a Meridon site's configuration store; it stores and hands out what it is given.
class MeridonServerConfigStore final
    : public ComObject<MeridonServerConfigStore, IMeridonServerConfigStore> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerConfigStore;

  explicit MeridonServerConfigStore(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Type(LONG* outType) override;
  HRESULT put_Type(LONG type) override;
  HRESULT get_Class(BSTR* outClassName) override;
  HRESULT put_Class(BSTR className) override;
  HRESULT get_ConnectionString(BSTR* outConnectionString) override;
  HRESULT put_ConnectionString(BSTR connectionString) override;

 private:
  ~MeridonServerConfigStore() override = default;

  LONG m_type = 0;
  Bstr m_class{u""};
  Bstr m_connectionString{u""};
};

}  // namespace ltv
