// DemoPortal: signs in to the demo site's portal and lists the user's hosted services and folders.
#include "DemoPortal.h"

#include <LTVClient/LTVClient.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "DemoSupport.h"

namespace {

// Walks through a portal session from sign-in to publishing: DemoPortal sets the sign-in settings,
// fetches a token, opens a connection with it and asks the connection for its administration
// interfaces. With these it lists services and folders and then publishes a small file. Interface
// pointers start as NULL and are tested before use, so a step that fails makes the dependent ones
// fall away while the cleanup still runs. Texts that come back as NULL are printed as empty
// through the helper below.
std::string Utf8(BSTR text) { return ltv::platform::Utf16ToUtf8(text ? text : u""); }

// Both strings belong to this function and are freed once the list has been given them.
void AddField(IRequestParameterList* fields, const char16_t* name, const std::string& value) {
  BSTR key = SysAllocString(name);
  BSTR text = SysAllocString(ltv::platform::Utf8ToUtf16(value).c_str());
  fields->AddString(key, text);
  SysFreeString(text);
  SysFreeString(key);
}

// The user's token from the site's token service, as a host that signs its user in itself
// hands it to the connection; NULL when none was given. The caller frees it.
BSTR SignInToken(const std::string& tokenUrl, const std::string& password) {
  IRestRequester* requester = nullptr;
  IRequestParameterList* fields = nullptr;
  CoCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER, IID_IRestRequester,
                   reinterpret_cast<void**>(&requester));
  CoCreateInstance(CLSID_RequestParameterList, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IRequestParameterList, reinterpret_cast<void**>(&fields));
  BSTR token = nullptr;
  // The results of the two creations are not kept; the pointers tell whether both objects are
  // there.
  if (requester && fields) {
    AddField(fields, u"f", "json");
    AddField(fields, u"username", "demo");
    AddField(fields, u"password", password);
    IJsonObject* answer = nullptr;
    BSTR url = SysAllocString(ltv::platform::Utf8ToUtf16(tokenUrl).c_str());
    // Whether a token is looked for depends on the answer pointer, not on the result of Send.
    requester->Send(url, 0, fields, &answer);
    SysFreeString(url);
    if (answer) {
      BSTR name = SysAllocString(u"token");
      VARIANT_BOOL found = VARIANT_FALSE;
      answer->GetString(name, &token, &found);
      SysFreeString(name);
      answer->Release();
    }
  }
  if (fields) fields->Release();
  if (requester) requester->Release();
  return token;
}

// The hosted services of the signed-in user, one line each: name, type and service URL.
void PrintHostedServices(IServerObjectAdmin* admin) {
  IEnumServerObjectConfiguration* services = nullptr;
  const HRESULT hr = admin->GetConfigurations(&services);
  if (FAILED(hr)) {
    PrintFailure("listing the user's hosted services", hr);
  } else {
    std::printf("  the user's hosted services:\n");
  }
  IServerObjectConfiguration* service = nullptr;
  // The test is for S_OK itself because an enumerator ends with S_FALSE, which is also a success
  // code. After a failed listing the enumerator is NULL and the loop is skipped.
  while (services && services->Next(&service) == S_OK && service) {
    BSTR name = nullptr;
    BSTR type = nullptr;
    BSTR url = nullptr;
    service->get_Name(&name);
    service->get_TypeName(&type);
    ILHBServerObjectConfiguration* hosted = nullptr;
    service->QueryInterface(IID_ILHBServerObjectConfiguration, reinterpret_cast<void**>(&hosted));
    // The URL is offered by the hosted interface only; a service without that interface is still
    // listed, with an empty URL.
    if (hosted) {
      hosted->get_ServiceURL(&url);
      hosted->Release();
    }
    std::printf("    %s, a %s at %s\n", Utf8(name).c_str(), Utf8(type).c_str(), Utf8(url).c_str());
    SysFreeString(name);
    SysFreeString(type);
    SysFreeString(url);
    service->Release();
    // Cleared after the release so that the loop's test of the pointer cannot see the previous
    // service.
    service = nullptr;
  }
  if (services) services->Release();
}

