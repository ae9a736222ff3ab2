// Helpers of the service-definition I/O tests: a scratch folder that is also the library's
// temporary folder, manifests with one service, and file reading.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LTVClient/servicedef/ISVCConfigurations.h"
#include "LTVClient/servicedef/ISVCExtensions.h"
#include "LTVClient/servicedef/ISVCResources.h"
#include "LTVClient/servicedef/ISVCServerItem.h"
#include "LTVClient/servicedef/IServiceDefinitionIO.h"
#include "servicedef/ConfigurationHelperTestSupport.h"
#include "support/TempEnvironmentFolder.h"

namespace ltv::test {

namespace fs = std::filesystem;

inline std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFileText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every file and folder below `root`, relative to it, sorted.
inline std::vector<std::string> FolderTree(const fs::path& root) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(fs::relative(it->path(), root).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline Bstr PathText(const fs::path& path) { return Bstr::FromUtf8(path.string()); }

// A scratch folder that is $TMPDIR while the test runs, so that the library's own temporary
// files are seen (and left nowhere else); the I/O object under test.
class ServiceDefinitionIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterLibraryClasses();
    ASSERT_FALSE(m_temp.Path().empty());
    m_io = New<IServiceDefinitionIO>(CLSID_ServiceDefinitionIO);
    ASSERT_TRUE(m_io);
    fs::create_directory(Folder());
  }

  fs::path Root() const { return m_temp.Path(); }
  fs::path Folder() const { return Root() / "definition"; }
  // What the library left in its private temporary folder.
  std::vector<std::string> LibraryTemporaries() const {
    for (const auto& entry : fs::directory_iterator(Root())) {
      if (entry.path().filename().string().rfind("ltvclient-", 0) == 0) {
        return FolderTree(entry.path());
      }
    }
    return {};
  }

  TempEnvironmentFolder m_temp{"TMPDIR", "ltv-sdio-test"};
  ComPtr<IServiceDefinitionIO> m_io;
};

// A manifest with one service configuration "roads" of type `typeName` whose definition's
// "WebCapabilities" is `capabilities` (none when NULL).
inline ComPtr<ISVCManifest> ServiceManifest(const char16_t* typeName,
                                            const char16_t* capabilities = nullptr) {
  const auto manifest = New<ISVCManifest>(CLSID_SVCManifest);
  const auto configuration = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_Name(Bstr(u"roads").Get());
  configuration->put_TypeName(Bstr(typeName).Get());
  const auto definition = New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  const auto info = capabilities ? NewSet({{u"WebCapabilities", Str(capabilities)}}) : NewSet();
  definition->put_Info(info.Get());
  definition->put_ConfigurationProperties(NewSet({{u"maxRecordCount", Str(u"1000")}}).Get());
  definition->put_Extensions(New<ISVCExtensions>(CLSID_SVCExtensions).Get());
  configuration->put_Definition(definition.Get());
  const auto configurations = New<ISVCConfigurations>(CLSID_SVCConfigurations);
  configurations->Add(configuration.Get());
  manifest->put_Configurations(configurations.Get());
  return manifest;
}

inline ComPtr<ISVCConfigurationDefinition> DefinitionOf(ISVCManifest* manifest) {
  ComPtr<ISVCConfigurations> configurations;
  manifest->get_Configurations(configurations.Put());
  ComPtr<ISVCConfiguration> configuration;
  if (configurations) configurations->Element(0, configuration.Put());
  ComPtr<ISVCConfigurationDefinition> definition;
  if (configuration) configuration->get_Definition(definition.Put());
  return definition;
}

inline std::u16string CapabilitiesOf(IPropertySet* info) {
  return info ? TextOf(info, u"WebCapabilities") : u"<no info>";
}

}  // namespace ltv::test
