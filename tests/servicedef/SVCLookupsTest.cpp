// The extension lookup by type name, in a file that also names the request utilities
// ServiceUtilities inside the library's namespace (which clashed while the lookups bore that name).
#include <gtest/gtest.h>

#include <string>

#include "LTVClient/servicedef/ISVCExtension.h"
#include "frame/Bstr.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/SVCLookups.h"
#include "servicedef/ServiceDefinitionTestSupport.h"

namespace ltv {

namespace ServiceUtilities = platform::ServiceUtilities;

namespace {

TEST(SVCLookups, ExtensionIsFoundByTypeNameInAnyCase) {
  const ComPtr<ISVCExtensions> extensions = test::New<ISVCExtensions>(CLSID_SVCExtensions);
  for (const char16_t* name : {u"WMSServer", u"KmlServer"}) {
    const ComPtr<ISVCExtension> extension = test::New<ISVCExtension>(CLSID_SVCExtension);
    extension->put_TypeName(Bstr(name).Get());
    extensions->Add(extension.Get());
  }
  const ComPtr<ISVCExtension> found =
      SVCLookups::GetSVCExtension(extensions.Get(), Bstr(u"kmlserver").Get());
  ASSERT_TRUE(found);
  Bstr typeName;
  found->get_TypeName(typeName.Put());
  EXPECT_EQ(typeName.View(), u"KmlServer");
  EXPECT_FALSE(SVCLookups::GetSVCExtension(extensions.Get(), Bstr(u"WFSServer").Get()));
  EXPECT_FALSE(SVCLookups::GetSVCExtension(nullptr, Bstr(u"WMSServer").Get()));

  std::u16string encoded;
  EXPECT_TRUE(ServiceUtilities::EncodePathSegments(u"Maps/Big Roads", encoded));
  EXPECT_EQ(encoded, u"Maps/Big%20Roads");
}

}  // namespace
}  // namespace ltv