// The user's folders, from the "title|id;title|id" text the portal administration gives.
void PrintFolders(ILHBServerObjectAdmin* portal) {
  BSTR folders = nullptr;
  const HRESULT hr = portal->GetUserFolders(&folders);
  if (FAILED(hr)) {
    PrintFailure("listing the user's folders", hr);
  } else {
    std::printf("  the user's folders:\n");
  }
  // The text is copied before the BSTR is freed. After a failure it is empty and the loop below
  // does not run.
  const std::string text = Utf8(folders);
  SysFreeString(folders);
  std::size_t start = 0;
  // For "Maps|a1;Data|b2" the first separator is at 7, giving "Maps|a1", and the next start is 8.
  // The second search finds none, so the end is the size, 15, and the start of 16 ends the loop. A
  // separator at the very end adds no empty entry.
  while (start < text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(start, end - start);
    const std::size_t bar = entry.find('|');
    // Without a bar the whole entry is the title, since substr takes an npos length as the rest of
    // the text, and the id is printed empty.
    std::printf("    %s (id %s)\n", entry.substr(0, bar).c_str(),
                bar == std::string::npos ? "" : entry.substr(bar + 1).c_str());
    start = end + 1;
  }
}

// Publishes a small service definition that the host writes itself into the user's root folder
// and prints the item ids of the map and feature services the portal made of it. True when the
// portal published it.
bool PublishDemoDefinition(ILHBServerObjectAdmin* portal) {
  const std::filesystem::path folder = MakePrivateFolder();
  if (folder.empty()) {
    std::printf(
        "  publishing failed: no folder of its own could be made in the temporary folder\n");
    return false;
  }
  const std::filesystem::path file = folder / "ltv-demo-Parcels.sd";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the portal is given its path.
  std::ofstream(file, std::ios::binary) << "Parcels: a demo service definition\n";
  IServerObjectConfiguration* configuration = nullptr;
  CoCreateInstance(CLSID_LHBServerObjectConfiguration, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IServerObjectConfiguration, reinterpret_cast<void**>(&configuration));
  ILHBServerObjectConfiguration* hosted = nullptr;
  if (configuration) {
    // One object seen through two interfaces: the hosted one takes the file path, while the
    // publishing call takes the general one.
    configuration->QueryInterface(IID_ILHBServerObjectConfiguration,
                                  reinterpret_cast<void**>(&hosted));
  }
  // Stands when the configuration or its hosted interface could not be had, so that case is
  // reported as a failed publish as well.
  HRESULT hr = E_FAIL;
  BSTR mapId = nullptr;
  BSTR featureId = nullptr;
  if (hosted) {
    BSTR path = SysAllocString(ltv::platform::Utf8ToUtf16(file.string()).c_str());
    hosted->put_ServiceDefinitionPath(path);
    SysFreeString(path);
    // The path has to be set before this call, as the configuration is what carries it to the
    // portal.
    hr = portal->PublishServiceDefinition(configuration, VARIANT_FALSE, VARIANT_FALSE, 0, &mapId,
                                          &featureId, nullptr);
    hosted->Release();
  }
  const std::string name = file.filename().string();
  if (SUCCEEDED(hr)) {
    std::printf(
        "  published %s: the portal made the map service item %s and the feature service "
        "item %s of it\n",
        name.c_str(), Utf8(mapId).c_str(), Utf8(featureId).c_str());
  } else {
    PrintFailure(("publishing " + name).c_str(), hr);
  }
  // SysFreeString accepts NULL, so the ids need no test after a failed publish.
  SysFreeString(mapId);
  SysFreeString(featureId);
  if (configuration) configuration->Release();
  std::error_code ignored;
  // Comes after the publishing call, which needs the file. The overload with an error code keeps a
  // failed removal from throwing or changing the result.
  std::filesystem::remove_all(folder, ignored);
  return SUCCEEDED(hr);
}

}  // namespace

