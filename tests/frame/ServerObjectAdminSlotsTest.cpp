// The administration slots: what a slot that does nothing answers, the text a host reads when it
// fails, and that no operation of the classes is left unbuilt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "LTVClient/Clsids.h"
#include "LTVClient/admin/IServerObjectAdmin6.h"
#include "LTVClient/portal/ILHBServerObjectAdmin.h"
#include "LTVClient/siteadmin/IMeridonServerObjectAdmin.h"
#include "LTVClient/vdpadmin/IVDPServerObjectAdmin.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/PortalAdminSlots.h"
#include "frame/ServerObjectAdminSlots.h"
#include "platform/com/ComApi.h"
#include "support/AdminTestSupport.h"
#include "support/LibraryClasses.h"

namespace ltv::test {
namespace {

class SiteSlots final : public ComObject<SiteSlots, SiteAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"SiteSlots";
  HRESULT GetInputDirectoryPath(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot49(IUnknown*) override { return E_NOTIMPL; }
  HRESULT ReservedSlot50(IUnknown*, IUnknown*, IUnknown*, IUnknown*) override { return E_NOTIMPL; }

 private:
  ~SiteSlots() override = default;
};

class OtherServerSlots final : public ComObject<OtherServerSlots, StubAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"OtherServerSlots";

 private:
  ~OtherServerSlots() override = default;
};

class PortalSlots final : public ComObject<PortalSlots, PortalAdminSlots> {
 public:
  static constexpr const OLECHAR* kClassName = u"PortalSlots";

 private:
  ~PortalSlots() override = default;
};

TEST(ServerObjectAdminSlots, FailingSlotsSayWhyAndTouchNoArgument) {
  ComPtr<IServerObjectAdmin6> site = MakeObject<SiteSlots>().TryAs<IServerObjectAdmin6>();
  ComPtr<IServerObjectAdmin5> other = MakeObject<OtherServerSlots>().TryAs<IServerObjectAdmin5>();
  auto* const configurationMarker = reinterpret_cast<IServerObjectConfiguration*>(0x10);
  auto* const machineMarker = reinterpret_cast<IServerMachine*>(0x10);
  IServerObjectConfiguration* configuration = configurationMarker;
  IServerMachine* machine = machineMarker;
  ComPtr<ILHBServerObjectAdmin> portal = MakeObject<PortalSlots>().TryAs<ILHBServerObjectAdmin>();
  ComPtr<IRESTServerObjectAdmin> portalRest = portal.TryAs<IRESTServerObjectAdmin>();
  ASSERT_TRUE(portal && portalRest);
  auto* const jsonMarker = reinterpret_cast<IJsonObject*>(0x10);
  IJsonObject* json = jsonMarker;
  double version = 7.5;
  struct Case {
    const char* label;
    std::function<HRESULT()> call;
    HRESULT expected;
    std::u16string text;  // empty: no error object
  };
  const Case cases[] = {
      {"not built yet", [&] { return site->CreateConfiguration(&configuration); }, E_NOTIMPL,
       u"CreateConfiguration is not built yet in this version of the library."},
      {"not built yet elsewhere", [&] { return other->StartConfiguration(nullptr, nullptr); },
       E_NOTIMPL, u"StartConfiguration is not built yet in this version of the library."},
      {"not built yet on a site", [&] { return site->CreateMachine(&machine); }, E_NOTIMPL,
       u"CreateMachine is not built yet in this version of the library."},
      {"reserved on a site", [&] { return site->ReservedSlot19(nullptr, nullptr); }, E_NOTIMPL,
       u"ReservedSlot19 is not offered by this kind of server."},
      {"nothing to do elsewhere", [&] { return other->GetMachine(nullptr, &machine); }, S_OK, u""},
      {"portal slot set", [&] { return portal->GetJobs(configuration, &json); }, E_NOTIMPL,
       u"GetJobs is not built yet in this version of the library."},
      {"portal slot set, its base", [&] { return portalRest->GetServerVersion(&version); },
       E_NOTIMPL, u"GetServerVersion is not built yet in this version of the library."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TakeThreadError();
    EXPECT_EQ(c.call(), c.expected);
    const ThreadError error = TakeThreadError();
    EXPECT_EQ(error.present, !c.text.empty());
    EXPECT_EQ(error.description, c.text);
  }
  EXPECT_EQ(configuration, configurationMarker);
  EXPECT_EQ(machine, machineMarker);
  EXPECT_EQ(json, jsonMarker);
  EXPECT_EQ(version, 7.5);
}

// Every operation of the three administration classes is built: no operation's file answers a
// slot with NotAvailableYet(), and the last one that did now reaches the site's own checks.
TEST(ServerObjectAdminSlots, NoOperationIsLeftUnbuilt) {
  const std::filesystem::path root = std::filesystem::path(LTV_FIXTURES_DIR) / ".." / "..";
  std::vector<std::string> unbuilt;
  std::size_t files = 0;
  for (const char* folder : {"siteadmin", "portal", "vdpadmin"}) {
    for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      ++files;
      std::ifstream file(entry.path());
      std::string line;
      for (int number = 1; std::getline(file, line); ++number) {
        if (line.find("NotAvailableYet()") != std::string::npos &&
            line.find("::NotAvailableYet()") == std::string::npos) {
          unbuilt.push_back(entry.path().filename().string() + ":" + std::to_string(number));
        }
      }
    }
  }
  EXPECT_GT(files, 10u);
  EXPECT_TRUE(unbuilt.empty()) << ::testing::PrintToString(unbuilt);

  RegisterLibraryClasses();
  SetErrorInfo(0, nullptr);
  EXPECT_EQ(CreateByClsid<IMeridonServerObjectAdmin>(CLSID_MeridonServerObjectAdmin)
                ->UpdateServiceItemInfo(Bstr(u"a").Get(), Bstr(u"MapServer").Get(), nullptr,
                                        nullptr),
            E_FAIL);
  EXPECT_NE(TakeThreadError().description,
            u"This administration operation is not built yet in this version of the library.");
}

}  // namespace
}  // namespace ltv::test
