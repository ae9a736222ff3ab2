// The umbrella header alone is enough to write a host.
#include <LTVClient/LTVClient.h>

#include <gtest/gtest.h>

namespace {

TEST(UmbrellaHeader, DeclaresTheIdentitiesAndResultCodes) {
  EXPECT_EQ(CLSID_LTVServerConnection.Data1, 0xB49DEFD0u);
  EXPECT_EQ(IID_IEnumBSTR.Data1, 0x18A45BA8u);
  EXPECT_EQ(IID_IClassID.Data1, 0x9F9650F1u);
  EXPECT_EQ(static_cast<std::uint32_t>(E_LTV_USER_CANCELLED), 0x80040901u);
  EXPECT_EQ(sizeof(VARIANT), 24u);
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(OLECHAR), 2u);
}

}  // namespace
