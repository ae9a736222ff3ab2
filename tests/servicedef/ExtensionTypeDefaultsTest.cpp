// The defaults of each extension type, the online resource address and the services address
// it is built on.
#include <gtest/gtest.h>

#include "platform/core/ServiceConstants.h"
#include "servicedef/ConfigurationHelperTestSupport.h"
#include "servicedef/DefaultTables.h"

namespace ltv::test {
namespace {

namespace SC = platform::ServiceConstants;

// The name only carries the address and the connection type; it is not opened here, so these tests
// check what is derived from the address text.
ComPtr<ILTVServerConnectionName> ConnectionTo(const char16_t* url) {
  const ComPtr<ILTVServerConnectionName> name =
      New<ILTVServerConnectionName>(CLSID_LTVServerConnectionName);
  name->put_ConnectionProperties(
      NewSet({{u"URL", Str(url)}, {u"CONNECTIONTYPE", Str(u"1")}}).Get());
  return name;
}

// Asks a new helper for the defaults of one extension type on a service named "Roads"; the second
// argument stays 6 throughout. The result check is an EXPECT, so a failing call is reported but
// the test goes on with whatever the set then holds.
ComPtr<IPropertySet> Defaults(LONG serverType, const char16_t* type, const char16_t* folder = u"",
                              ILTVServerConnectionName* connection = nullptr) {
  ComPtr<IPropertySet> set;
  EXPECT_EQ(NewHelper()->SetDefaultExtensionProperties(serverType, 6, Bstr(type).Get(),
                                                       Bstr(u"Roads").Get(), Bstr(folder).Get(),
                                                       connection, set.Put()),
            S_OK);
  return set;
}

// Three spellings of the WMS type give the same 23 entries, so the type is matched without regard
// to letter case. Types with size 0, the unknown one included, still succeed, because Defaults
// expects S_OK for them too. Adding or removing a default means changing the size here.
TEST(ExtensionTypeDefaults, EachTypeHasItsSetSize) {
  const std::pair<const char16_t*, std::size_t> cases[] = {
      {u"WMSServer", 23},     {u"wmsserver", 23},   {u"WMSSERVER", 23}, {u"KMLServer", 12},
      {u"FeatureServer", 21}, {u"WFSServer", 32},   {u"WCSServer", 26}, {u"NAServer", 58},
      {u"WPSServer", 30},     {u"MobileServer", 0}, {u"JPIPServer", 0}, {u"SchematicsServer", 0},
      {u"Unknown", 0},
  };
  for (const auto& [type, size] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(type));
    EXPECT_EQ(Entries(Defaults(0, type).Get()).size(), size);
  }
}

// Only server type 1 turns the z defaults on; the record count and the sync rule must come out the
// same for all three server types.
TEST(ExtensionTypeDefaults, FeatureServerZDefaultsFollowTheServerType) {
  for (const LONG serverType : {0, 1, 2}) {
    SCOPED_TRACE(serverType);
    const ComPtr<IPropertySet> set = Defaults(serverType, u"FeatureServer");
    EXPECT_EQ(TextOf(set.Get(), SC::c_fs_enableZDefaults), serverType == 1 ? u"true" : u"false");
    EXPECT_EQ(TextOf(set.Get(), SC::c_maxRecordCount), SC::c_maxRecordCountDefault);
    EXPECT_EQ(TextOf(set.Get(), SC::c_fs_syncVersionCreationRule), u"versionPerDownloadedMap");
  }
}

// The prefix joins folder and service with an underscore, "Transport" and "Roads" giving
// "Transport_Roads", and is the bare service name when the folder is empty. The name entry never
// takes the folder.
TEST(ExtensionTypeDefaults, SchemaAndNamesUseTheServiceAndFolder) {
  const ComPtr<IPropertySet> inFolder = Defaults(0, u"WFSServer", u"Transport");
  EXPECT_EQ(TextOf(inFolder.Get(), SC::c_appSchemaPrefix), u"Transport_Roads");
  EXPECT_EQ(TextOf(inFolder.Get(), SC::c_name), u"Roads");
  // No connection is passed here, so the schema address falls back to the plain text "WFS"; the
  // WPS type has an empty one instead.
  EXPECT_EQ(TextOf(inFolder.Get(), SC::c_appSchemaURI), u"WFS");
  EXPECT_EQ(TextOf(Defaults(0, u"WFSServer").Get(), SC::c_appSchemaPrefix), u"Roads");
  EXPECT_EQ(TextOf(Defaults(0, u"WPSServer").Get(), SC::c_appSchemaURI), u"");
  EXPECT_EQ(TextOf(Defaults(0, u"WCSServer").Get(), SC::c_customGetCapabilities), u"");
  for (const char16_t* type : {u"WMSServer", u"WFSServer", u"WPSServer"}) {
    EXPECT_EQ(TextOf(Defaults(0, type).Get(), SC::c_customGetCapabilities), u"false");
  }
  // Checked as the last entry, so the order in which the defaults are added matters as well as the
  // empty value.
  const std::vector<std::u16string> wps = Entries(Defaults(0, u"WPSServer").Get());
  EXPECT_EQ(wps.back(), u"pathToCustomGetCapabilitiesFiles=");
}

// The trailing "admin/" gives way to "services", then come the folder if there is one, the
// service, "MapServer" and the extension type. WMS keeps the result in its first entry, while WFS
// has it as schema address in place of "WFS".
TEST(ExtensionTypeDefaults, OnlineResourceIsBuiltFromTheConnection) {
  const ComPtr<ILTVServerConnectionName> connection =
      ConnectionTo(u"https://127.0.0.1:6443/lintra/admin/");
  const ComPtr<IPropertySet> wms = Defaults(0, u"WMSServer", u"Transport", connection.Get());
  EXPECT_EQ(Entries(wms.Get()).front(),
            std::u16string(SC::c_onlineResource) +
                u"=https://127.0.0.1:6443/lintra/services/Transport/Roads/MapServer/WMSServer");
  const ComPtr<IPropertySet> wfs = Defaults(0, u"WFSServer", u"", connection.Get());
  EXPECT_EQ(TextOf(wfs.Get(), SC::c_appSchemaURI),
            u"https://127.0.0.1:6443/lintra/services/Roads/MapServer/WFSServer");
  // An empty connection address gives an empty resource, not a path that starts without a host.
  EXPECT_EQ(
      TextOf(Defaults(0, u"WMSServer", u"", ConnectionTo(u"").Get()).Get(), SC::c_onlineResource),
      u"");
}

// The refusal is E_FAIL even for the null output pointer, not E_POINTER or E_INVALIDARG, so a
// caller comparing codes depends on it.
TEST(ExtensionTypeDefaults, NullArgumentsAreRefused) {
  ComPtr<IPropertySet> set;
  const ComPtr<IConfigurationHelper> helper = NewHelper();
  EXPECT_EQ(helper->SetDefaultExtensionProperties(0, 6, nullptr, Bstr(u"R").Get(), nullptr, nullptr,
                                                  set.Put()),
            E_FAIL);
  EXPECT_EQ(helper->SetDefaultExtensionProperties(0, 6, Bstr(u"WMSServer").Get(), nullptr, nullptr,
                                                  nullptr, set.Put()),
            E_FAIL);
  EXPECT_EQ(helper->SetDefaultExtensionProperties(0, 6, Bstr(u"WMSServer").Get(), Bstr(u"R").Get(),
                                                  nullptr, nullptr, nullptr),
            E_FAIL);
}

TEST(ToServicesUrl, RewritesTheAdminPath) {
  // A final "admin" becomes "services", a missing one is appended after "lintra", and
  // "admin/services" shrinks to a single "services". An address already ending in "services" gains
  // no second one but loses its trailing slash. The match is case-sensitive: "Admin" stays as it
  // is.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"http://h/lintra/admin", u"http://h/lintra/services"},
      {u"http://h/lintra", u"http://h/lintra/services"},
      {u"https://h:6443/lintra/admin/services", u"https://h:6443/lintra/services"},
      {u"http://h/lintra/rest/services", u"http://h/lintra/rest/services"},
      {u"http://h/lintra/Admin", u"http://h/lintra/Admin"},
      {u"http://h/lintra/services/", u"http://h/lintra/services"},
      {u"ftp:/h/x", u"ftp:h/x"},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(url));
    EXPECT_EQ(detail::ToServicesUrl(url), expected);
  }
}

}  // namespace
}  // namespace ltv::test
