// Helpers of the manifest-building tests: an installation with a service-type catalog and the
// tiling scheme, a connection name that opens to what a test gives it, and readers of a built
// manifest.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/frame/IName.h"
#include "servicedef/ManifestServiceQueries.h"
#include "servicedef/ServiceDefinitionIOTestSupport.h"
#include "support/AdminTestSupport.h"

namespace ltv::test {

// The catalog the tests install: the types and extension types the default configuration reads.
inline constexpr const char* kTestCatalog = R"(<?xml version="1.0" encoding="utf-8"?>
<ServerObjectTypes>
  <ServerObjectType><Name>MapServer</Name>
    <Info><DefaultWebCapabilities>Map,Query,Data</DefaultWebCapabilities></Info>
    <ExtensionTypes>
      <ExtensionType><Name>FeatureServer</Name>
        <Info><DefaultWebCapabilities>Query,Uploads,Update</DefaultWebCapabilities></Info>
      </ExtensionType>
      <ExtensionType><Name>KmlServer</Name>
        <Info><DefaultWebCapabilities>SingleImage,Vectors</DefaultWebCapabilities></Info>
      </ExtensionType>
      <ExtensionType><Name>WMSServer</Name></ExtensionType>
    </ExtensionTypes>
  </ServerObjectType>
  <ServerObjectType><Name>GPServer</Name>
    <Info><DefaultWebCapabilities>Execute</DefaultWebCapabilities></Info>
    <ExtensionTypes><ExtensionType><Name>WPSServer</Name></ExtensionType></ExtensionTypes>
  </ServerObjectType>
  <ServerObjectType><Name>ImageServer</Name>
    <Info><DefaultWebCapabilities>Image,Metadata</DefaultWebCapabilities></Info>
  </ServerObjectType>
  <ServerObjectType><Name>GeoDataServer</Name>
    <Info><DefaultWebCapabilities>Query,Extraction</DefaultWebCapabilities></Info>
  </ServerObjectType>
  <ServerObjectType><Name>SceneServer</Name>
    <Info><DefaultWebCapabilities>ViewingSync</DefaultWebCapabilities></Info>
  </ServerObjectType>
</ServerObjectTypes>
)";

// An installation folder named by LTV_INSTALL_DIR while it lives: the test catalog in "Bin"
// and, when asked for, the shipped tiling scheme in "TilingSchemes".
class ManifestInstallation {
 public:
  // m_folder is initialized before this body runs, so the root path is already known here. Without
  // the scheme the "TilingSchemes" folder is not created at all, rather than left empty.
  explicit ManifestInstallation(bool withTilingScheme = true) {
    const fs::path root(m_folder.Path());
    fs::create_directories(root / "Bin");
    WriteFileText(root / "Bin" / "ServerTypes.dat", kTestCatalog);
    if (withTilingScheme) {
      fs::create_directories(root / "TilingSchemes");
      // Copies the real shipped file and not a made-up one, so its contents, such as the WKID the
      // tests read, come from the resources folder. copy_file throws if the source is missing,
      // which ends the test at once.
      fs::copy_file(fs::path(LTV_RESOURCES_DIR) / "TilingSchemes" / kTilingSchemeFile,
                    root / "TilingSchemes" / kTilingSchemeFile);
    }
  }
  static constexpr const char* kTilingSchemeFile = "Lintra_Hub_Bing_Maps_Google_Maps.xml";
  fs::path Root() const { return m_folder.Path(); }

 private:
  // A member, so the folder and the variable last exactly as long as this object.
  TempEnvironmentFolder m_folder{"LTV_INSTALL_DIR", "ltv-manifest-install"};
};

