// The example host's publishing step: builds a manifest for a map service on the demo's site
// through a connection name and saves it as a draft into the build tree, as a host does.
#include "DemoManifest.h"

#include <LTVClient/LTVClient.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "DemoServices.h"
#include "DemoSupport.h"

namespace {

// A name of the site's administration, as a host keeps one; NULL when it cannot be made.
ILTVServerConnectionName* SiteName(const std::string& adminUrl, const std::string& password) {
  ILTVServerConnectionName* name = nullptr;
  IPropertySet* set = nullptr;
  CoCreateInstance(CLSID_LTVServerConnectionName, nullptr, CLSCTX_INPROC_SERVER,
                   IID_ILTVServerConnectionName, reinterpret_cast<void**>(&name));
  CoCreateInstance(CLSID_PropertySet, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertySet,
                   reinterpret_cast<void**>(&set));
  if (name && set) {
    SetSiteAdminProperties(set, adminUrl, password);
    name->put_ConnectionProperties(set);
  }
  if (set) set->Release();
  return name;
}

// The kind of server a manifest is built for, in words.
const char* ServerKindText(LONG kind) {
  switch (kind) {
    case quorSVCServerType_FullServer:
      return "a site";
    case quorSVCServerType_LightweightOnline:
      return "the hosted portal";
    case quorSVCServerType_VDP:
      return "a spatial data server";
    default:
      return "a kind of server the library does not know";
  }
}

// What the manifest's service configuration holds, in one line per fact.
void Describe(ISVCManifest* manifest) {
  LONG kind = -1;
  LONG type = -1;
  manifest->get_ServerType(&kind);
  manifest->get_Type(&type);
  std::printf("  built a draft manifest for %s, %s\n", ServerKindText(kind),
              type == 1 ? "replacing the site's service" : "for a new service");
  ISVCConfigurations* configurations = nullptr;
  ISVCConfiguration* configuration = nullptr;
  ISVCConfigurationDefinition* definition = nullptr;
  ISVCExtensions* extensions = nullptr;
  manifest->get_Configurations(&configurations);
  if (configurations) configurations->Element(0, &configuration);
  if (configuration) configuration->get_Definition(&definition);
  if (definition) definition->get_Extensions(&extensions);
  LONG count = 0;
  if (extensions) extensions->Count(&count);
  std::string names;
  for (LONG i = 0; i < count; ++i) {
    ISVCExtension* extension = nullptr;
    extensions->Element(i, &extension);
    if (!extension) continue;
    BSTR typeName = nullptr;
    VARIANT_BOOL enabled = VARIANT_FALSE;
    extension->get_TypeName(&typeName);
    extension->get_Enabled(&enabled);
    names += (names.empty() ? "" : ", ") + (typeName ? ltv::platform::Utf16ToUtf8(typeName) : "") +
             (enabled ? " (on)" : "");
    SysFreeString(typeName);
    extension->Release();
  }
  std::printf("  its configuration has %d extensions from the site: %s\n", static_cast<int>(count),
              names.c_str());
  IUnknown* scheme = nullptr;
  manifest->get_CacheSchema(&scheme);
  std::printf("  %s\n", scheme ? "with the installation's default tiling scheme"
                               : "without a tiling scheme (none installed)");
  if (scheme) scheme->Release();
  if (extensions) extensions->Release();
  if (definition) definition->Release();
  if (configuration) configuration->Release();
  if (configurations) configurations->Release();
}

// The connection the manifest opened stays in the thread's factory until its cache is cleared.
void ClearConnections() {
  IUnknown* factory = nullptr;
  CoCreateInstance(CLSID_LTVServerConnectionFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                   reinterpret_cast<void**>(&factory));
  ClearConnectionCache(factory);
  if (factory) factory->Release();
}

}  // namespace

int DemoManifest(const std::string& adminUrl, const std::string& password) {
  std::printf("Publishing a map service, as far as its draft:\n");
  const char* output = std::getenv("LTV_DEMO_OUTPUT");
  ILTVServerConnectionName* name = SiteName(adminUrl, password);
  IServiceDefinitionIO* io = nullptr;
  CoCreateInstance(CLSID_ServiceDefinitionIO, nullptr, CLSCTX_INPROC_SERVER,
                   IID_IServiceDefinitionIO, reinterpret_cast<void**>(&io));
  if (!name || !io || !output || !*output) {
    std::printf("  %s\n", !output || !*output ? "no output folder given ($LTV_DEMO_OUTPUT)"
                                              : "the library's classes are not there");
    if (name) name->Release();
    if (io) io->Release();
    return 1;
  }
  const std::u16string folder = ltv::platform::Utf8ToUtf16(output);
  BSTR document = SysAllocString((folder + u"/Lakes.mxd").c_str());
  BSTR service = SysAllocString(u"Lakes");
  BSTR draft = SysAllocString((folder + u"/Lakes.sddraft").c_str());
  ISVCManifest* manifest = nullptr;
  // Map service (6) for the named site; definition type 0 asks the site whether it exists.
  HRESULT hr = io->CreateManifest(document, document, service, nullptr, name, -1, 6, nullptr,
                                  VARIANT_FALSE, 0, &manifest);
  if (SUCCEEDED(hr)) {
    Describe(manifest);
    hr = io->SaveDraft(manifest, draft, nullptr);
    if (SUCCEEDED(hr)) {
      std::printf("  saved the draft as %s\n", ltv::platform::Utf16ToUtf8(draft).c_str());
    } else {
      std::printf("  could not save the draft (0x%08X): %s\n", static_cast<unsigned>(hr),
                  ErrorText().c_str());
    }
    manifest->Release();
  } else {
    std::printf("  could not build the manifest (0x%08X): %s\n", static_cast<unsigned>(hr),
                ErrorText().c_str());
  }
  SysFreeString(document);
  SysFreeString(service);
  SysFreeString(draft);
  io->Release();
  name->Release();
  ClearConnections();
  return SUCCEEDED(hr) ? 0 : 1;
}
