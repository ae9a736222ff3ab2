// The JSON member readers: what they answer for arrays that are not there.
#include <gtest/gtest.h>

#include "frame/JsonMembers.h"

namespace ltv {
namespace {

TEST(JsonMembers, ANullArrayHasNoElements) { EXPECT_EQ(detail::ElementCount(nullptr), 0); }

}  // namespace
}  // namespace ltv
