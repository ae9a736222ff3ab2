// JobLevelErrorInfo: the failed tasks of one level of a job and their page cursor.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobLevelErrorInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// A plain holder of the failed tasks of one level of a job and their page cursor; it stores and
// hands out what it is given.
class JobLevelErrorInfo final : public ComObject<JobLevelErrorInfo, IJobLevelErrorInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_JobLevelErrorInfo;

  explicit JobLevelErrorInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT get_Level(BSTR* outLevel) override;
  HRESULT put_Level(BSTR level) override;
  HRESULT get_NextId(BSTR* outNextId) override;
  HRESULT put_NextId(BSTR nextId) override;
  HRESULT get_NumErrorTasks(LONG* outNumErrorTasks) override;
  HRESULT put_NumErrorTasks(LONG numErrorTasks) override;

 private:
  ~JobLevelErrorInfo() override = default;

  Bstr m_level{u""};
  Bstr m_nextId{u"0"};
  LONG m_numErrorTasks = 0;
};

}  // namespace ltv
