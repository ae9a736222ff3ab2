// The example host: registers the library, creates every class it registered by CLSID through
// the platform's activation, prints what each creation returned, and unregisters again. Given
// --site-from-stdin, it first reads a site's admin URL and a password (one line each, as the
// demo's site prints them), opens an administration connection to it and prints what it learned.
// It is built as a host is: the installed headers only, linked with the platform library.
#include <LTVClient/LTVClient.h>

#include "DemoSpatialData.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

using ltv::platform::String;

namespace {

using RegisterFn = HRESULT (*)();

struct RegisteredClass {
  String progId;
  CLSID clsid;
};

// The version-independent ProgIDs of the library, in the order registration wrote them.
std::vector<RegisteredClass> ListClasses(const String& prefix) {
  std::vector<RegisteredClass> classes;
  for (DWORD index = 0;; ++index) {
    OLECHAR name[260];
    if (RegEnumKeyW(HKEY_CLASSES_ROOT, index, name, 260) != ERROR_SUCCESS) break;
    const String progId(name);
    if (progId.rfind(prefix, 0) != 0 || progId.find(u'.', prefix.size()) != String::npos) continue;
    CLSID clsid;
    if (SUCCEEDED(CLSIDFromProgID(progId.c_str(), &clsid))) classes.push_back({progId, clsid});
  }
  return classes;
}

// Reads the installed server type catalog through MeridonDefaultServerTypes.
void ListServerTypes() {
  IMeridonDefaultServerTypes* catalog = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_MeridonDefaultServerTypes, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IMeridonDefaultServerTypes, reinterpret_cast<void**>(&catalog));
  if (FAILED(hr)) {
    std::printf("server type catalog: 0x%08X\n", static_cast<unsigned>(hr));
    return;
  }
  IEnumServerObjectType* types = nullptr;
  hr = catalog->GetServerObjectTypes(&types);
  std::printf("server type catalog ($LTV_INSTALL_DIR/Bin/ServerTypes.dat): 0x%08X\n",
              static_cast<unsigned>(hr));
  if (types) {
    IServerObjectType* type = nullptr;
    while (types->Next(&type) == S_OK && type) {
      BSTR name = nullptr;
      type->get_Name(&name);
      std::printf("  %s\n", ltv::platform::Utf16ToUtf8(name ? name : u"").c_str());
      SysFreeString(name);
      type->Release();
      type = nullptr;
    }
    types->Release();
  }
  catalog->Release();
}

// A VARIANT's value as text, for the printout.
std::string Describe(const VARIANT& value) {
  switch (value.vt) {
    case VT_I4: return std::to_string(value.lVal);
    case VT_R8: return std::to_string(value.dblVal);
    case VT_BOOL: return value.boolVal == VARIANT_TRUE ? "true" : "false";
    case VT_BSTR: return ltv::platform::Utf16ToUtf8(value.bstrVal ? value.bstrVal : u"");
    case VT_EMPTY: return "(none)";
    default: return "(type " + std::to_string(value.vt) + ")";
  }
}

void SetText(IPropertySet* set, const char16_t* name, const std::string& text) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_BSTR;
  value.bstrVal = SysAllocString(ltv::platform::Utf8ToUtf16(text).c_str());
  BSTR key = SysAllocString(name);
  set->SetProperty(key, value);
  SysFreeString(key);
  VariantClear(&value);
}

void SetInt(IPropertySet* set, const char16_t* name, LONG number) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  value.lVal = number;
  BSTR key = SysAllocString(name);
  set->SetProperty(key, value);
  SysFreeString(key);
}

