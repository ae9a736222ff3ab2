// Fuzz target of the site administration's readers of server answers: an administration object
// bound through a connection that offers its request object and admin URL reads the answers
// taken from the input instead of a network: the server check, then one operation's answers
// (service types, extension types, custom extension types, the folder list, folder information,
// a service configuration, a user's privilege, the checked status of a start).
//
// Input: a byte that picks the operation, then the answers in the order they are asked for,
// the server check's first (see ScriptedAnswers.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IEnumServerObjectExtensionType.h"
#include "LTVClient/model/IEnumServerObjectType.h"
#include "LTVClient/model/IServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectExtensionType.h"
#include "LTVClient/model/IServerObjectType.h"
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

void RunOperation(std::uint8_t which, IMeridonServerObjectAdmin* site, IServerObjectAdmin6* admin) {
  const Bstr name(u"Maps/Roads");
  const Bstr type(u"MapServer");
  switch (which % 8) {
    case 0: {
      ComPtr<IEnumServerObjectType> types;
      admin->GetServerObjectTypes(types.Put());
      Walk<IEnumServerObjectType, IServerObjectType>(types.Get());
      break;
    }
    case 1: {
      ComPtr<IEnumServerObjectExtensionType> types;
      admin->GetExtensionTypes(type.Get(), types.Put());
      Walk<IEnumServerObjectExtensionType, IServerObjectExtensionType>(types.Get());
      break;
    }
    case 2: {
      ComPtr<IEnumServerObjectExtensionType> types;
      site->GetCustomExtensionTypes(types.Put());
      Walk<IEnumServerObjectExtensionType, IServerObjectExtensionType>(types.Get());
      break;
    }
    case 3: {
      ComPtr<IEnumBSTR> folders;
      admin->GetFolders(nullptr, folders.Put());
      Bstr folder;
      for (int i = 0; folders && i < 1000 && folders->Next(folder.Put()) == S_OK; ++i) {
      }
      break;
    }
    case 4: {
      ComPtr<IPropertySet> info;
      admin->GetFolderInfo(Bstr(u"Maps").Get(), info.Put());
      break;
    }
    case 5: {
      ComPtr<IServerObjectConfiguration> configuration;
      admin->GetConfiguration(name.Get(), type.Get(), configuration.Put());
      break;
    }
    case 6: {
      LONG privilege = 0;
      site->GetUserPrivilege(Bstr(u"ann").Get(), &privilege);
      break;
    }
    default:
      admin->StartConfiguration(name.Get(), type.Get());
      break;
  }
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
    if (SUCCEEDED(admin->BindConnection(connection))) {
      RunOperation(data[0], ltv::TryAs<IMeridonServerObjectAdmin>(admin).Get(),
                   ltv::TryAs<IServerObjectAdmin6>(admin).Get());
    }
  });
  return 0;
}
