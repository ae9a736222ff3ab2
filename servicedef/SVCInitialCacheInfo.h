// SVCInitialCacheInfo: one level of the initial cache of a service definition.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/servicedef/ISVCInitialCacheInfo.h"
#include "frame/ComObject.h"
#include "platform/xml/IXMLSerialize.h"
#include "servicedef/ModelConventions.h"

namespace ltv {

// A cache level: number, scale, estimated size and tile count, and whether the estimate is
// statistical. The tile count travels as decimal text so that all 64 bits survive.
class SVCInitialCacheInfo final : public ComObject<SVCInitialCacheInfo, ISVCInitialCacheInfo,
                                                   detail::ModelCloneStubs, IXMLSerialize> {
 public:
  // The class id as a static member, reachable from the type without an instance.
  static constexpr const CLSID& kClsid = CLSID_SVCInitialCacheInfo;
  explicit SVCInitialCacheInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_LevelID(LONG* outValue) override {
    return detail::GetModelValue(m_levelId, outValue);
  }
  // The level number is the entry's own value; it is not tied here to the position in a
  // collection.
  HRESULT put_LevelID(LONG value) override { return detail::PutModelValue(m_levelId, value); }
  HRESULT get_Scale(double* outValue) override { return detail::GetModelValue(m_scale, outValue); }
  HRESULT put_Scale(double value) override { return detail::PutModelValue(m_scale, value); }
  HRESULT get_Size(double* outValue) override { return detail::GetModelValue(m_size, outValue); }
  HRESULT put_Size(double value) override { return detail::PutModelValue(m_size, value); }
  // Tells how to take the size and the tile count; setting it changes neither of them.
  HRESULT get_IsStatisticalEstimate(VARIANT_BOOL* outValue) override {
    return detail::GetModelValue(m_isStatisticalEstimate, outValue);
  }
  HRESULT put_IsStatisticalEstimate(VARIANT_BOOL value) override {
    return detail::PutModelValue(m_isStatisticalEstimate, value);
  }
  // Reads the same member as get_NumberOfTiles, so text and number cannot drift apart. Serialize
  // writes this form.
  HRESULT get_NumberOfTilesText(BSTR* outValue) override;
  // Takes the lenient route: unreadable text becomes 0 and too large a number the 64-bit limit,
  // both with S_OK.
  HRESULT put_NumberOfTilesText(BSTR value) override;
  HRESULT get_NumberOfTiles(LONGLONG* outValue) override {
    return detail::GetModelValue(m_numberOfTiles, outValue);
  }
  // Refuses a negative number with E_INVALIDARG and then keeps the old count; 0 is accepted.
  HRESULT put_NumberOfTiles(LONGLONG value) override;

  HRESULT Clone(IClone** outCopy) override { return detail::CloneModel(*this, outCopy); }
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;

  // Copies plain values only, so it cannot fail halfway.
  HRESULT CopyInto(SVCInitialCacheInfo& copy) const;

 private:
  ~SVCInitialCacheInfo() override = default;

  LONG m_levelId = 0;
  double m_scale = 0.0;
  double m_size = 0.0;
  VARIANT_BOOL m_isStatisticalEstimate = VARIANT_FALSE;
  // A LONG would stop at 2147483647, hence the 64-bit type.
  LONGLONG m_numberOfTiles = 0;
};

}  // namespace ltv