// Opens a consumer connection to the site and prints its folders and the names of its services.
void ListSite(ILTVServerConnectionFactory* factory, const std::string& url) {
  IPropertySet* set = nullptr;
  if (FAILED(CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                              reinterpret_cast<void**>(&set)))) {
    return;
  }
  SetText(set, u"URL", url);
  ILTVServerConnection* connection = nullptr;
  HRESULT hr = factory->Open(set, 0, &connection);
  set->Release();
  std::printf("Open (consumer) %s: 0x%08X\n", url.c_str(), static_cast<unsigned>(hr));
  if (!connection) return;
  ILTVServerConnection2* connection2 = nullptr;
  connection->QueryInterface(IID_ILTVServerConnection2, reinterpret_cast<void**>(&connection2));
  if (connection2) {
    IEnumBSTR* folders = nullptr;
    hr = connection2->GetFolders(nullptr, &folders);
    std::printf("  folders: 0x%08X\n", static_cast<unsigned>(hr));
    BSTR folder = nullptr;
    while (folders && folders->Next(&folder) == S_OK) {
      std::printf("    %s\n", ltv::platform::Utf16ToUtf8(folder ? folder : u"").c_str());
      SysFreeString(folder);
      folder = nullptr;
    }
    if (folders) folders->Release();
    connection2->Release();
  }
  ILTVEnumServerObjectName* names = nullptr;
  hr = connection->get_ServerObjectNames(&names);
  std::printf("  services: 0x%08X\n", static_cast<unsigned>(hr));
  ILTVServerObjectName* name = nullptr;
  while (names && names->Next(&name) == S_OK) {
    BSTR text = nullptr;
    BSTR type = nullptr;
    BSTR serviceUrl = nullptr;
    name->get_Name(&text);
    name->get_Type(&type);
    name->get_URL(&serviceUrl);
    std::printf("    %s (%s) %s\n", ltv::platform::Utf16ToUtf8(text ? text : u"").c_str(),
                ltv::platform::Utf16ToUtf8(type ? type : u"").c_str(),
                ltv::platform::Utf16ToUtf8(serviceUrl ? serviceUrl : u"").c_str());
    SysFreeString(text);
    SysFreeString(type);
    SysFreeString(serviceUrl);
    name->Release();
    name = nullptr;
  }
  if (names) names->Release();
  connection->Release();
}

