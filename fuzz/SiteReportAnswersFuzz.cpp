// Fuzz target of the site administration's readers of its reports: an administration object
// bound through a connection that offers its request object and admin URL reads the answers
// taken from the input instead of a network: the server check, then one operation's answers
// (a folder report, the whole site's reports, a service's status, whether a service exists,
// the cluster list, a service's statistics, its indexing status).
//
// Input: a byte that picks the operation, then the answers in the order they are asked for,
// the server check's first (see ScriptedAnswers.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdmin.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "LTVClient/model/IMeridonCluster.h"
#include "LTVClient/model/IMeridonIndexingStatus.h"
#include "LTVClient/model/IMeridonServiceStatistics.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfigurationStatus.h"
#include "LTVClient/siteadmin/IEnumMeridonCluster.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "fuzz/ScriptedAnswers.h"
#include "fuzz/ScriptedSiteAdmin.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

using ltv::fuzz::Walk;

void RunOperation(std::uint8_t which, IMeridonServerObjectAdmin* site) {
  const Bstr name(u"Maps/Roads");
  const Bstr type(u"MapServer");
  switch (which % 7) {
    case 0:
    case 1: {
      // One folder, then the whole site (the root, the folder list, each folder).
      ComPtr<IEnumServerObjectConfigurationInfo> infos;
      ComPtr<IRESTServerObjectAdmin> rest = ltv::TryAs<IRESTServerObjectAdmin>(site);
      rest->GetConfigurationInfos(which % 7 == 0 ? Bstr(u"Maps").Get() : nullptr, infos.Put());
      Walk<IEnumServerObjectConfigurationInfo, IServerObjectConfigurationInfo>(infos.Get());
      break;
    }
    case 2: {
      ComPtr<IServerObjectConfigurationStatus> status;
      site->GetServiceStatus(name.Get(), type.Get(), status.Put());
      break;
    }
    case 3: {
      VARIANT_BOOL exists = VARIANT_FALSE;
      site->ServiceExists(name.Get(), type.Get(), &exists);
      break;
    }
    case 4: {
      ComPtr<IEnumMeridonCluster> clusters;
      site->GetClusters(clusters.Put());
      Walk<IEnumMeridonCluster, IMeridonCluster>(clusters.Get());
      break;
    }
    case 5: {
      ComPtr<IMeridonServiceStatistics> statistics;
      site->GetServiceStatistics(name.Get(), type.Get(), statistics.Put());
      break;
    }
    default: {
      ComPtr<IMeridonIndexingStatus> status;
      site->GetIndexingStatus(name.Get(), type.Get(), status.Put());
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ltv::test::RegisterLibraryClasses();
  ltv::fuzz::UseScriptedTransport();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t which = 0;
  if (!ltv::fuzz::TakeFlagsAndAnswers(data, size, which)) return 0;
  ltv::fuzz::WithScriptedSiteAdmin([&](IRESTServerObjectAdminImpl2* admin, IUnknown* connection) {
    if (SUCCEEDED(admin->BindConnection(connection))) {
      RunOperation(which, ltv::TryAs<IMeridonServerObjectAdmin>(admin).Get());
    }
  });
  return 0;
}
