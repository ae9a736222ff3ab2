// The example host: registers the library, and, given --site-from-stdin (the demo's site hands
// it its admin URL and a password, one line each), opens an administration connection to the
// site through the factory, lists the site's folders and services, shows the text of a failed
// connection, creates, starts, stops and deletes a map service, builds a publishing manifest and
// saves its draft, uploads a file, signs in to the site's portal and publishes there, administers
// the spatial data server, and tells the site to stop. Then it counts the classes it can create,
// lists the installed service types and unregisters. It tells what it does in words, on one
// screen. It is built as a host is: the installed headers only, linked with the platform library.
#include <LTVClient/LTVClient.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "DemoManifest.h"
#include "DemoPortal.h"
#include "DemoServices.h"
#include "DemoSpatialData.h"
#include "DemoSupport.h"
#include "DemoUploads.h"

using ltv::platform::String;
using ltv::platform::Utf16ToUtf8;
using ltv::platform::Utf8ToUtf16;

namespace {

using RegisterFn = HRESULT (*)();

std::string Text(BSTR text) { return text ? Utf16ToUtf8(text) : std::string(); }

template <class I>
I* Create(const CLSID& clsid, const IID& iid) {
  I* object = nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&object));
  return object;
}

template <class I>
I* Query(IUnknown* object, const IID& iid) {
  I* result = nullptr;
  if (object) object->QueryInterface(iid, reinterpret_cast<void**>(&result));
  return result;
}

// A version as its server gives it: 11.1, or a whole number.
std::string VersionText(const VARIANT& value) {
  char text[32];
  switch (value.vt) {
    case VT_I4:
      std::snprintf(text, sizeof text, "%d", static_cast<int>(value.lVal));
      break;
    case VT_R8:
      std::snprintf(text, sizeof text, "%g", value.dblVal);
      break;
    case VT_BSTR:
      return Text(value.bstrVal);
    default:
      return "unknown";
  }
  return text;
}

const char* ServerTypeText(LONG type) {
  switch (type) {
    case 0:
      return "a classic server";
    case 1:
      return "a site";
    case 2:
      return "a spatial data server";
    case 3:
      return "a portal";
    default:
      return "an unknown kind of server";
  }
}

// Opens a connection through the thread's factory; prints the failure's text when it fails.
ILTVServerConnection* Open(ILTVServerConnectionFactory* factory, IPropertySet* properties,
                           const char* what) {
  ILTVServerConnection* connection = nullptr;
  const HRESULT hr = factory->Open(properties, 0, &connection);
  if (FAILED(hr)) PrintFailure(what, hr);
  return connection;
}

// What the administration connection learned: server type, versions, the site's mode and the
// administration object it bound.
void DescribeAdministration(ILTVServerConnection* connection) {
  ILTVServerConnectionImpl2* impl =
      Query<ILTVServerConnectionImpl2>(connection, IID_ILTVServerConnectionImpl2);
  ILTVServerConnection4* connection4 =
      Query<ILTVServerConnection4>(connection, IID_ILTVServerConnection4);
  LONG type = -1;
  IPropertySet* working = nullptr;
  if (impl) impl->get_ConnectionProperties(&working);
  if (working) {
    VARIANT value;
    VariantInit(&value);
    BSTR key = SysAllocString(u"SERVERTYPE");
    if (SUCCEEDED(working->GetProperty(key, &value)) && value.vt == VT_I4) type = value.lVal;
    SysFreeString(key);
    VariantClear(&value);
    working->Release();
  }
  std::string versions;
  const char* names[] = {"message", "REST", "administration"};
  for (LONG which = 0; which < 3 && connection4; ++which) {
    VARIANT version;
    VariantInit(&version);
    connection4->GetServerVersion(which, &version);
    versions += std::string(which ? ", " : "") + names[which] + " " + VersionText(version);
    VariantClear(&version);
  }
  std::printf("  connected to %s; versions: %s\n", ServerTypeText(type), versions.c_str());
  VARIANT_BOOL readOnly = VARIANT_FALSE;
  if (impl) impl->get_IsSiteReadOnly(&readOnly);
  std::printf("  the site's mode: %s\n", readOnly == VARIANT_TRUE ? "read-only" : "editable");
  ILTVServerConnectionAdmin* admin =
      Query<ILTVServerConnectionAdmin>(connection, IID_ILTVServerConnectionAdmin);
  IServerObjectAdmin* bound = nullptr;
  if (admin) admin->get_ServerObjectAdmin(&bound);
  IMeridonServerObjectAdmin* site =
      Query<IMeridonServerObjectAdmin>(bound, IID_IMeridonServerObjectAdmin);
  std::printf("  administration object: %s\n", site    ? "the site's (MeridonServerObjectAdmin)"
                                               : bound ? "bound"
                                                       : "none");
  for (IUnknown* held : std::vector<IUnknown*>{site, bound, admin, connection4, impl}) {
    if (held) held->Release();
  }
}

