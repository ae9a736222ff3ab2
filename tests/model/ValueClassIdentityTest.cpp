// Identity of the value classes: each is made by its CLSID, names that CLSID, and offers error
// support exactly when its row of the object map has an error source.
#include <gtest/gtest.h>

#include "LTVClient/Clsids.h"
#include "LTVClient/frame/IClassID.h"
#include "frame/ObjectMap.h"
#include "platform/core/String.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::ComPtr;

// Runs one identity check over a table of CLSIDs. For each entry the test looks up the object map
// row, creates the object, asks it for its class id and compares its error support with the row. A
// value class added to the library is covered only once its CLSID is listed here.
const CLSID* const kClasses[] = {&CLSID_MeridonServerMachine,
                                 &CLSID_MeridonServerMachineStatistics,
                                 &CLSID_MeridonServerDirectory,
                                 &CLSID_MeridonCluster,
                                 &CLSID_MeridonClusterProtocol,
                                 &CLSID_MeridonDataSpaceItem,
                                 &CLSID_MeridonDataStoreConfiguration,
                                 &CLSID_MeridonIndexingStatus,
                                 &CLSID_MeridonServerConfigStore,
                                 &CLSID_MeridonServerLogSettings,
                                 &CLSID_MeridonServicePortalProperties,
                                 &CLSID_MeridonServiceStatistics,
                                 &CLSID_MeridonServerLicense,
                                 &CLSID_MeridonServerLicenseItem,
                                 &CLSID_MeridonServerLicenseExtension,
                                 &CLSID_MeridonServerHelper,
                                 &CLSID_JobStatusInfo,
                                 &CLSID_JobStatusInfos,
                                 &CLSID_JobLevelErrorInfo,
                                 &CLSID_JobErrorDescription,
                                 &CLSID_JobErrorDescriptions,
                                 &CLSID_CachingStatusInfo,
                                 &CLSID_CachingStatusInfos,
                                 &CLSID_VDPServerObjectConfiguration,
                                 &CLSID_VDPServerObjectConfigurationInfo,
                                 &CLSID_VDPServerObjectConfigurationStatus,
                                 &CLSID_LHBServerObjectConfiguration,
                                 &CLSID_LHBServerObjectConfigurationInfo,
                                 &CLSID_LHBServerObjectConfigurationStatus,
                                 &CLSID_LHBSharingOptions,
                                 &CLSID_LHBGroupInfo,
                                 &CLSID_LHBFederatedServerInfo,
                                 &CLSID_LHBPortalHelperServerInfo,
                                 &CLSID_LHBPortalHelperServiceInfo};

TEST(ValueClassIdentity, MadeByClsidAndNamingIt) {
  for (const CLSID* clsid : kClasses) {
    const ltv::ClassRow* row = ltv::FindClassRow(*clsid);
    // The row is read just below, so a class without one ends the whole test here and the entries
    // after it are not checked.
    ASSERT_NE(row, nullptr);
    // Adds the class name to failure messages, which would otherwise not tell which pass of the
    // loop failed.
    SCOPED_TRACE(ltv::platform::Utf16ToUtf8(row->className));
    // Asking for plain IUnknown lets every class take the same path; the other interfaces are
    // queried from the object afterwards.
    ComPtr<IUnknown> object = ltv::test::CreateByClsid<IUnknown>(*clsid);
    ASSERT_TRUE(object) << "not creatable";
    ComPtr<IClassID> identity = object.TryAs<IClassID>();
    ASSERT_TRUE(identity);
    // Zeroed first, so a GetClassID that returns S_OK without writing leaves a value that does not
    // match.
    CLSID named = {};
    ASSERT_EQ(identity->GetClassID(&named), S_OK);
    EXPECT_TRUE(named == *clsid);
    // Checked both ways: a class with an error source must offer ISupportErrorInfo, and one
    // without a source must not.
    EXPECT_EQ(static_cast<bool>(object.TryAs<ISupportErrorInfo>()), row->errorSource != nullptr);
  }
}

}  // namespace
