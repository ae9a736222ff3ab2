// Site machines: the port table, the reserved slots, copying and comparing; machine statistics.
#include <gtest/gtest.h>

#include <algorithm>

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerMachineStatistics.h"
#include "LTVClient/model/IServerMachine3.h"
#include "LTVClient/model/IServerMachineImpl.h"
#include "platform/com/IClone.h"
#include "tests/model/ValueTestSupport.h"

namespace {

using ltv::Bstr;
using ltv::ComPtr;
using namespace ltv::test;

ComPtr<IServerMachine3> NewMachine() {
  return CreateByClsid<IServerMachine3>(CLSID_MeridonServerMachine);
}

// Ports are written through IServerMachineImpl, so the machine is queried for it first. A failed
// ASSERT leaves only this helper; the calling test goes on.
void SetPort(IServerMachine3* machine, const char16_t* name, LONG port) {
  const Bstr key(name);
  ASSERT_EQ(ltv::TryAs<IServerMachineImpl>(machine)->SetPort(key.Get(), port), S_OK);
}

// The port starts at 12345, a value no test expects, so the -1 seen after a failed lookup must
// have been written by GetPort itself.
LONG PortOf(IServerMachine3* machine, const char16_t* name, HRESULT expected = S_OK) {
  const Bstr key(name);
  LONG port = 12345;
  EXPECT_EQ(machine->GetPort(key.Get(), &port), expected);
  return port;
}

// Sorted so that the tests do not depend on the order in which the port table lists its names.
std::vector<std::u16string> SortedPortNames(IServerMachine3* machine) {
  ComPtr<IEnumBSTR> names;
  EXPECT_EQ(machine->get_PortNames(names.Put()), S_OK);
  std::vector<std::u16string> sorted = Drain(names.Get());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

TEST(MeridonServerMachine, NewMachineHasNoPortsAndAnswersItsInterfaces) {
  ComPtr<IServerMachine3> machine = NewMachine();
  ASSERT_TRUE(machine);
  EXPECT_TRUE(machine.TryAs<IServerMachine>());
  EXPECT_TRUE(machine.TryAs<IServerMachine2>());
  EXPECT_TRUE(machine.TryAs<IClone>());
  EXPECT_EQ(ValueOf(machine.Get(), &IServerMachine3::get_PortCount), 0);
  EXPECT_TRUE(SortedPortNames(machine.Get()).empty());
  // An unknown name fails and also sets the port to -1. An empty name is treated in the same way
  // when reading.
  EXPECT_EQ(PortOf(machine.Get(), u"HTTP", E_FAIL), -1);
  EXPECT_EQ(PortOf(machine.Get(), u"", E_FAIL), -1);
  // GetPort reports null arguments as E_INVALIDARG, unlike the getters below, which answer
  // E_POINTER.
  EXPECT_EQ(machine->GetPort(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(TextOf(machine.Get(), &IServerMachine3::get_Name), u"");
  EXPECT_EQ(machine->get_Name(nullptr), E_POINTER);
  EXPECT_EQ(machine->get_PortNames(nullptr), E_POINTER);
}

TEST(MeridonServerMachine, PortsAreKeyedExactlyAndReplaced) {
  ComPtr<IServerMachine3> machine = NewMachine();
  SetPort(machine.Get(), u"HTTP", 6080);
  // The second value replaces the first under the same name, so after three calls the table holds
  // two ports and HTTP reads 6443.
  SetPort(machine.Get(), u"HTTP", 6443);
  SetPort(machine.Get(), u"Admin", 4000);
  EXPECT_EQ(ValueOf(machine.Get(), &IServerMachine3::get_PortCount), 2);
  EXPECT_EQ(PortOf(machine.Get(), u"HTTP"), 6443);
  // Names are matched with their letter case, so "http" does not find "HTTP".
  EXPECT_EQ(PortOf(machine.Get(), u"http", E_FAIL), -1);
  EXPECT_EQ(SortedPortNames(machine.Get()), (std::vector<std::u16string>{u"Admin", u"HTTP"}));

  ComPtr<IServerMachineImpl> ports = machine.TryAs<IServerMachineImpl>();
  const Bstr empty(u"");
  const Bstr unknown(u"Other");
  const Bstr admin(u"Admin");
  // A port needs a name: both an empty and a null one are refused with E_FAIL, by SetPort and
  // AddPort respectively.
  EXPECT_EQ(ports->SetPort(empty.Get(), 1), E_FAIL);
  EXPECT_EQ(ports->AddPort(nullptr, 1), E_FAIL);
  // Removing a name that is not there succeeds and changes nothing. Of the two ports only Admin
  // goes, which leaves a count of 1.
  EXPECT_EQ(ports->RemovePort(unknown.Get()), S_OK);
  EXPECT_EQ(ports->RemovePort(admin.Get()), S_OK);
  EXPECT_EQ(ValueOf(machine.Get(), &IServerMachine3::get_PortCount), 1);
  // Brings the count back to 2, so that ClearPorts has more than one entry to remove.
  EXPECT_EQ(ports->AddPort(admin.Get(), 7), S_OK);
  EXPECT_EQ(ports->ClearPorts(), S_OK);
  EXPECT_EQ(ValueOf(machine.Get(), &IServerMachine3::get_PortCount), 0);
}

TEST(MeridonServerMachine, TextSettersAndReservedSlots) {
  ComPtr<IServerMachine3> machine = NewMachine();
  // The name is the one text setter here that refuses null. For the administration URL a null
  // clears the old text, and for the platform it is accepted too.
  EXPECT_EQ(machine->put_Name(nullptr), E_POINTER);
  const Bstr url(u"https://m1:6443/site/admin");
  ASSERT_EQ(machine->put_AdminURL(url.Get()), S_OK);
  ASSERT_EQ(machine->put_AdminURL(nullptr), S_OK);
  EXPECT_EQ(TextOf(machine.Get(), &IServerMachine3::get_AdminURL), u"");
  ASSERT_EQ(machine->put_Platform(nullptr), S_OK);
  Bstr text;
  LONG value = 0;
  // The reserved members answer E_NOTIMPL even when their arguments are valid, so callers cannot
  // use them to store anything.
  EXPECT_EQ(machine->get_MachineText(text.Put()), E_NOTIMPL);
  EXPECT_EQ(machine->put_MachineText(url.Get()), E_NOTIMPL);
  EXPECT_EQ(machine->get_MachineValue(&value), E_NOTIMPL);
  EXPECT_EQ(machine->put_MachineValue(1), E_NOTIMPL);
  VARIANT_BOOL same = VARIANT_FALSE;
  ComPtr<IClone> clone = machine.TryAs<IClone>();
  // Even a comparison of the machine with itself is not implemented. IsEqual is the comparison
  // that works, with the rule tested further down.
  EXPECT_EQ(clone->IsIdentical(clone.Get(), &same), E_NOTIMPL);
}

TEST(MeridonServerMachine, AssignKeepsTheTargetsOtherPortsAndCloneCopiesAll) {
  ComPtr<IServerMachine3> source = NewMachine();
  const Bstr name(u"M1.SITE");
  const Bstr url(u"https://m1:6443/admin");
  const Bstr platform(u"Linux");
  source->put_Name(name.Get());
  source->put_AdminURL(url.Get());
  source->put_Platform(platform.Get());
  SetPort(source.Get(), u"a", 1);
  ComPtr<IServerMachine3> target = NewMachine();
  SetPort(target.Get(), u"b", 2);
  SetPort(target.Get(), u"a", 9);

  // Assign merges ports and does not replace the table. The target holds b=2 and a=9, the source
  // a=1: afterwards a is 1 and b is still 2, while the three texts are taken over from the source.
  ASSERT_EQ(target.TryAs<IClone>()->Assign(source.TryAs<IClone>().Get()), S_OK);
  EXPECT_EQ(PortOf(target.Get(), u"a"), 1);
  EXPECT_EQ(PortOf(target.Get(), u"b"), 2);
  EXPECT_EQ(TextOf(target.Get(), &IServerMachine3::get_Name), u"M1.SITE");
  EXPECT_EQ(TextOf(target.Get(), &IServerMachine3::get_AdminURL), u"https://m1:6443/admin");
  EXPECT_EQ(TextOf(target.Get(), &IServerMachine3::get_Platform), u"Linux");

  ComPtr<IClone> copy;
  // A clone starts without ports of its own, so here the merge amounts to a full copy with both a
  // and b.
  ASSERT_EQ(target.TryAs<IClone>()->Clone(copy.Put()), S_OK);
  ComPtr<IServerMachine3> copied = copy.TryAs<IServerMachine3>();
  ASSERT_TRUE(copied);
  EXPECT_NE(copied.Get(), target.Get());
  EXPECT_EQ(SortedPortNames(copied.Get()), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(TextOf(copied.Get(), &IServerMachine3::get_Platform), u"Linux");

  EXPECT_EQ(target.TryAs<IClone>()->Clone(nullptr), E_POINTER);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(nullptr), E_POINTER);
  // An extent also supports IClone, so it gets past the null check and is refused for its type
  // instead: E_INVALIDARG, where null gives E_POINTER.
  ComPtr<IClone> notAMachine = CreateByClsid<IClone>(CLSID_Extent);
  EXPECT_EQ(target.TryAs<IClone>()->Assign(notAMachine.Get()), E_INVALIDARG);
}

TEST(MeridonServerMachine, IsEqualComparesNamesOnlyWithoutLetterCase) {
  ComPtr<IServerMachine3> first = NewMachine();
  ComPtr<IServerMachine3> second = NewMachine();
  const Bstr lower(u"m1.site");
  const Bstr upper(u"M1.SITE");
  const Bstr other(u"m2.site");
  first->put_Name(lower.Get());
  second->put_Name(upper.Get());
  // Only the second machine gets a port. The two must still compare equal, because ports play no
  // part in IsEqual.
  SetPort(second.Get(), u"a", 1);
  ComPtr<IClone> clone = first.TryAs<IClone>();
  VARIANT_BOOL equal = VARIANT_FALSE;
  ASSERT_EQ(clone->IsEqual(second.TryAs<IClone>().Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_TRUE);
  second->put_Name(other.Get());
  // Unequal machines are no failure: the call answers S_OK and the difference is found only in the
  // output value.
  ASSERT_EQ(clone->IsEqual(second.TryAs<IClone>().Get(), &equal), S_OK);
  EXPECT_EQ(equal, VARIANT_FALSE);
  EXPECT_EQ(clone->IsEqual(nullptr, &equal), E_POINTER);
  EXPECT_EQ(clone->IsEqual(clone.Get(), nullptr), E_POINTER);
  ComPtr<IClone> notAMachine = CreateByClsid<IClone>(CLSID_Extent);
  EXPECT_EQ(clone->IsEqual(notAMachine.Get(), &equal), E_INVALIDARG);
}

TEST(MeridonServerMachineStatistics, HoldsWhatItIsGiven) {
  auto statistics =
      CreateByClsid<IMeridonServerMachineStatistics>(CLSID_MeridonServerMachineStatistics);
  ASSERT_TRUE(statistics);
  EXPECT_EQ(TextOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Text4), u"");
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Flag), VARIANT_FALSE);
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Value7), 0);
  const Bstr text(u"busy");
  ASSERT_EQ(statistics->put_Text2(text.Get()), S_OK);
  ASSERT_EQ(statistics->put_Text3(nullptr), S_OK);
  // A negative number is stored as it is; the setter applies no lower limit.
  ASSERT_EQ(statistics->put_Value5(-3), S_OK);
  EXPECT_EQ(TextOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Text2), u"busy");
  // Reading the neighbours of the slots just written shows that each setter changed its own field
  // only: Text2 did not spill into Text1, nor Value5 into Value4.
  EXPECT_EQ(TextOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Text1), u"");
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Value5), -3);
  EXPECT_EQ(ValueOf(statistics.Get(), &IMeridonServerMachineStatistics::get_Value4), 0);
  EXPECT_EQ(statistics->get_Value1(nullptr), E_POINTER);
}

}  // namespace
