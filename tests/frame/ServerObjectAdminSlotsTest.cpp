// The shared administration slots: what a slot that does nothing answers, and the text a host
// reads when it fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame/ComObject.h"
#include "frame/ServerObjectAdminSlots.h"
#include "support/AdminTestSupport.h"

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

TEST(ServerObjectAdminSlots, FailingSlotsSayWhyAndTouchNoArgument) {
  ComPtr<IServerObjectAdmin6> site = MakeObject<SiteSlots>().TryAs<IServerObjectAdmin6>();
  ComPtr<IServerObjectAdmin5> other = MakeObject<OtherServerSlots>().TryAs<IServerObjectAdmin5>();
  auto* const configurationMarker = reinterpret_cast<IServerObjectConfiguration*>(0x10);
  auto* const machineMarker = reinterpret_cast<IServerMachine*>(0x10);
  IServerObjectConfiguration* configuration = configurationMarker;
  IServerMachine* machine = machineMarker;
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
}

}  // namespace
}  // namespace ltv::test