// Prints the services that `names` lists, one line each.
void PrintServices(ILTVEnumServerObjectName* names, const char* indent) {
  ILTVServerObjectName* name = nullptr;
  int count = 0;
  while (names && names->Next(&name) == S_OK && name) {
    BSTR text = nullptr;
    BSTR type = nullptr;
    name->get_Name(&text);
    name->get_Type(&type);
    std::printf("%s%s (%s)\n", indent, Text(text).c_str(), Text(type).c_str());
    SysFreeString(text);
    SysFreeString(type);
    name->Release();
    name = nullptr;
    ++count;
  }
  if (count == 0) std::printf("%s(no services)\n", indent);
}

// The site's root folder and each folder below it, with the services inside each.
void ListFoldersAndServices(ILTVServerConnection* connection) {
  ILTVServerConnection2* browse =
      Query<ILTVServerConnection2>(connection, IID_ILTVServerConnection2);
  if (!browse) return;
  ILTVEnumServerObjectName* names = nullptr;
  HRESULT hr = browse->GetServerObjectNames(nullptr, &names);
  std::printf("  the root folder:\n");
  if (FAILED(hr)) PrintFailure("listing the root's services", hr);
  PrintServices(names, "    ");
  if (names) names->Release();
  IEnumBSTR* folders = nullptr;
  hr = browse->GetFolders(nullptr, &folders);
  if (FAILED(hr)) PrintFailure("listing the folders", hr);
  BSTR folder = nullptr;
  while (folders && folders->Next(&folder) == S_OK) {
    std::printf("  the folder %s:\n", Text(folder).c_str());
    names = nullptr;
    hr = browse->GetServerObjectNames(folder, &names);
    if (FAILED(hr)) PrintFailure("listing the folder's services", hr);
    PrintServices(names, "    ");
    if (names) names->Release();
    SysFreeString(folder);
    folder = nullptr;
  }
  if (folders) folders->Release();
  browse->Release();
}

// The demo's story with its site: administration, listing, a failure's text.
int VisitSite(const std::string& url, const std::string& password) {
  ILTVServerConnectionFactory* factory = Create<ILTVServerConnectionFactory>(
      CLSID_LTVServerConnectionFactory, IID_ILTVServerConnectionFactory);
  IPropertySet* properties = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  if (!factory || !properties) {
    std::printf("cannot create the connection factory or a property set\n");
    return 1;
  }
  std::printf("Opening an administration connection to %s as \"demo\":\n", url.c_str());
  SetSiteAdminProperties(properties, url, password);
  ILTVServerConnection* admin = Open(factory, properties, "opening the administration connection");
  properties->Release();
  if (admin) DescribeAdministration(admin);

  // A consumer connection (the URL alone, no login) lists them through the site's service
  // catalog.
  std::printf("Listing the folders and services through a second, consumer connection:\n");
  properties = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  SetText(properties, u"URL", url);
  ILTVServerConnection* consumer = Open(factory, properties, "opening the consumer connection");
  properties->Release();
  if (consumer) ListFoldersAndServices(consumer);

  // A failure carries its text in the thread's error object.
  std::string wrong = url;
  const std::size_t site = wrong.rfind("/demo/");
  if (site != std::string::npos) wrong.replace(site, 6, "/other/");
  std::printf("Opening %s, where no site answers:\n", wrong.c_str());
  properties = Create<IPropertySet>(CLSID_PropertySet, IID_IPropertySet);
  SetText(properties, u"URL", wrong);
  ILTVServerConnection* failed = Open(factory, properties, "opening it");
  properties->Release();
  if (failed) failed->Release();

  const int result = admin && consumer ? 0 : 1;
  if (consumer) consumer->Release();
  if (admin) admin->Release();
  ClearConnectionCache(factory);
  factory->Release();
  return result;
}

void StopSite(const std::string& siteUrl) {
  IRestRequester* requester = Create<IRestRequester>(CLSID_HttpRequester, IID_IRestRequester);
  if (!requester) return;
  const std::string root = siteUrl.substr(0, siteUrl.find('/', siteUrl.find("://") + 3));
  BSTR stop = SysAllocString(Utf8ToUtf16(root + "/demo/stop").c_str());
  requester->Send(stop, 1, nullptr, nullptr);
  SysFreeString(stop);
  requester->Release();
}

