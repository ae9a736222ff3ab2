// The web capabilities that others imply, adjusted before a draft is saved.
#include "servicedef/WebCapabilities.h"

#include <gtest/gtest.h>

#include "platform/core/String.h"

namespace ltv::test {
namespace {

// One row: a service type and its comma-separated capability list before and after the adjustment.
struct Adjustment {
  const char16_t* kind;
  const char16_t* before;
  const char16_t* after;
};

class WebCapabilities : public ::testing::TestWithParam<Adjustment> {};

TEST_P(WebCapabilities, AddWhatIsImpliedAndDropWhatNothingNeeds) {
  std::u16string list = GetParam().before;
  // True does not mean that the list changed: the plain "Query" row returns true as well. False is
  // expected for a null kind.
  EXPECT_TRUE(detail::AdjustWebCapabilities(list, GetParam().kind));
  // Converted to UTF-8 so that a failure prints readable text.
  EXPECT_EQ(platform::Utf16ToUtf8(list), platform::Utf16ToUtf8(GetParam().after));
}

// Additions go to the end, Uploads before Editing, and only where absent: "Query,Editing,Update"
// gains just Uploads. With no editing capability left, "Query,Uploads,Editing" shrinks to "Query".
// The kind matches without regard to case, and GPServer lists stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Lists, WebCapabilities,
    ::testing::Values(
        Adjustment{u"FeatureServer", u"Query,Create,Update",
                   u"Query,Create,Update,Uploads,Editing"},
        Adjustment{u"FeatureServer", u"Query,Uploads,Editing", u"Query"},
        Adjustment{u"FeatureServer", u"Query,Editing,Update", u"Query,Editing,Update,Uploads"},
        Adjustment{u"FeatureServer", u"Query", u"Query"},
        Adjustment{u"featureserver", u"Query,Delete", u"Query,Delete,Uploads,Editing"},
        Adjustment{u"GeoDataServer", u"Query,Replication", u"Query,Replication,Uploads"},
        Adjustment{u"GeoDataServer", u"Query,Uploads", u"Query"},
        Adjustment{u"ImageServer", u"Image,Metadata,Uploads", u"Image,Metadata"},
        // "Editing" holds "Edit": the test is a substring search.
        Adjustment{u"ImageServer", u"Image,Editing", u"Image,Editing,Uploads"},
        Adjustment{u"GPServer", u"Uploads", u"Uploads"}));

TEST(WebCapabilities, ANullKindLeavesTheListAlone) {
  std::u16string list = u"Query,Uploads";
  EXPECT_FALSE(detail::AdjustWebCapabilities(list, nullptr));
  EXPECT_EQ(list, u"Query,Uploads");
}

}  // namespace
}  // namespace ltv::test
