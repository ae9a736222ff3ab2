// JobErrorDescriptions: the failed tasks of a job read so far, page by page.
#pragma once

#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IJobErrorDescriptions.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"

namespace ltv {

// Accumulates the failed tasks of the pages it reads and moves on the cursors of the level error
// infos it was given.
class JobErrorDescriptions final : public ComObject<JobErrorDescriptions, IJobErrorDescriptions> {
 public:
  static constexpr const CLSID& kClsid = CLSID_JobErrorDescriptions;

  explicit JobErrorDescriptions(IUnknown* outer = nullptr) : ComObject(outer) {}

  HRESULT ReadFromJSON(IJsonObject* page) override;
  HRESULT get_AuxText(BSTR* outAuxText) override;
  HRESULT put_AuxText(BSTR auxText) override;
  HRESULT get_AuxValue(LONG* outAuxValue) override;
  HRESULT put_AuxValue(LONG auxValue) override;
  HRESULT get_Element(LONG index, IJobErrorDescription** outDescription) override;
  HRESULT Add(IJobErrorDescription* description) override;
  HRESULT get_Count(LONG* outCount) override;
  HRESULT AddLevelErrorInfo(IJobLevelErrorInfo* info) override;
  HRESULT get_LevelErrorInfo(LONG index, IJobLevelErrorInfo** outInfo) override;
  HRESULT get_LevelErrorInfoCount(LONG* outCount) override;

 private:
  ~JobErrorDescriptions() override = default;

  // The first level error info whose level equals `level` without regard to letter case.
  ComPtr<IJobLevelErrorInfo> FindLevel(BSTR level) const;

  LONG m_auxValue = 0;
  Bstr m_auxText{u""};
  std::vector<ComPtr<IJobErrorDescription>> m_descriptions;
  std::vector<ComPtr<IJobLevelErrorInfo>> m_levelErrorInfos;
};

}  // namespace ltv
