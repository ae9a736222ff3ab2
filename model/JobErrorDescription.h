// JobErrorDescription: one failed task of a job.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobErrorDescription.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of one failed task of a job; it stores and hands out what it is given.
class JobErrorDescription final : public ComObject<JobErrorDescription, IJobErrorDescription> {
 public:
  static constexpr const CLSID& kClsid = CLSID_JobErrorDescription;

  explicit JobErrorDescription(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Level(BSTR* outLevel) override;
  HRESULT put_Level(BSTR level) override;
  HRESULT get_AuxValue(DOUBLE* outAuxValue) override;
  HRESULT put_AuxValue(DOUBLE auxValue) override;
  HRESULT get_SubmitTime(BSTR* outSubmitTime) override;
  HRESULT put_SubmitTime(BSTR submitTime) override;
  HRESULT get_Message(BSTR* outMessage) override;
  HRESULT put_Message(BSTR message) override;
  HRESULT get_Extent(IExtent** outExtent) override;
  HRESULT putref_Extent(IExtent* extent) override;

 private:
  ~JobErrorDescription() override = default;

  Bstr m_level{u""};
  DOUBLE m_auxValue = 0.0;
  Bstr m_submitTime{u""};
  Bstr m_message{u""};
  ComPtr<IExtent> m_extent;
};

}  // namespace ltv