// A connection name over its own properties whose Open hands out `opened` (E_FAIL without);
// its portal answer is set by the test. It counts its opens.
class TestConnectionName final
    : public ComObject<TestConnectionName, IName, ILTVServerConnectionName3,
                       ILTVServerConnectionNameImpl> {
 public:
  static constexpr const OLECHAR* kClassName = u"TestConnectionName";
  // Holds a reference to both objects. A null `opened` is allowed and makes Open fail.
  TestConnectionName(IPropertySet* properties, IUnknown* opened)
      : m_properties(properties), m_opened(opened) {}

  // The members that answer E_NOTIMPL leave their out arguments untouched; a test that comes to
  // need one has to implement it first.
  HRESULT SetNameString(BSTR) override { return E_NOTIMPL; }
  HRESULT GetNameString(BSTR*) override { return E_NOTIMPL; }
  HRESULT Open(IUnknown** outObject) override {
    // Counted before the outcome is known, so a failed open counts too.
    ++opens;
    *outObject = nullptr;
    // The result was set to null above, so a failing open leaves the caller with a null pointer
    // and not with an old value.
    return m_opened ? m_opened.CopyTo(outObject) : E_FAIL;
  }
  // Keeps the set it is given and makes no copy, so later changes by the caller show in this name.
  HRESULT put_ConnectionProperties(IPropertySet* properties) override {
    m_properties = ComPtr<IPropertySet>(properties);
    return S_OK;
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }
  HRESULT get_ConnectionKind(LONG*) override { return E_NOTIMPL; }
  HRESULT get_ConnectionString(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_ConnectionString(BSTR) override { return E_NOTIMPL; }
  HRESULT get_FactoryProgID(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_FactoryProgID(BSTR) override { return E_NOTIMPL; }
  HRESULT get_ConnectionMode(LONG*) override { return E_NOTIMPL; }
  HRESULT put_ConnectionMode(LONG) override { return E_NOTIMPL; }
  // Reads SERVERTYPE from the properties at each call, so this getter and a direct look at the
  // property set agree.
  HRESULT get_ServerType(LONG* outType) override {
    Variant type;
    if (!m_properties ||
        FAILED(m_properties->GetProperty(Bstr(u"SERVERTYPE").Get(), type.Put())) ||
        type.vt != VT_I4) {
      // Reached when the property is absent, as in NameOfServer(-2), or is not a VT_I4. The out
      // argument keeps its value.
      return E_FAIL;
    }
    *outType = type.lVal;
    return S_OK;
  }
  HRESULT put_ServerType(LONG) override { return E_NOTIMPL; }
  HRESULT get_SaveUsernamePassword(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_SaveUsernamePassword(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_AllowInsecureTokenUrl(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_AllowInsecureTokenUrl(VARIANT_BOOL) override { return E_NOTIMPL; }
  // The answer is independent of SERVERTYPE: a name of type 3 still says it is no portal until a
  // test calls this.
  HRESULT put_IsPortal(VARIANT_BOOL isPortal) override {
    m_isPortal = isPortal;
    return S_OK;
  }
  HRESULT get_IsPortal(VARIANT_BOOL* outIsPortal) override {
    *outIsPortal = m_isPortal;
    return S_OK;
  }

  // Public so that tests can compare it through TestName.
  int opens = 0;

 private:
  // Private, so nobody can put the object on the stack or delete it directly; it lives by its
  // reference count.
  ~TestConnectionName() override = default;
  ComPtr<IPropertySet> m_properties;
  // May be null, which Open turns into E_FAIL.
  ComPtr<IUnknown> m_opened;
  VARIANT_BOOL m_isPortal = VARIANT_FALSE;
};

// A TestConnectionName held as IName, with its counter in reach.
struct TestName {
  // Holds the reference that keeps the connection name alive.
  ComPtr<IName> name;
  // The pointer is borrowed. ManifestCall::connectionName stores it as it is, so the TestName must
  // stay in scope until CreateManifest has returned.
  IUnknown* Get() const { return name.Get(); }
  // The downcast is valid as long as `name` holds a TestConnectionName, which is what NameOfServer
  // puts there.
  TestConnectionName* operator->() const { return static_cast<TestConnectionName*>(name.Get()); }
};

// A connection name of server type `serverType` (none when -2) holding `extra` too.
inline TestName NameOfServer(LONG serverType, IUnknown* opened = nullptr,
                             std::initializer_list<std::pair<const char16_t*, Variant>> extra = {}) {
  const ComPtr<IPropertySet> properties = NewSet(extra);
  // -2 leaves the property out, while -1 is stored as a real value; the two reach the code under
  // test by different ways.
  if (serverType != -2) {
    properties->SetProperty(Bstr(u"SERVERTYPE").Get(), Variant::FromInt32(serverType));
  }
  return {MakeObject<TestConnectionName>(properties.Get(), opened)};
}

// A connection that gives only its working properties.
class PropertiesConnection final : public Connection4Stub<PropertiesConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"PropertiesConnection";
  // Shares the given set, so a test may go on filling it after the connection is made.
  explicit PropertiesConnection(IPropertySet* properties) : m_properties(properties) {}
  // The one member implemented here; the others come from Connection4Stub.
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    return m_properties.CopyTo(outProperties);
  }

 private:
  ~PropertiesConnection() override = default;
  ComPtr<IPropertySet> m_properties;
};

// The arguments of one CreateManifest call, with the values most tests use.
struct ManifestCall {
  // The struct must stay an aggregate, and its fields in this order, because tests set them by
  // designated initializers. A null here is refused with E_INVALIDARG.
  const char16_t* documentPath = u"/data/roads.mxd";
  // Null is refused. It is a separate argument from documentPath, so a test that changes one keeps
  // the default of the other.
  const char16_t* onPremisePath = u"/data/roads.mxd";
  // Becomes the name of the manifest and of its configuration; null is refused.
  const char16_t* serviceName = u"Roads";
  // Null is accepted and gives an empty service folder.
  const char16_t* folderName = u"Maps";
  // Not owned: the caller keeps the object alive during the call. When set, its server type
  // overrides serverKind.
  IUnknown* connectionName = nullptr;
  // Counts only without a connection name: 0 is a full server, 1 the hosted portal kind, 2 the
  // spatial data server.
  LONG serverKind = 0;
  // 6 gives a MapServer and 10 a scene service. 11 and -1 build a manifest without a
  // configuration.
  LONG serviceType = 6;
  // Used when the opened connection has no BYVALUE property of its own.
  VARIANT_BOOL byValue = VARIANT_FALSE;
  // 2 asks for a replacement; the default 1 gives a new definition.
  LONG definitionType = 1;
};

// Returns the raw result, so tests can check failures too; BuildManifest is the form for calls
// that must succeed.
inline HRESULT CallCreateManifest(IServiceDefinitionIO* io, const ManifestCall& call,
                                  ComPtr<ISVCManifest>& outManifest) {
  // Keeps null and empty apart: nullptr becomes a null BSTR and u"" an empty one, and
  // CreateManifest treats the two differently.
  const auto text = [](const char16_t* value) { return value ? Bstr(value) : Bstr(); };
  // The temporary strings live until the whole expression ends, so their pointers stay good
  // throughout the call.
  return io->CreateManifest(text(call.documentPath).Get(), text(call.onPremisePath).Get(),
                            text(call.serviceName).Get(), text(call.folderName).Get(),
                            call.connectionName, call.serverKind, call.serviceType, nullptr,
                            call.byValue, call.definitionType, outManifest.Put());
}

// A manifest built by a new I/O object; the test fails when the call does.
inline ComPtr<ISVCManifest> BuildManifest(const ManifestCall& call) {
  const auto io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
  ComPtr<ISVCManifest> manifest;
  // EXPECT and not ASSERT, as an ASSERT cannot be used in a function that returns a value. After a
  // failure the caller gets whatever the call left, normally null.
  EXPECT_EQ(CallCreateManifest(io.Get(), call, manifest), S_OK);
  return manifest;
}

// Relies on the query under test in ManifestServiceQueriesTest: it gives the first configuration,
// or null when there is none.
inline ComPtr<ISVCConfiguration> ConfigurationOf(ISVCManifest* manifest) {
  ComPtr<ISVCConfiguration> configuration;
  ServiceUtilities::GetSVCConfigurationFromManifest(manifest, configuration.Put());
  return configuration;
}

inline LONG ConfigurationCount(ISVCManifest* manifest) {
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  // -1 stays when the manifest has no collection, which tells that case from an empty one with
  // count 0.
  LONG count = -1;
  if (configurations) configurations->Count(&count);
  return count;
}

inline ComPtr<ISVCResource> ResourceOf(ISVCManifest* manifest) {
  ComPtr<ISVCResources> resources;
  manifest->get_Resources(resources.Put());
  ComPtr<ISVCResource> resource;
  // Takes the first resource; without a collection the result stays null.
  if (resources) resources->Element(0, resource.Put());
  return resource;
}

// Callers hold a manifest or a resource, but ID, Name and OnPremisePath belong to ISVCServerItem,
// so the object is asked for that interface first. An object without it and a null text both give
// "<null>", which differs from an empty text.
inline std::u16string ItemText(IUnknown* object, HRESULT (ISVCServerItem::*getter)(BSTR*)) {
  const auto item = TryAs<ISVCServerItem>(object);
  Bstr text;
  if (item) (item.Get()->*getter)(text.Put());
  return text.Get() ? std::u16string(text.View()) : u"<null>";
}

// A definition's property sets.
inline ComPtr<IPropertySet> ConfigurationPropertiesOf(ISVCConfigurationDefinition* definition) {
  // A null definition gives a null set, here and in the two readers below, so calls can be nested
  // without a check at each step.
  ComPtr<IPropertySet> set;
  if (definition) definition->get_ConfigurationProperties(set.Put());
  return set;
}
inline ComPtr<IPropertySet> InfoOf(ISVCConfigurationDefinition* definition) {
  ComPtr<IPropertySet> set;
  if (definition) definition->get_Info(set.Put());
  return set;
}
inline ComPtr<IPropertySet> PropsOf(ISVCConfigurationDefinition* definition) {
  ComPtr<IPropertySet> set;
  if (definition) definition->get_Props(set.Put());
  return set;
}

// One extension of a definition as a test reads it.
struct ExtensionSeen {
  std::u16string typeName;
  bool enabled = false;
  std::u16string capabilities;  // "<none>" when its Info has no "WebCapabilities"
  // Null when the extension has no Props set.
  ComPtr<IPropertySet> props;
};
// Copies each extension in collection order into plain values, so tests can compare them directly.
// A null definition, a failed getter and a missing collection all give an empty list.
inline std::vector<ExtensionSeen> ExtensionsOf(ISVCConfigurationDefinition* definition) {
  std::vector<ExtensionSeen> seen;
  ComPtr<ISVCExtensions> extensions;
  if (!definition || FAILED(definition->get_Extensions(extensions.Put())) || !extensions) {
    return seen;
  }
  LONG count = 0;
  extensions->Count(&count);
  for (LONG i = 0; i < count; ++i) {
    ComPtr<ISVCExtension> extension;
    extensions->Element(i, extension.Put());
    ExtensionSeen entry;
    Bstr name;
    extension->get_TypeName(name.Put());
    entry.typeName = std::u16string(name.View());
    VARIANT_BOOL enabled = VARIANT_FALSE;
    extension->get_Enabled(&enabled);
    entry.enabled = enabled != VARIANT_FALSE;
    ComPtr<IPropertySet> info;
    extension->get_Info(info.Put());
    Variant capabilities;
    // The checks run from left to right: a null Info is not read, and bstrVal is used only once
    // the variant is known to hold a text.
    entry.capabilities =
        info && SUCCEEDED(info->GetProperty(Bstr(u"WebCapabilities").Get(), capabilities.Put())) &&
                capabilities.vt == VT_BSTR
            ? std::u16string(capabilities.bstrVal)
            : u"<none>";
    extension->get_Props(entry.props.Put());
    seen.push_back(std::move(entry));
  }
  return seen;
}

// Whether a set holds `name`.
inline bool Holds(IPropertySet* set, const char16_t* name) {
  Variant value;
  // A read that succeeds with VT_EMPTY counts as absent, so a set that answers unknown names that
  // way is handled too.
  return set && SUCCEEDED(set->GetProperty(Bstr(name).Get(), value.Put())) &&
         value.vt != VT_EMPTY;
}

}  // namespace ltv::test
