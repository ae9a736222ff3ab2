// ServiceUtilities' publishing-target questions over connection names, configurations and the
// process's portal sign-in (the site's service types: ManifestBuildingSiteTest).
#include <gtest/gtest.h>

#include "platform/http/PortalSignIn.h"
#include "servicedef/ManifestBuildingTestSupport.h"
#include "servicedef/PublishingTargetQueries.h"

namespace ltv::test {
namespace {

using NameValues = std::initializer_list<std::pair<const char16_t*, Variant>>;

// The process's portal sign-in for one test; the default one (no portal) afterwards.
class PortalSignedIn {
 public:
  // Replaces the sign-in of the whole process, so code under test that asks for the portal sees
  // these values without being handed them. An empty URL or user stands for having none, as the
  // cases below use it.
  PortalSignedIn(const char16_t* portalUrl, const char16_t* user) {
    platform::PortalSignInSettings settings;
    settings.portalUrl = portalUrl;
    settings.signedInUser = user;
    platform::SetPortalSignIn(settings);
  }
  // Sets default settings rather than the ones found at construction. Two live instances therefore
  // don't nest: the first to end clears the sign-in for both. The loops below create one per pass,
  // which ends before the next begins.
  ~PortalSignedIn() { platform::SetPortalSignIn({}); }
  // A copy would clear the sign-in from its own destructor while the original is still in use.
  PortalSignedIn(const PortalSignedIn&) = delete;
  PortalSignedIn& operator=(const PortalSignedIn&) = delete;
};

// Goes through ILTVServerConnectionName3 and lets that pointer convert to its base. The result is
// borrowed: the TestName must outlive it, and a temporary passed in lasts only until the end of
// the full expression that makes the call.
ILTVServerConnectionName* AsName(const TestName& name) {
  return static_cast<ILTVServerConnectionName3*>(name.operator->());
}

// The definition is attached in both cases; a null webEnabled only skips put_Info, so that case
// asks about a missing property set and not about a missing definition.
ComPtr<ISVCConfiguration> Configuration(const char16_t* typeName, const char16_t* webEnabled) {
  const auto configuration = New<ISVCConfiguration>(CLSID_SVCConfiguration);
  configuration->put_TypeName(Bstr(typeName).Get());
  const auto definition = New<ISVCConfigurationDefinition>(CLSID_SVCConfigurationDefinition);
  if (webEnabled) definition->put_Info(NewSet({{u"WebEnabled", Str(webEnabled)}}).Get());
  configuration->put_Definition(definition.Get());
  return configuration;
}

// Headless takes all three conditions together: service type 6, the type name MapServer and
// WebEnabled "false", the two texts in any letter case. The false cases each break one of them,
// and a configuration without Info does not count as headless.
TEST(PublishingTargetQueries, HeadlessFromAConfiguration) {
  RegisterLibraryClasses();
  struct Case {
    LONG serviceType;
    const char16_t* typeName;
    const char16_t* webEnabled;  // NULL: no Info
    bool headless;
  };
  for (const Case& c : {Case{6, u"MapServer", u"false", true}, Case{6, u"mapserver", u"FALSE", true},
                        Case{6, u"MapServer", u"true", false}, Case{6, u"MapServer", nullptr, false},
                        Case{8, u"MapServer", u"false", false},
                        Case{6, u"FeatureServer", u"false", false}}) {
    SCOPED_TRACE(testing::Message() << c.serviceType << " " << platform::Utf16ToUtf8(c.typeName));
    // The temporary configuration lives until the end of this statement, so the raw pointer stays
    // valid during the call.
    EXPECT_EQ(ServiceUtilities::IsHeadlessFeatureService(
                  c.serviceType, Configuration(c.typeName, c.webEnabled).Get(), nullptr),
              c.headless);
  }
}

// Takes server type 1 and an owner that is more than white space. Two spaces count as no owner, a
// server of type 3 is not federated even with one, and a null name answers false.
TEST(PublishingTargetQueries, AFederatedSiteCarriesItsOwner) {
  struct Case {
    const char* name;
    LONG serverType;
    const char16_t* owner;  // NULL: none
    bool federated;
  };
  for (const Case& c : {Case{"SiteWithOwner", 1, u"https://hub.example/portal", true},
                        Case{"SiteWithoutOwner", 1, nullptr, false},
                        Case{"BlankOwner", 1, u"  ", false},
                        Case{"PortalWithOwner", 3, u"https://hub.example/portal", false}}) {
    SCOPED_TRACE(c.name);
    // Without an owner the property is left out altogether, so SiteWithoutOwner covers a missing
    // value and BlankOwner one that is present but blank.
    const auto name = c.owner ? NameOfServer(c.serverType, nullptr,
                                             {{u"owningSystemUrl", Str(c.owner)}})
                              : NameOfServer(c.serverType);
    EXPECT_EQ(ServiceUtilities::IsFederatedServer(AsName(name)), c.federated);
  }
  EXPECT_FALSE(ServiceUtilities::IsFederatedServer(nullptr));
}

TEST(PublishingTargetQueries, TheFederatedSiteMatchesThePortalSignedInTo) {
  struct Case {
    const char* name;
    const char16_t* owner;
    const char16_t* portal;  // the signed-in portal; "" for none
    bool ignoreScheme;
    bool matches;
  };
  const Case cases[] = {
      {"Same", u"https://hub.example/portal", u"https://hub.example/portal", false, true},
      {"CaseAndSlash", u"https://Hub.example/portal/", u"https://hub.example/PORTAL", false, true},
      {"Other", u"https://hub.example/portal", u"https://other.example/portal", false, false},
      {"Scheme", u"http://hub.example/portal", u"https://hub.example/portal", false, false},
      {"SchemeIgnored", u"http://hub.example/portal", u"https://hub.example/portal", true, true},
      {"NoPortal", u"https://hub.example/portal", u"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must exist before the question is asked, and ends with the pass, so NoPortal can't see the
    // portal of an earlier case.
    const PortalSignedIn signedIn(c.portal, u"ann");
    const auto name = NameOfServer(1, nullptr, {{u"owningSystemUrl", Str(c.owner)}});
    EXPECT_EQ(ServiceUtilities::FederatedServerMatchesPortal(AsName(name), c.ignoreScheme),
              c.matches);
  }
  // A name without an owner has nothing to compare and doesn't match, even while a portal is
  // signed in.
  const PortalSignedIn signedIn(u"https://hub.example/portal", u"ann");
  EXPECT_FALSE(ServiceUtilities::FederatedServerMatchesPortal(AsName(NameOfServer(1)), false));
}

TEST(PublishingTargetQueries, TheNamesUserMatchesThePortalUser) {
  struct Case {
    const char* name;
    const char16_t* signedInUser;
    // An initializer_list only refers to its array, which here lives as long as the cases table. A
    // Case copied out of the function would be left pointing at nothing.
    NameValues values;
    bool matches;
  };
  const Case cases[] = {
      {"SameUser", u"ann", {{u"USER", Str(u"Ann")}}, true},
      {"OtherUser", u"ann", {{u"USER", Str(u"bob")}}, false},
      {"PortalIdentity", u"ann", {{u"UseSSOIdentityIfPortalOwned", Variant::FromBool(true)}}, true},
      {"PortalIdentityOff", u"ann", {{u"UseSSOIdentityIfPortalOwned", Variant::FromBool(false)}},
       false},
      {"NobodySignedIn", u"", {{u"USER", Str(u"")}}, false},
  };
  // USER is compared without regard to case, so "Ann" matches "ann". A true
  // UseSSOIdentityIfPortalOwned matches with no USER given. Two empty users are not a match:
  // NobodySignedIn expects false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PortalSignedIn signedIn(u"https://hub.example/portal", c.signedInUser);
    EXPECT_EQ(ServiceUtilities::FederatedUserMatchesPortal(AsName(NameOfServer(1, nullptr,
                                                                               c.values))),
              c.matches);
  }
  EXPECT_FALSE(ServiceUtilities::FederatedUserMatchesPortal(nullptr));
}

// The answer needs both server type 3 and the IsPortal flag. Types 1 and -2 stay false although
// their flag is set.
TEST(PublishingTargetQueries, APortalNameSaysWhetherItIsAPortal) {
  struct Case {
    LONG serverType;
    bool answer;
    bool portal;
  };
  for (const Case& c : {Case{3, true, true}, Case{3, false, false}, Case{1, true, false},
                        Case{-2, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.serverType << " " << c.answer);
    const auto name = NameOfServer(c.serverType);
    // Set in every case, false included, so no result depends on the flag's value in a new name.
    name->put_IsPortal(c.answer ? VARIANT_TRUE : VARIANT_FALSE);
    EXPECT_EQ(ServiceUtilities::IsPortal(AsName(name)), c.portal);
  }
  EXPECT_FALSE(ServiceUtilities::IsPortal(nullptr));
}

}  // namespace
}  // namespace ltv::test