// Creates every class registered under the library's ProgIDs; prints how many were built.
void CountClasses() {
  const String prefix = u"quorOrbClient.";
  int registered = 0;
  int created = 0;
  for (DWORD index = 0;; ++index) {
    OLECHAR name[260];
    if (RegEnumKeyW(HKEY_CLASSES_ROOT, index, name, 260) != ERROR_SUCCESS) break;
    const String progId(name);
    if (progId.rfind(prefix, 0) != 0 || progId.find(u'.', prefix.size()) != String::npos) continue;
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(progId.c_str(), &clsid))) continue;
    ++registered;
    IUnknown* object = Create<IUnknown>(clsid, IID_IUnknown);
    if (object) {
      ++created;
      object->Release();
    }
  }
  std::printf("Of the %d classes registered, %d can be created; %d %s not built yet.\n", registered,
              created, registered - created, registered - created == 1 ? "is" : "are");
}

// The service types of the installed catalog, on one line.
void ListServerTypes() {
  IMeridonDefaultServerTypes* catalog = Create<IMeridonDefaultServerTypes>(
      CLSID_MeridonDefaultServerTypes, IID_IMeridonDefaultServerTypes);
  IEnumServerObjectType* types = nullptr;
  const HRESULT hr = catalog ? catalog->GetServerObjectTypes(&types) : E_FAIL;
  if (FAILED(hr)) {
    PrintFailure("reading the installed service types", hr);
  } else {
    std::string list;
    IServerObjectType* type = nullptr;
    while (types && types->Next(&type) == S_OK && type) {
      BSTR name = nullptr;
      type->get_Name(&name);
      list += (list.empty() ? "" : ", ") + Text(name);
      SysFreeString(name);
      type->Release();
      type = nullptr;
    }
    std::printf(
        "Service types of the installed catalog ($LTV_INSTALL_DIR/Bin/ServerTypes.dat): %s\n",
        list.empty() ? "none" : list.c_str());
  }
  if (types) types->Release();
  if (catalog) catalog->Release();
}

}  // namespace

int main(int argc, char** argv) {
  // Line by line, so that the story and the demo site's closing line keep their order.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool siteFromStdin = argc > 1 && std::string(argv[1]) == "--site-from-stdin";
  if (siteFromStdin) {
    --argc;
    ++argv;
  }
  const std::string libraryPath = argc > 1 ? argv[1] : LTV_LIBRARY_PATH;
  HMODULE library = LoadLibraryW(Utf8ToUtf16(libraryPath).c_str());
  if (!library) {
    std::printf("cannot load %s\n", libraryPath.c_str());
    return 1;
  }
  auto registerServer =
      reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllRegisterServer"));
  auto unregisterServer =
      reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllUnregisterServer"));
  if (!registerServer || !unregisterServer) {
    std::printf("%s lacks the registration exports\n", libraryPath.c_str());
    return 1;
  }
  std::printf("registry store: %s\n", ltv::platform::RegistryDirectory().c_str());
  HRESULT hr = registerServer();
  if (FAILED(hr)) {
    std::printf("Registering the library failed (0x%08X): %s\n", static_cast<unsigned>(hr),
                ErrorText("no further text").c_str());
    return 1;
  }
  std::printf("Registered the library's classes there.\n");

  CoInitialize(nullptr);
  // Prompts (credentials, proxy, certificates) go to the controlling terminal when there is one.
  ltv::platform::InstallDialogDriver(
      ltv::platform::TerminalDialogDriver::OpenControllingTerminal());
  int visited = 0;
  if (siteFromStdin) {
    std::string siteUrl, password;
    std::getline(std::cin, siteUrl);
    std::getline(std::cin, password);
    visited = VisitSite(siteUrl, password);
    visited |= RunServiceDemo(siteUrl, password);
    visited |= DemoManifest(siteUrl, password);
    if (visited == 0) visited = DemoUploads(siteUrl, password);
    visited |= DemoPortal(siteUrl, password);
    visited |= DemoSpatialDataServer(siteUrl, password);
    StopSite(siteUrl);
  }
  CountClasses();
  ListServerTypes();
  CoFreeUnusedLibraries();
  CoUninitialize();

  hr = unregisterServer();
  if (SUCCEEDED(hr)) {
    std::printf("Unregistered the library again.\n");
  } else {
    std::printf("Unregistering the library failed (0x%08X): %s\n", static_cast<unsigned>(hr),
                ErrorText("no further text").c_str());
  }
  std::fflush(stdout);
  FreeLibrary(library);
  return FAILED(hr) || visited != 0 ? 1 : 0;
}