// Opens an administration connection to the site through the factory, as a host does, and
// prints the server type, the versions, the site's mode and the bound administration object.
int ConnectToSite(const std::string& url, const std::string& password) {
  ILTVServerConnectionFactory* factory = nullptr;
  IPropertySet* set = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ILTVServerConnectionFactory, reinterpret_cast<void**>(&factory));
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                          reinterpret_cast<void**>(&set));
  }
  if (FAILED(hr)) {
    std::printf("connection factory: 0x%08X\n", static_cast<unsigned>(hr));
    if (factory) factory->Release();
    return 1;
  }
  SetText(set, u"URL", url);
  SetText(set, u"USER", "demo");
  SetText(set, u"PASSWORD", password);
  SetInt(set, u"CONNECTIONMODE", 1);
  SetInt(set, u"SERVERTYPE", 1);
  // The demo's site serves plain http on this machine only.
  VARIANT allow;
  VariantInit(&allow);
  allow.vt = VT_BOOL;
  allow.boolVal = VARIANT_TRUE;
  BSTR allowKey = SysAllocString(u"ALLOWINSECURETOKENURL");
  set->SetProperty(allowKey, allow);
  SysFreeString(allowKey);

  ILTVServerConnection* connection = nullptr;
  hr = factory->Open(set, 0, &connection);
  std::printf("Open %s: 0x%08X\n", url.c_str(), static_cast<unsigned>(hr));
  int result = FAILED(hr) ? 1 : 0;
  if (connection) {
    ILTVServerConnection4* connection4 = nullptr;
    ILTVServerConnectionImpl2* impl = nullptr;
    ILTVServerConnectionAdmin* admin = nullptr;
    connection->QueryInterface(IID_ILTVServerConnection4, reinterpret_cast<void**>(&connection4));
    connection->QueryInterface(IID_ILTVServerConnectionImpl2, reinterpret_cast<void**>(&impl));
    connection->QueryInterface(IID_ILTVServerConnectionAdmin, reinterpret_cast<void**>(&admin));
    if (impl) {
      IPropertySet* working = nullptr;
      impl->get_ConnectionProperties(&working);
      if (working) {
        for (const char16_t* key : {u"SERVERTYPE", u"AdminURL", u"SoapUrl", u"MESSAGEFORMAT"}) {
          VARIANT value;
          VariantInit(&value);
          BSTR name = SysAllocString(key);
          working->GetProperty(name, &value);
          std::printf("  %-28s %s\n", ltv::platform::Utf16ToUtf8(key).c_str(),
                      Describe(value).c_str());
          SysFreeString(name);
          VariantClear(&value);
        }
        working->Release();
      }
      VARIANT_BOOL readOnly = VARIANT_FALSE;
      impl->get_IsSiteReadOnly(&readOnly);
      std::printf("  %-28s %s\n", "site mode", readOnly == VARIANT_TRUE ? "read-only" : "editable");
    }
    if (connection4) {
      const char* names[] = {"message version", "REST version", "administration version"};
      for (LONG which = 0; which < 3; ++which) {
        VARIANT version;
        VariantInit(&version);
        connection4->GetServerVersion(which, &version);
        std::printf("  %-28s %s\n", names[which], Describe(version).c_str());
        VariantClear(&version);
      }
    }
    if (admin) {
      IServerObjectAdmin* bound = nullptr;
      hr = admin->get_ServerObjectAdmin(&bound);
      IMeridonServerObjectAdmin* site = nullptr;
      if (bound) bound->QueryInterface(IID_IMeridonServerObjectAdmin, reinterpret_cast<void**>(&site));
      std::printf("  %-28s 0x%08X %s\n", "administration object", static_cast<unsigned>(hr),
                  site ? "MeridonServerObjectAdmin, bound" : "(none)");
      if (site) site->Release();
      if (bound) bound->Release();
      admin->Release();
    }
    if (impl) impl->Release();
    if (connection4) connection4->Release();
    connection->Release();
  }
  set->Release();
  ListSite(factory, url);
  // The factory's cache and its connections hold each other until the cache is cleared.
  ILTVServerConnectionFactoryImpl3* cache = nullptr;
  factory->QueryInterface(IID_ILTVServerConnectionFactoryImpl3, reinterpret_cast<void**>(&cache));
  if (cache) {
    cache->ClearConnectionCache();
    cache->Release();
  }
  factory->Release();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const bool siteFromStdin = argc > 1 && std::string(argv[1]) == "--site-from-stdin";
  if (siteFromStdin) {
    --argc;
    ++argv;
  }
  const std::string libraryPath = argc > 1 ? argv[1] : LTV_LIBRARY_PATH;
  HMODULE library = LoadLibraryW(ltv::platform::Utf8ToUtf16(libraryPath).c_str());
  if (!library) {
    std::fprintf(stderr, "cannot load %s\n", libraryPath.c_str());
    return 1;
  }
  auto registerServer = reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllRegisterServer"));
  auto unregisterServer =
      reinterpret_cast<RegisterFn>(GetProcAddress(library, "quorDllUnregisterServer"));
  if (!registerServer || !unregisterServer) {
    std::fprintf(stderr, "%s lacks the registration exports\n", libraryPath.c_str());
    return 1;
  }
  std::printf("registry store: %s\n", ltv::platform::RegistryDirectory().c_str());
  HRESULT hr = registerServer();
  std::printf("quorDllRegisterServer: 0x%08X\n", static_cast<unsigned>(hr));
  if (FAILED(hr)) return 1;

  CoInitialize(nullptr);
  // Prompts (credentials, proxy, certificates) go to the controlling terminal when there is one.
  ltv::platform::InstallDialogDriver(ltv::platform::TerminalDialogDriver::OpenControllingTerminal());
  int connected = 0;
  if (siteFromStdin) {
    std::string siteUrl, password;
    std::getline(std::cin, siteUrl);
    std::getline(std::cin, password);
    connected = ConnectToSite(siteUrl, password);
    connected |= DemoSpatialDataServer(siteUrl, password);
    std::fflush(stdout);
    // The demo's site stops when it is told to.
    IRestRequester* requester = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_HttpRequester, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IRestRequester, reinterpret_cast<void**>(&requester)))) {
      const std::string root = siteUrl.substr(0, siteUrl.find('/', siteUrl.find("://") + 3));
      BSTR stop = SysAllocString(ltv::platform::Utf8ToUtf16(root + "/demo/stop").c_str());
      requester->Send(stop, 1, nullptr, nullptr);
      SysFreeString(stop);
      requester->Release();
    }
  }
  int created = 0;
  const std::vector<RegisteredClass> classes = ListClasses(u"quorOrbClient.");
  for (const RegisteredClass& entry : classes) {
    IUnknown* object = nullptr;
    hr = CoCreateInstance(entry.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&object));
    const char* meaning = SUCCEEDED(hr)                         ? "created"
                          : hr == CLASS_E_CLASSNOTAVAILABLE     ? "not built yet"
                                                                : "failed";
    std::printf("%-52s 0x%08X %s\n", entry.progId.ToUtf8().c_str(), static_cast<unsigned>(hr),
                meaning);
    if (object) {
      ++created;
      object->Release();
    }
  }
  std::printf("%zu classes registered, %d created\n", classes.size(), created);
  ListServerTypes();
  CoFreeUnusedLibraries();
  CoUninitialize();

  hr = unregisterServer();
  std::printf("quorDllUnregisterServer: 0x%08X\n", static_cast<unsigned>(hr));
  FreeLibrary(library);
  return FAILED(hr) || connected != 0 ? 1 : 0;
}
