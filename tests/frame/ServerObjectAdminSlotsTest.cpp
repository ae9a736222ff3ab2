// The administration classes' operations that are not built yet: E_NOTIMPL with a readable text.
#include <gtest/gtest.h>

#include <functional>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "frame/Bstr.h"
#include "platform/com/ComApi.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

TEST(ServerObjectAdminSlots, UnbuiltOperationsSayTheyAreNotAvailableYet) {
  RegisterLibraryClasses();
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
  };
  const Case cases[] = {
      {"site cluster list",
       [] {
         IEnumMeridonCluster* clusters = nullptr;
         return CreateByClsid<IMeridonServerObjectAdmin>(CLSID_MeridonServerObjectAdmin)
             ->GetClusters(&clusters);
       }},
      {"site machine list",
       [] {
         IEnumServerMachine* machines = nullptr;
         return CreateByClsid<IServerObjectAdmin6>(CLSID_MeridonServerObjectAdmin)
             ->GetMachines(&machines);
       }},
      {"portal jobs",
       [] {
         IJsonObject* jobs = nullptr;
         return CreateByClsid<ILHBServerObjectAdmin>(CLSID_LHBServerObjectAdmin)
             ->GetJobs(nullptr, &jobs);
       }},
      {"spatial data server feature service",
       [] {
         return CreateByClsid<IVDPServerObjectAdmin>(CLSID_VDPServerObjectAdmin)
             ->CreateFeatureServiceFromJson(Bstr(u"{}").Get());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(c.call(), E_NOTIMPL);
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.description, u"This administration operation is not available yet.");
  }
}

}  // namespace
}  // namespace ltv::test
