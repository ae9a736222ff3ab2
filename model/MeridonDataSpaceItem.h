// MeridonDataSpaceItem: a data item registered with a Meridon site.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonDataSpaceItem.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of a data item registered with a Meridon site; it stores and hands out what it is
// given.
class MeridonDataSpaceItem final : public ComObject<MeridonDataSpaceItem, IMeridonDataSpaceItem> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonDataSpaceItem;

  explicit MeridonDataSpaceItem(IUnknown* outer = nullptr);

  HRESULT get_Id(BSTR* outId) override;
  HRESULT put_Id(BSTR id) override;
  HRESULT get_Type(LONG* outType) override;
  HRESULT put_Type(LONG type) override;
  HRESULT get_Path(BSTR* outPath) override;
  HRESULT put_Path(BSTR path) override;
  HRESULT get_ClientPath(BSTR* outClientPath) override;
  HRESULT put_ClientPath(BSTR clientPath) override;
  HRESULT get_Info(IPropertySet** outInfo) override;
  HRESULT put_Info(IPropertySet* info) override;
  HRESULT get_Provider(BSTR* outProvider) override;
  HRESULT put_Provider(BSTR provider) override;
  HRESULT get_InfoObject(IJsonObject** outInfoObject) override;
  HRESULT put_InfoObject(IJsonObject* infoObject) override;
  HRESULT put_References(IEnumBSTR* references) override;
  HRESULT get_References(IEnumBSTR** outReferences) override;

 private:
  ~MeridonDataSpaceItem() override = default;

  Bstr m_id{u""};
  LONG m_type = 0;
  Bstr m_path{u""};
  Bstr m_clientPath{u""};
  ComPtr<IPropertySet> m_info;
  Bstr m_provider{u""};
  ComPtr<IJsonObject> m_infoObject;
  std::vector<Bstr> m_references;
};

}  // namespace ltv
