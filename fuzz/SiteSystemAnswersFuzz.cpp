// Fuzz target of the site administration's readers of machine, server directory and system
// settings answers: an administration object bound through a connection that offers its
// request object and admin URL reads the answers taken from the input instead of a network:
// the machine list with each machine, one machine, a machine registration, the directory list,
// the input directory path, the configuration store, the log settings, the system properties,
// and the licence information read by a request context of its own.
//
// Input: a byte that picks the operation, then the answers in the order they are asked for
// (see ScriptedAnswers.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/model/IEnumServerDirectory.h"
#include "LTVClient/model/IEnumServerMachine.h"
#include "LTVClient/model/IMeridonServerConfigStore.h"
#include "LTVClient/model/IMeridonServerLogSettings.h"
#include "LTVClient/model/IServerDirectory.h"
#include "LTVClient/model/IServerMachine3.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "connection/RestServerInfo.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "fuzz/ScriptedAnswers.h"
#include "fuzz/ScriptedSiteAdmin.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "siteadmin/MeridonRestAdminContext.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;

using ltv::fuzz::Walk;

void RunOperation(std::uint8_t which, IMeridonServerObjectAdmin* site, IServerObjectAdmin6* admin) {
  switch (which % 9) {
    case 0: {
      ComPtr<IEnumServerMachine> machines;
      admin->GetMachines(machines.Put());
      Walk<IEnumServerMachine, IServerMachine>(machines.Get());
      break;
    }
    case 1: {
      ComPtr<IServerMachine> machine;
      admin->GetMachine(Bstr(u"M1").Get(), machine.Put());
      break;
    }
    case 2: {
      ComPtr<IServerMachine> machine;
      admin->CreateMachine(machine.Put());
      ComPtr<IServerMachine3> third = machine.TryAs<IServerMachine3>();
      if (!third) std::abort();
      third->put_Name(Bstr(u"m1").Get());
      third->put_AdminURL(Bstr(u"https://m1/admin").Get());
      admin->AddMachine(machine.Get());
      break;
    }
    case 3: {
      ComPtr<IEnumServerDirectory> directories;
      admin->GetServerDirectories(directories.Put());
      Walk<IEnumServerDirectory, IServerDirectory>(directories.Get());
      break;
    }
    case 4: {
      Bstr path;
      admin->GetInputDirectoryPath(Bstr(u"roads").Get(), Bstr(u"gdb").Get(), path.Put());
      break;
    }
    case 5: {
      ComPtr<IMeridonServerConfigStore> store;
      site->GetConfigStore(store.Put());
      break;
    }
    case 6: {
      ComPtr<IMeridonServerLogSettings> settings;
      site->GetLogSettings(settings.Put());
      break;
    }
    case 7: {
      ComPtr<IPropertySet> properties;
      admin->GetSystemProperties(properties.Put());
      break;
    }
    default:
      break;
  }
}

void ReadLicense(IUnknown* connection) {
  ltv::MeridonRestAdminContext context;
  if (SUCCEEDED(context.BindConnection(connection))) {
    ltv::KeptSiteLicense kept;
    ComPtr<IMeridonServerLicense> license;
    kept.Get(context, license.Put());
  }
  context.ForgetConnection();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ltv::test::RegisterLibraryClasses();
  ltv::fuzz::UseScriptedTransport();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  ltv::fuzz::SetScriptedAnswers(
      std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  ltv::fuzz::WithScriptedSiteAdmin([&](IRESTServerObjectAdminImpl2* admin, IUnknown* connection) {
    if (data[0] % 9 == 8) {
      ReadLicense(connection);
    } else if (SUCCEEDED(admin->BindConnection(connection))) {
      RunOperation(data[0], ltv::TryAs<IMeridonServerObjectAdmin>(admin).Get(),
                   ltv::TryAs<IServerObjectAdmin6>(admin).Get());
    }
  });
  return 0;
}
