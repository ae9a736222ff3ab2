// Fuzz target of the connect's readers of server answers: a connection of one road (site
// consumer, site administration, spatial data server, portal) connects against answers taken
// from the input instead of a network: the SOAP catalog probe and its fall-back, the REST info,
// the public key and token answers, the administration object's server check, the portal's
// self answer, and (inside a server process) the owning portal's federated-server list and
// server token.
//
// Input: a flag byte, then the answers in the order the connect asks for them (see
// ScriptedAnswers.h). Flags: bits 0-1 the road; 4 the connection takes the identity of the
// current request (a server environment is installed); 8 plain http URLs; 16 the site
// administration road logs in with a user; 32 a plain-http token service is allowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IServerObjectAdmin.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "fuzz/ScriptedAnswers.h"
#include "platform/com/ComApi.h"
#include "platform/core/HxCoreUtil.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/PortalSignIn.h"
#include "support/LibraryClasses.h"
#include "support/TestServerEnvironment.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using ltv::Variant;

ComPtr<IPropertySet> NewSet() {
  ComPtr<IPropertySet> set = ltv::test::CreateByClsid<IPropertySet>(CLSID_PropertySet);
  if (!set) std::abort();
  return set;
}

void Set(IPropertySet* set, const char16_t* name, const Variant& value) {
  set->SetProperty(Bstr(name).Get(), value);
}

// The server process this connection would run in: its own site and the portal that owns it.
ComPtr<IServerEnvironment> MakeEnvironment() {
  ComPtr<IPropertySet> entries = NewSet();
  Set(entries.Get(), u"SoapURL", Variant::FromString(u"http://127.0.0.1/local/services"));
  Set(entries.Get(), u"AdminUser", Variant::FromString(u"siteadmin"));
  Set(entries.Get(), u"AdminUserPassword", Variant::FromString(u"pw"));
  Set(entries.Get(), u"AdminTokenURL",
      Variant::FromString(u"http://127.0.0.1/local/admin/generateToken"));
  Set(entries.Get(), u"RestURL", Variant::FromString(u"http://127.0.0.1/local/rest"));
  Set(entries.Get(), u"AdminURL", Variant::FromString(u"http://127.0.0.1/local/admin"));
  Set(entries.Get(), u"OwningSystemPrivateURL",
      Variant::FromString(u"https://portal.example/portal"));
  Set(entries.Get(), u"requestProperties",
      Variant::FromString(u"{\"token\":\"request-token\",\"referer\":\"app\"}"));
  return ltv::MakeObject<ltv::test::TestServerEnvironment>(std::move(entries));
}

// The connection properties of a road.
ComPtr<IPropertySet> RoadProperties(std::uint8_t flags) {
  const bool plain = (flags & 8) != 0;
  const char16_t* site = plain ? u"http://gis.example/site" : u"https://gis.example/site";
  ComPtr<IPropertySet> set = NewSet();
  std::u16string url(site);
  switch (flags & 3) {
    case 0:
      url += u"/services";
      break;
    case 1:
      url += u"/admin";
      Set(set.Get(), u"CONNECTIONMODE", Variant::FromInt32(1));
      Set(set.Get(), u"SERVERTYPE", Variant::FromInt32(1));
      if (flags & 16) {
        Set(set.Get(), u"USER", Variant::FromString(u"alice"));
        Set(set.Get(), u"PASSWORD", Variant::FromString(u"secret"));
      }
      break;
    case 2:
      url += u"/admin";
      Set(set.Get(), u"CONNECTIONMODE", Variant::FromInt32(1));
      Set(set.Get(), u"SERVERTYPE", Variant::FromInt32(2));
      break;
    default:
      url = plain ? u"http://gis.example/portal" : u"https://gis.example/portal";
      Set(set.Get(), u"CONNECTIONMODE", Variant::FromInt32(2));
      Set(set.Get(), u"SERVERTYPE", Variant::FromInt32(3));
      break;
  }
  Set(set.Get(), u"URL", Variant::FromString(url.c_str()));
  if (flags & 4) Set(set.Get(), u"ConnectWithRequestIdentity", Variant::FromBool(true));
  if (flags & 32) Set(set.Get(), u"ALLOWINSECURETOKENURL", Variant::FromBool(true));
  return set;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The connect creates its catalog proxy and administration objects by CLSID.
  ltv::test::RegisterLibraryClasses();
  ltv::fuzz::UseScriptedTransport();
  ltv::platform::PortalSignInSettings signIn;
  signIn.connectedToPortal = true;
  signIn.portalUrl = u"https://gis.example/portal/";
  signIn.signedInUser = u"alice";
  ltv::platform::SetPortalSignIn(std::move(signIn));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t flags = 0;
  if (!ltv::fuzz::TakeFlagsAndAnswers(data, size, flags)) return 0;
  ComPtr<IServerEnvironment> environment;
  if (flags & 4) environment = MakeEnvironment();
  ltv::platform::HxCoreUtil::SetServerEnvironment(environment.Get());

  ComPtr<ILTVServerConnectionImpl> connection =
      ltv::test::CreateByClsid<ILTVServerConnectionImpl>(CLSID_LTVServerConnection);
  if (!connection) std::abort();
  ComPtr<IPropertySet> properties = RoadProperties(flags);
  if (SUCCEEDED(connection->SetConnectionProperties(properties.Get())) &&
      SUCCEEDED(connection->Connect(0))) {
    ComPtr<IServerObjectAdmin> admin;
    connection->get_ServerObjectAdmin(admin.Put());
    ComPtr<IPropertySet> working;
    connection->get_ConnectionProperties(working.Put());
  }
  ltv::platform::HxCoreUtil::SetServerEnvironment(nullptr);
  // The in-server connection a federation opened stays in the factory's cache; every run
  // starts without it.
  if (flags & 4) {
    ComPtr<ILTVServerConnectionFactoryImpl3> factory =
        ltv::test::CreateByClsid<ILTVServerConnectionFactoryImpl3>(
            CLSID_LTVServerConnectionFactory);
    if (factory) factory->ClearConnectionCache();
  }
  IErrorInfo* error = nullptr;
  if (GetErrorInfo(0, &error) == S_OK && error) error->Release();
  return 0;
}
