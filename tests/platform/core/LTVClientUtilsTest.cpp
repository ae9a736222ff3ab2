// The client utilities of the core and the request folders are one namespace: a file includes
// both headers, and a new temporary file goes straight into a multipart part.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "frame/Variant.h"
#include "platform/com/ComApi.h"
#include "platform/core/LTVClientUtils.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/LTVClientUtils.h"

namespace ltv {
namespace {

TEST(LTVClientUtils, ATemporaryFileBecomesAFilePart) {
  platform::String path;
  ASSERT_EQ(platform::LTVClientUtils::GenerateTempFile(u".bin", path), S_OK);
  ComPtr<IPropertySetArray> parts;
  ASSERT_EQ(BqCreateInstance(CLSID_PropertySetArray, parts.Put()), S_OK);
  EXPECT_EQ(platform::LTVClientUtils::AddFilePart(parts.Get(), Bstr(u"file").Get(),
                                                  Bstr(path).Get(), Bstr(u"image/png").Get()),
            S_OK);
  std::filesystem::remove(std::filesystem::path(platform::Utf16ToUtf8(path)));
  ComPtr<IPropertySet> part;
  ASSERT_EQ(parts->get_Element(0, part.Put()), S_OK);
  Variant posted;
  ASSERT_EQ(part->GetProperty(Bstr(u"fileToPost").Get(), posted.Put()), S_OK);
  ASSERT_EQ(posted.vt, VT_BSTR);
  EXPECT_EQ(std::u16string_view(posted.bstrVal), std::u16string_view(path));
}

}  // namespace
}  // namespace ltv
