// The client utility functions: service type names and connection strings.
#include <gtest/gtest.h>

#include "platform/core/String.h"
#include "platform/http/ServiceUtilities.h"

namespace {

namespace SU = ltv::platform::ServiceUtilities;

// Checks the client's text helpers by table: service type numbers against their names, password
// removal from connection strings, and two comparisons of such strings. Numbers 0 to 10 must
// survive the trip to a name and back, with the name matched in either case. The tests share no
// state, so their order does not matter.
TEST(ServiceUtilitiesTest, ServiceTypeNamesGoBothWays) {
  for (LONG type = 0; type <= 10; ++type) {
    SCOPED_TRACE(type);
    const std::u16string name = SU::ToString(type);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(SU::ServiceTypeFromString(name.c_str()), type);
  }
  EXPECT_EQ(SU::ToString(6), u"MapServer");
  EXPECT_EQ(SU::ServiceTypeFromString(u"mapserver"), 6);
  EXPECT_EQ(SU::ToString(-1), u"");
  EXPECT_EQ(SU::ToString(11), u"");
  // An empty text, a prefix and an extended name must not match. The check shuts out -1 as well as
  // 0 to 10.
  for (const char16_t* other : {u"", u"Map", u"MapServers"}) {
    const LONG type = SU::ServiceTypeFromString(other);
    EXPECT_TRUE(type < -1 || type > 10) << ltv::platform::Utf16ToUtf8(other);
  }
  EXPECT_EQ(SU::ServiceTypeFromString(nullptr), SU::kUnknownServiceType);
}

// Keys are compared whole, without case or surrounding spaces, so PASSWORDHINT stays. Empty parts
// vanish too: "SERVER=a;;USER=u;" becomes "SERVER=a;USER=u".
TEST(ServiceUtilitiesTest, CredentialsLeaveConnectionStrings) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"SERVER=a;PASSWORD=x;USER=u", u"SERVER=a;USER=u"},
      {u"pwd=x;Encrypted_Password=y; password =z", u""},
      {u"SERVER=a;;USER=u;", u"SERVER=a;USER=u"},
      {u"PASSWORDHINT=h", u"PASSWORDHINT=h"},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(text));
    EXPECT_EQ(SU::RemoveConnectionStringCredentials(text), expected);
  }
}

// Order, key case and differing passwords do not count. Only the OLE DB comparison ignores the
// case of values, so db1 equals DB1 there but not for plug-ins. Two empty strings are not the
// same.
TEST(ServiceUtilitiesTest, ConnectionStringsCompareAsKeyValueSets) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool oleDb;
    bool plugIn;
  };
  const Case cases[] = {
      {u"PROVIDER=SQLOLEDB;DATA SOURCE=db1", u"data source=db1; provider=SQLOLEDB", true, true},
      {u"PROVIDER=sqloledb;DATA SOURCE=DB1", u"PROVIDER=SQLOLEDB;DATA SOURCE=db1", true, false},
      {u"DATABASE=/data/a;PASSWORD=x", u"DATABASE=/data/a;PASSWORD=y", true, true},
      {u"DATABASE=/data/a", u"DATABASE=/data/a;USER=u", false, false},
      {u"DATABASE=/data/a", u"DATABASE=/data/b", false, false},
      {u"", u"", false, false},
      // A key written twice counts once, with its first value.
      {u"SERVER=a;SERVER=a", u"SERVER=a;USER=u", false, false},
      {u"SERVER=a;USER=u", u"SERVER=a;SERVER=a", false, false},
      {u"SERVER=a;SERVER=b", u"SERVER=a;SERVER=b", true, true},
      {u"SERVER=a;server=b", u"SERVER=a", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(c.a));
    EXPECT_EQ(SU::IsOleDBConnectionStringSame(c.a, c.b), c.oleDb);
    EXPECT_EQ(SU::IsPlugInConnectionStringSame(c.a, c.b), c.plugIn);
  }
}

}  // namespace
