// Fuzz target of the model's readers of server answers: any JSON object is read by the job,
// job list, failed-task page, caching status and feature service readers, which either fail
// with an HRESULT or fill their objects, and a configuration is written back into it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/ICachingStatusInfos.h"
#include "LTVClient/model/IJobErrorDescriptions.h"
#include "LTVClient/model/IJobStatusInfos.h"
#include "LTVClient/vdpadmin/IVDPServerObjectConfiguration.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/ObjectMap.h"
#include "fuzz/FuzzJsonInput.h"
#include "platform/com/ComApi.h"
#include "platform/data/IJsonObject.h"

namespace {

template <class I>
ltv::ComPtr<I> Create(const CLSID& clsid) {
  ltv::ComPtr<I> object;
  if (FAILED(BqCreateInstance(clsid, object.Put())) || !object) std::abort();
  return object;
}

std::vector<DWORD>& Cookies() {
  static std::vector<DWORD> s_cookies;
  return s_cookies;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The readers create their nested objects by CLSID, as in a registered library; the
  // registrations go before the process ends.
  for (const ltv::ClassRow& row : ltv::ClassRows()) {
    IClassFactory* factory = row.createFactory();
    DWORD cookie = 0;
    if (SUCCEEDED(CoRegisterClassObject(*row.clsid, factory, CLSCTX_INPROC_SERVER, 0, &cookie))) {
      Cookies().push_back(cookie);
    }
    factory->Release();
  }
  std::atexit([] {
    for (DWORD cookie : Cookies()) CoRevokeClassObject(cookie);
    Cookies().clear();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ltv::ComPtr<IJsonObject> json = ltv::fuzz::ParseJsonInput(data, size);
  if (!json) return 0;

  auto job = Create<IJobStatusInfo>(CLSID_JobStatusInfo);
  job->ReadFromJSON(json.Get());
  Create<IJobStatusInfos>(CLSID_JobStatusInfos)->ReadFromJSON(json.Get());
  auto page = Create<IJobErrorDescriptions>(CLSID_JobErrorDescriptions);
  LONG levels = 0;
  job->get_LevelErrorInfoCount(&levels);
  for (LONG i = 0; i < levels; ++i) {
    ltv::ComPtr<IJobLevelErrorInfo> level;
    if (SUCCEEDED(job->get_LevelErrorInfo(i, level.Put()))) page->AddLevelErrorInfo(level.Get());
  }
  page->ReadFromJSON(json.Get());
  Create<ICachingStatusInfos>(CLSID_CachingStatusInfos)->FromJSON(json.Get());

  auto configuration = Create<IVDPServerObjectConfiguration>(CLSID_VDPServerObjectConfiguration);
  if (SUCCEEDED(configuration->put_ServiceJson(json.Get(), VARIANT_TRUE))) {
    if (FAILED(configuration->UpdateServiceJson())) std::abort();
    ltv::Bstr written;
    if (FAILED(json->ToText(0, written.Put()))) std::abort();
  }
  return 0;
}
