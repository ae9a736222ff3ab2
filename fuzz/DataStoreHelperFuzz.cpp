// Fuzz target of the data-store helper's reading of a site's registered items: an administration
// object bound through a connection that offers its request object and admin URL reads the
// answers taken from the input (the server check, then the enterprise databases' and the file
// shares' searches); the helper loads them and is asked about folders of every shape, whose
// containment it decides on canonical paths.
//
// Input: a byte that picks the folders asked about, then the answers in the order they are asked
// for (see ScriptedAnswers.h).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "LTVClient/admin/IRESTServerObjectAdminImpl2.h"
#include "LTVClient/servicedef/IDataStoreHelper.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "fuzz/ScriptedAnswers.h"
#include "fuzz/ScriptedSiteAdmin.h"
#include "servicedef/DataStoreHelper.h"

namespace {

constexpr const char16_t* kFolders[] = {
    u"\\\\srv\\data\\sub",
    u"//SRV/Data//a/../b",
    u"\\\\srv",
    u"C:\\gis\\a",
    u"c:/GIS",
    u"/srv/gis/a",
    u"..\\..",
    u"C:",
    u"\\",
    u"",
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ltv::test::RegisterLibraryClasses();
  ltv::fuzz::UseScriptedTransport();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t which = 0;
  if (!ltv::fuzz::TakeFlagsAndAnswers(data, size, which)) return 0;
  const ltv::ComPtr<IDataStoreHelper> helper =
      ltv::MakeObject<ltv::DataStoreHelper>().TryAs<IDataStoreHelper>();
  if (!helper) std::abort();
  ltv::fuzz::WithScriptedSiteAdmin([&](IRESTServerObjectAdminImpl2* admin, IUnknown* connection) {
    if (FAILED(admin->BindConnection(connection))) return;
    // Loading takes whatever the site sent: items that lack what they need are left out.
    if (helper->LoadFromAdmin(ltv::TryAs<IMeridonServerObjectAdmin>(admin).Get()) != S_OK) {
      std::abort();
    }
  });
  for (std::size_t i = 0; i < std::size(kFolders); ++i) {
    if (((which >> (i % 8)) & 1) == 0 && i != 0) continue;
    VARIANT_BOOL registered = VARIANT_FALSE;
    ltv::Bstr registeredFolder;
    ltv::Bstr serverFolder;
    if (FAILED(helper->IsFolderRegisteredEx(ltv::Bstr(kFolders[i]).Get(), &registered,
                                            registeredFolder.Put(), serverFolder.Put()))) {
      std::abort();
    }
    // A folder is registered exactly when a registered folder and its server folder are named.
    if ((registered == VARIANT_TRUE) != (registeredFolder.Get() != nullptr)) std::abort();
  }
  for (LONG kind : {kRegisteredFileShares, kRegisteredDatabases, kRegisteredManagedDatabases}) {
    ltv::ComPtr<IStringList> names;
    if (FAILED(helper->GetRegisteredNames(kind, names.Put()))) std::abort();
  }
  return 0;
}