int DemoPortal(const std::string& siteAdminUrl, const std::string& password) {
  // The demo site's portal lives at the site's own address, beside its admin root.
  const std::string suffix = "/admin";
  // Cuts a trailing "/admin" off: of a URL of 20 characters the first 14 remain. The length is
  // tested first, so the subtraction cannot wrap around for a short text, and a URL without the
  // suffix is used as it is.
  const std::string portalUrl =
      siteAdminUrl.size() > suffix.size() &&
              siteAdminUrl.compare(siteAdminUrl.size() - suffix.size(), suffix.size(), suffix) == 0
          ? siteAdminUrl.substr(0, siteAdminUrl.size() - suffix.size())
          : siteAdminUrl;
  ltv::platform::PortalSignInSettings signIn;
  signIn.connectedToPortal = true;
  signIn.portalUrl = ltv::platform::Utf8ToUtf16(portalUrl + "/");
  signIn.signedInUser = u"demo";
  // Set before the connection is opened and put back to the defaults at the end, so the demo's
  // sign-in does not outlast this function.
  ltv::platform::SetPortalSignIn(signIn);
  std::printf("The portal of the demo site, signed in to %s as demo:\n", portalUrl.c_str());

  ILTVServerConnectionFactory* factory = nullptr;
  IPropertySet* set = nullptr;
  HRESULT hr =
      CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER,
                       IID_ILTVServerConnectionFactory, reinterpret_cast<void**>(&factory));
  // The property set is made only when the factory was, so hr keeps the first failure for the
  // message below.
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                          reinterpret_cast<void**>(&set));
  }
  // Stays 1 unless the publishing at the end succeeds, so each earlier failure gives the failing
  // exit value without setting it.
  int result = 1;
  ILTVServerConnection* connection = nullptr;
  if (SUCCEEDED(hr)) {
    SetText(set, u"URL", portalUrl);
    // The token service is addressed below the admin URL, not below the portal URL derived from
    // it.
    BSTR token = SignInToken(siteAdminUrl + "/generateToken", password);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_BSTR;
    value.bstrVal = token;  // the set takes a copy; VariantClear frees ours
    SetValue(set, u"externalToken", value);
    SetText(set, u"externalReferer", portalUrl);
    SetNumber(set, u"CONNECTIONMODE", 2);
    SetNumber(set, u"SERVERTYPE", 3);
    // The demo's site serves plain http on this machine only.
    SetFlag(set, u"ALLOWINSECURETOKENURL", true);
    hr = factory->Open(set, 0, &connection);
  }
  if (FAILED(hr)) {
    PrintFailure(("opening a publishing connection to " + portalUrl).c_str(), hr);
  } else {
    std::printf("  opened a publishing connection to %s\n", portalUrl.c_str());
  }
  ILTVServerConnectionAdmin* connectionAdmin = nullptr;
  IServerObjectAdmin* admin = nullptr;
  ILHBServerObjectAdmin* portal = nullptr;
  // Each interface is asked for only if the one before it was obtained; a failed opening therefore
  // goes straight through to the releases.
  if (connection) {
    connection->QueryInterface(IID_ILTVServerConnectionAdmin,
                               reinterpret_cast<void**>(&connectionAdmin));
  }
  if (connectionAdmin) connectionAdmin->get_ServerObjectAdmin(&admin);
  if (admin) admin->QueryInterface(IID_ILHBServerObjectAdmin, reinterpret_cast<void**>(&portal));
  if (admin && portal) {
    BSTR session = nullptr;
    hr = portal->GetSignedInPortalString(&session);
    // A failure here only leaves the line out; the listings and the publishing go on.
    if (SUCCEEDED(hr)) std::printf("  signed in as %s\n", Utf8(session).c_str());
    SysFreeString(session);
    PrintHostedServices(admin);
    PrintFolders(portal);
    // Publishing alone decides the result. A failed listing prints its message and leaves the
    // result alone.
    result = PublishDemoDefinition(portal) ? 0 : 1;
  }
  if (portal) portal->Release();
  if (admin) admin->Release();
  if (connectionAdmin) connectionAdmin->Release();
  if (connection) connection->Release();
  if (set) set->Release();
  if (factory) {
    // Done while the factory is still held, since the call works on it, and after this function
    // has given up its own references to the connection.
    ClearConnectionCache(factory);
    factory->Release();
  }
  ltv::platform::SetPortalSignIn({});
  return result;
}
