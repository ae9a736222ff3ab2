// ConfigurationHelper::ServiceExists against the local test site: names, folders and types
// matched as a publisher asks for them.
#include <gtest/gtest.h>

#include <string>

#include "LTVClient/connection/ILTVServerConnectionImpl.h"
#include "LTVClient/frame/IName.h"
#include "frame/ComObject.h"
#include "platform/http/ServiceUtilities.h"
#include "servicedef/ConfigurationHelperTestSupport.h"
#include "support/LibraryClasses.h"
#include "support/LocalTestSite.h"

namespace ltv::test {
namespace {

// A name that opens to the connection it was given (or fails when it holds none).
class OpeningName final : public ComObject<OpeningName, IName> {
 public:
  static constexpr const OLECHAR* kClassName = u"OpeningName";
  explicit OpeningName(IUnknown* connection) : m_connection(connection) {}
  HRESULT SetNameString(BSTR) override { return E_NOTIMPL; }
  HRESULT GetNameString(BSTR*) override { return E_NOTIMPL; }
  // With no connection the call fails before outObject is touched, so the caller's pointer keeps
  // the value it had.
  HRESULT Open(IUnknown** outObject) override {
    if (!m_connection) return E_FAIL;
    return m_connection.CopyTo(outObject);
  }

 private:
  ~OpeningName() override = default;
  ComPtr<IUnknown> m_connection;
};

struct ExistsCase {
  const char* serviceType;  // a type name, or nullptr for any type (-1)
  // A nullptr folder is passed on as a null BSTR and u"" as an empty one, so the two count as
  // separate inputs.
  const char16_t* folder;
  const char16_t* name;
  bool exists;
};

class ServiceExistsTest : public ::testing::TestWithParam<ExistsCase> {
 protected:
  // Runs before each case, so each one meets a freshly filled site: Parcels at the root, Main
  // under Roads, and Empty with no service.
  void SetUp() override {
    RegisterLibraryClasses();
    m_site.AddFolder("Roads");
    m_site.AddFolder("Empty");
    m_site.AddService("", {"Parcels", "MapServer", "", "", "", ""});
    // The site holds this service under its folder-qualified name, while the cases ask for plain
    // "Main" and give the folder apart.
    m_site.AddService("Roads", {"Roads/Main", "FeatureServer", "", "", "", ""});
  }
  // Checks with EXPECT because the ASSERT macros return without a value, which a function that
  // returns a ComPtr cannot do.
  ComPtr<IUnknown> ConnectedName() {
    const ComPtr<ILTVServerConnectionImpl> impl =
        New<ILTVServerConnectionImpl>(CLSID_LTVServerConnection);
    const std::u16string url = platform::Utf8ToUtf16(m_site.Url("/rest/services"));
    // The URL has to be in place before Connect, which takes its target from these properties.
    EXPECT_EQ(impl->SetConnectionProperties(NewSet({{u"URL", Str(url.c_str())}}).Get()), S_OK);
    EXPECT_EQ(impl->Connect(0), S_OK);
    return MakeObject<OpeningName>(impl.Get()).TryAs<IUnknown>();
  }

  // Lives as long as the fixture, so the site is still serving when ServiceExists opens the name
  // in the test body.
  LocalTestSite m_site{ServerTls::None, "/site"};
};

TEST_P(ServiceExistsTest, MatchesNameFolderAndType) {
  const ExistsCase& c = GetParam();
  const LONG type =
      c.serviceType ? platform::ServiceUtilities::ServiceTypeFromString(
                          platform::Utf8ToUtf16(c.serviceType).c_str())
                    : -1;
  // Starts as the opposite of the expected answer, so a call that returns S_OK without writing the
  // result fails the case.
  VARIANT_BOOL exists = c.exists ? VARIANT_FALSE : VARIANT_TRUE;
  // The temporary Bstr objects last until this whole statement ends, so the raw pointers taken
  // from them stay valid during the call.
  ASSERT_EQ(NewHelper()->ServiceExists(ConnectedName().Get(), type,
                                       c.folder ? Bstr(c.folder).Get() : nullptr,
                                       Bstr(c.name).Get(), &exists),
            S_OK);
  EXPECT_EQ(exists, c.exists ? VARIANT_TRUE : VARIANT_FALSE);
}

// Service and folder names match without regard to case (PARCELS, roads), but the any-folder word
// does not: "Ignore_Folders" finds Main, while "ignore_folders" finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceExistsTest,
    ::testing::Values(ExistsCase{nullptr, nullptr, u"Parcels", true},
                      ExistsCase{nullptr, u"", u"PARCELS", true},
                      ExistsCase{"MapServer", u"", u"Parcels", true},
                      ExistsCase{"FeatureServer", u"", u"Parcels", false},
                      // A service in a folder is found only under that folder, or any folder.
                      ExistsCase{nullptr, u"", u"Main", false},
                      ExistsCase{nullptr, u"roads", u"Main", true},
                      ExistsCase{"FeatureServer", u"Roads", u"Main", true},
                      ExistsCase{nullptr, u"Ignore_Folders", u"Main", true},
                      ExistsCase{nullptr, u"ignore_folders", u"Main", false},
                      ExistsCase{nullptr, u"Roads", u"Parcels", false},
                      ExistsCase{nullptr, u"Empty", u"Main", false}));

TEST(ServiceExistsWithoutConnection, ANameThatDoesNotOpenFindsNothing) {
  // There is no fixture here, so the test registers the classes itself.
  RegisterLibraryClasses();
  VARIANT_BOOL exists = VARIANT_TRUE;
  // Holding no connection, the name answers Open with E_FAIL; ServiceExists is expected to turn
  // that into S_OK and "not found", not to pass the error on.
  const ComPtr<IName> name = MakeObject<OpeningName>(nullptr);
  EXPECT_EQ(NewHelper()->ServiceExists(name.Get(), -1, nullptr, Bstr(u"Parcels").Get(), &exists),
            S_OK);
  EXPECT_EQ(exists, VARIANT_FALSE);
}

}  // namespace
}  // namespace ltv::test
