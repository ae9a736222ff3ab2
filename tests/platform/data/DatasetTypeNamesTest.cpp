// DatasetTypeNames: dataset-type numbers and names, both ways, and what a dataset writes with it.
#include "LTVClient/servicedef/IDatasetTypeNames.h"

#include <gtest/gtest.h>

#include "frame/Bstr.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"

namespace ltv::test {
namespace {

// Each name found for a number is looked up again, so the two directions have to agree.
TEST(DatasetTypeNames, NamesAndNumbersBothWays) {
  ComPtr<IDatasetTypeNames> names;
  ASSERT_EQ(BqCreateInstance(CLSID_DatasetTypeNames, names.Put()), S_OK);
  const std::pair<LONG, const char16_t*> cases[] = {
      {1, u"Any"}, {5, u"FeatureClass"}, {10, u"Table"}, {12, u"RasterDataset"}};
  for (const auto& [value, name] : cases) {
    Bstr text;
    ASSERT_EQ(names->ValueToName(value, text.Put()), S_OK);
    EXPECT_EQ(text.View(), name);
    LONG back = 0;
    ASSERT_EQ(names->NameToValue(Bstr(name).Get(), &back), S_OK);
    EXPECT_EQ(back, value);
  }
  // Lookup by name ignores case: "featureclass" still gives 5.
  LONG value = 42;
  EXPECT_EQ(names->NameToValue(Bstr(u"featureclass").Get(), &value), S_OK);
  EXPECT_EQ(value, 5);
  // Set back to 42 so that the check below shows that a failed lookup leaves the caller's number
  // alone.
  value = 42;
  EXPECT_EQ(names->NameToValue(Bstr(u"Raster Mosaic").Get(), &value), E_INVALIDARG);
  EXPECT_EQ(value, 42);
  Bstr text;
  // An unknown number is an error and gives no text, not even an empty one.
  EXPECT_EQ(names->ValueToName(77, text.Put()), E_INVALIDARG);
  EXPECT_EQ(text.Get(), nullptr);
}

}  // namespace
}  // namespace ltv::test
