// Machines registered, edited, read, listed and unregistered against the local site's log, and
// started and stopped through the list.
#include <string>
#include <vector>

#include "LTVClient/model/IEnumServerMachine.h"
#include "LTVClient/model/IServerMachine3.h"
#include "LTVClient/model/IServerMachineImpl.h"
#include "SiteAdminTestSupport.h"
#include "support/SiteSystemModule.h"

namespace ltv::test {
namespace {

// Drives machine operations through the admin's COM interfaces and checks the result codes, the
// objects handed back and the exact requests the local site recorded. A test seeds machines or
// fixed answers through System(), calls m_sixth or m_admin, then compares method, path and fields
// from Requests(). NewMachine builds the client-side object to send, while PortFields and NameOf
// turn one back into plain strings. Requests add up in the shared log within a test, so a check on
// their number counts everything sent since the start or the last ClearLog().
class MeridonMachinesTest : public SiteAdminTest {
 protected:
  SiteSystemModule& System() { return m_site.Module<SiteSystemModule>(); }

  // Building a machine must send nothing: RefusalsSendNothing calls this twice and still expects
  // an empty log.
  ComPtr<IServerMachine3> NewMachine(const char16_t* name, const char16_t* adminUrl,
                                     std::vector<std::pair<const char16_t*, LONG>> ports = {}) {
    ComPtr<IServerMachine> created;
    EXPECT_EQ(m_sixth->CreateMachine(created.Put()), S_OK);
    ComPtr<IServerMachine3> machine = created.TryAs<IServerMachine3>();
    machine->put_Name(Bstr(name).Get());
    machine->put_AdminURL(Bstr(adminUrl).Get());
    ComPtr<IServerMachineImpl> impl = machine.TryAs<IServerMachineImpl>();
    // Ports go in through the implementation interface. The order of this list is not promised to
    // be the order of sending, so tests with several ports take the order from PortFields.
    for (const auto& [port, number] : ports) impl->SetPort(Bstr(port).Get(), number);
    return machine;
  }
  // "name=number" of each port, in the order the machine hands out its port names.
  static std::vector<std::string> PortFields(IServerMachine3* machine) {
    std::vector<std::string> fields;
    ComPtr<IEnumBSTR> names;
    machine->get_PortNames(names.Put());
    // The enumerator gives only names, so each number is looked up by name: port "A" set to 4000
    // becomes "A=4000", the same form as a sent field.
    for (const std::string& name : Drain(names.Get())) {
      LONG number = 0;
      machine->GetPort(Bstr::FromUtf8(name).Get(), &number);
      fields.push_back(name + "=" + std::to_string(number));
    }
    return fields;
  }
  static std::string NameOf(IServerMachine* machine) {
    Bstr name;
    machine->get_Name(name.Put());
    return Utf8(name.Get());
  }
};

TEST_F(MeridonMachinesTest, RegisteringSendsTheMachineFormAndTakesTheSitesName) {
  ComPtr<IServerMachine3> machine =
      NewMachine(u"m1", u"https://m1:6443/site/admin", {{u"A", 4000}, {u"B", 4001}});
  ASSERT_EQ(m_sixth->AddMachine(machine.Get()), S_OK);
  const auto requests = Requests();
  // ASSERT rather than EXPECT, because the lines below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/machines/register/"));
  std::vector<std::string> expected{"f=json", "machineName=m1",
                                    "adminURL=https://m1:6443/site/admin"};
  // The port order is read from the machine instead of being written out, so the test holds
  // whichever of A and B comes first, but still demands that the request follows the machine's own
  // order.
  const std::vector<std::string> ports = PortFields(machine.Get());
  ASSERT_EQ(ports.size(), 2u);
  expected.insert(expected.end(), ports.begin(), ports.end());
  EXPECT_EQ(FieldsOf(requests[0]), expected);
  // The machine was sent as "m1". The site's answer spells it "M1", and that spelling is written
  // back into the caller's object.
  EXPECT_EQ(NameOf(machine.Get()), "M1");
}

// Success needs both a "status" of success, in upper or lower case, and a "machineName". An answer
// with just one of them is E_FAIL.
TEST_F(MeridonMachinesTest, RegistrationAnswersAreJudged) {
  struct Case {
    const char* name;
    const char* answer;
    HRESULT result;
    // A failed registration must leave the caller's object alone, so the name stays "m1" even
    // where the answer carried "M9".
    const char* nameAfter;
  } cases[] = {
      {"UpperCaseSuccess", R"({"status":"SUCCESS","machineName":"M9"})", S_OK, "M9"},
      {"NoStatus", R"({"machineName":"M9"})", E_FAIL, "m1"},
      {"ErrorStatus", R"({"status":"error","machineName":"M9"})", E_FAIL, "m1"},
      {"NoName", R"({"status":"success"})", E_FAIL, "m1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System().SetAnswer(Admin("/machines/register/"), c.answer);
    // A new machine each round, since a successful round renames the object to "M9" and would
    // spoil the "m1" expected later.
    ComPtr<IServerMachine3> machine = NewMachine(u"m1", u"https://m1/admin");
    EXPECT_EQ(m_sixth->AddMachine(machine.Get()), c.result);
    EXPECT_EQ(NameOf(machine.Get()), c.nameAfter);
  }
}

TEST_F(MeridonMachinesTest, RefusalsSendNothing) {
  ComPtr<IServerMachine3> noUrl = NewMachine(u"m1", u"");
  ComPtr<IServerMachine3> noName = NewMachine(u"", u"https://m1/admin");
  // A null machine gives E_POINTER here, while the other refusals below give E_FAIL, even those
  // for null arguments.
  EXPECT_EQ(m_sixth->AddMachine(nullptr), E_POINTER);
  EXPECT_EQ(m_sixth->AddMachine(noUrl.Get()), E_FAIL);
  EXPECT_EQ(m_sixth->UpdateMachine(noUrl.Get()), E_FAIL);
  EXPECT_EQ(m_sixth->UpdateMachine(noName.Get()), E_FAIL);
  EXPECT_EQ(m_sixth->DeleteMachine(nullptr), E_FAIL);
  EXPECT_EQ(m_sixth->GetMachine(Bstr(u"m1").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_sixth->GetMachines(nullptr), E_FAIL);
  EXPECT_TRUE(Requests().empty());
  ComPtr<IErrorInfo> error;
  // GetErrorInfo returns S_OK only when the thread has an error object, so this shows that a
  // refusal made without any request still leaves a description for the caller.
  ASSERT_EQ(GetErrorInfo(0, error.Put()), S_OK);
  Bstr text;
  error->GetDescription(text.Put());
  EXPECT_FALSE(text.Empty());
}

TEST_F(MeridonMachinesTest, EditAndUnregisterGoToTheMachinesPaths) {
  // Seeding puts the machine straight into the site and leaves no request in the log, so the edit
  // is requests[0] and the unregistering requests[1].
  System().AddMachine("M1", "https://m1/admin");
  ComPtr<IServerMachine3> machine = NewMachine(u"M1", u"https://m1:7443/admin", {{u"HTTP", 80}});
  ASSERT_EQ(m_sixth->UpdateMachine(machine.Get()), S_OK);
  ASSERT_EQ(m_sixth->DeleteMachine(Bstr(u"M1").Get()), S_OK);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, Admin("/machines/M1/edit/"));
  // An edit sends the same form as a registration: name, admin URL, then the ports. With a single
  // port the order is fixed and can be written out.
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "machineName=M1",
                                                             "adminURL=https://m1:7443/admin",
                                                             "HTTP=80"}));
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, Admin("/machines/M1/unregister/"));
  EXPECT_EQ(FieldsOf(requests[1]), std::vector<std::string>{"f=json"});
  EXPECT_TRUE(System().Machines().empty());
}

TEST_F(MeridonMachinesTest, ReadingAMachineGivesItsPlatformAndPorts) {
  // Port numbers are seeded as text; "6443" has to come out of GetPort as the number 6443.
  System().AddMachine("M1", "https://m1/admin", {{"HTTP", "6080"}, {"HTTPS", "6443"}});
  ComPtr<IServerMachine> read;
  ASSERT_EQ(m_sixth->GetMachine(Bstr(u"M1").Get(), read.Put()), S_OK);
  // S_OK alone does not prove that a machine was read, because an answer lacking a key also gives
  // S_OK, with a null pointer.
  ASSERT_TRUE(read);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/machines/M1/"));
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "detail=true"}));
  ComPtr<IServerMachine3> machine = read.TryAs<IServerMachine3>();
  Bstr platform;
  machine->get_Platform(platform.Put());
  // The test never sets a platform; "Linux" is what the local site answers for a seeded machine.
  EXPECT_EQ(Utf8(platform.Get()), "Linux");
  LONG https = 0;
  EXPECT_EQ(machine->GetPort(Bstr(u"HTTPS").Get(), &https), S_OK);
  EXPECT_EQ(https, 6443);
}

// An answer without a needed key, or with an empty one, is not an error: the call returns S_OK and
// no machine. Callers have to test the pointer as well as the result.
TEST_F(MeridonMachinesTest, MachineAnswersThatLackAKeyGiveNoMachine) {
  struct Case {
    const char* name;
    const char* answer;
    bool machine;
    // Ports that count after reading. Of {"":1,"A":null,"B":7} the first has no name and the
    // second no value, so only B remains and the count is 1.
    LONG ports;
  } cases[] = {
      {"NoPlatform", R"({"machineName":"M1","adminURL":"https://m1/admin"})", false, 0},
      {"EmptyAdminUrl", R"({"machineName":"M1","adminURL":"","platform":"Linux"})", false, 0},
      {"EmptyPortsSkipped",
       R"({"machineName":"M1","adminURL":"u","platform":"Linux","ports":{"":1,"A":null,"B":7}})",
       true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    System().SetAnswer(Admin("/machines/M1/"), c.answer);
    ComPtr<IServerMachine> read;
    EXPECT_EQ(m_sixth->GetMachine(Bstr(u"M1").Get(), read.Put()), S_OK);
    EXPECT_EQ(static_cast<bool>(read), c.machine);
    if (!read) continue;
    // Starts at -1, which no case expects, so a count that was never written cannot pass.
    LONG count = -1;
    read.TryAs<IServerMachine3>()->get_PortCount(&count);
    EXPECT_EQ(count, c.ports);
  }
}

TEST_F(MeridonMachinesTest, AnEmptyNameIsAskedForWithAnEmptySegment) {
  ComPtr<IServerMachine> read;
  // The result is left unchecked; what matters here is the path sent and that no machine comes
  // back.
  m_sixth->GetMachine(Bstr(u"").Get(), read.Put());
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // An empty name between "/machines/" and the closing "/" gives two slashes in a row. Reading a
  // machine does send this, unlike GetMachineStatus, which refuses an empty name before any
  // request.
  EXPECT_EQ(requests[0].path, Admin("/machines//"));
  EXPECT_FALSE(read);
}

TEST_F(MeridonMachinesTest, TheListReadsEachMachineAndDropsThoseThatDoNotRead) {
  System().AddMachine("M1", "https://m1/admin");
  System().AddMachine("M2", "https://m2/admin");
  System().AddMachine("M3", "https://m3/admin");
  // M2 stays in the site's list, but its own answer has no platform, so reading it gives no
  // machine.
  System().SetAnswer(Admin("/machines/M2/"), R"({"machineName":"M2","adminURL":"x"})");
  ComPtr<IEnumServerMachine> list;
  ASSERT_EQ(m_sixth->GetMachines(list.Put()), S_OK);
  std::vector<std::string> names;
  ComPtr<IServerMachine> machine;
  while (list->Next(machine.Put()) == S_OK) names.push_back(NameOf(machine.Get()));
  // The unreadable M2 is left out without failing the list, and the order of the others is kept.
  EXPECT_EQ(names, (std::vector<std::string>{"M1", "M3"}));
  std::vector<std::string> paths;
  for (const RecordedRequest& request : Requests()) paths.push_back(request.path);
  // One request for the list and then one for each listed machine, in list order. M3 is still
  // asked for after M2 gave nothing, so three machines cost four requests.
  EXPECT_EQ(paths, (std::vector<std::string>{Admin("/machines/"), Admin("/machines/M1/"),
                                             Admin("/machines/M2/"), Admin("/machines/M3/")}));
  EXPECT_EQ(FieldsOf(Requests()[0]), (std::vector<std::string>{"f=json", "detail=true"}));
}

TEST_F(MeridonMachinesTest, ListedNamesThatAreNoSafeSegmentAreNotSent) {
  System().AddMachine("M1", "https://m1/admin");
  // These names come from the site's answer, not from the caller. ".." or "a/../b" put into a URL
  // would lead to a path outside the machine's own, so both are skipped.
  System().SetAnswer(Admin("/machines/"),
                     R"({"machines":[{"machineName":".."},{"machineName":"a/../b"},)"
                     R"({"machineName":"M1"}]})");
  ComPtr<IEnumServerMachine> list;
  ASSERT_EQ(m_sixth->GetMachines(list.Put()), S_OK);
  LONG count = 0;
  list->Count(&count);
  EXPECT_EQ(count, 1);
  const auto requests = Requests();
  // The list and M1 only: the two skipped names are dropped before a request is made for them, not
  // after one fails.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].path, Admin("/machines/M1/"));
}

TEST_F(MeridonMachinesTest, AMalformedListFailsWhole) {
  // An entry without "machineName", an entry that is no object, and an answer without "machines".
  // In the first two the good M1 ahead of the bad entry does not save the list, whereas a
  // well-named machine that merely fails its own read is just dropped.
  for (const char* answer : {R"({"machines":[{"machineName":"M1"},{"name":"M2"}]})",
                             R"({"machines":[{"machineName":"M1"},"M2"]})", R"({"other":[]})"}) {
    SCOPED_TRACE(answer);
    System().SetAnswer(Admin("/machines/"), answer);
    ComPtr<IEnumServerMachine> list;
    EXPECT_EQ(m_sixth->GetMachines(list.Put()), E_FAIL);
    EXPECT_FALSE(list);
  }
}

TEST_F(MeridonMachinesTest, MachinesStartAndStopThroughTheList) {
  System().AddMachine("M1", "https://m1/admin");
  System().AddMachine("M2", "https://m2/admin");
  ComPtr<IEnumServerMachine> list;
  ASSERT_EQ(m_sixth->GetMachines(list.Put()), S_OK);
  ComPtr<IServerMachine> machine;
  // Flips on each round, so M1 is started and M2 stopped.
  bool start = true;
  while (list->Next(machine.Put()) == S_OK) {
    Bstr name;
    machine->get_Name(name.Put());
    // The name handed out by the list is passed on unchanged, which shows that listed names are
    // fit for StartMachine and StopMachine. M2 was never started, so stopping a machine that is
    // not running also returns S_OK.
    EXPECT_EQ(start ? m_admin->StartMachine(name.Get()) : m_admin->StopMachine(name.Get()), S_OK);
    start = !start;
  }
  EXPECT_EQ(Services().MachineState("M1"), "STARTED");
  EXPECT_EQ(Services().MachineState("M2"), "STOPPED");
}

TEST_F(MeridonMachinesTest, MachinesInNoClusterAreListedByName) {
  // The entries here are bare strings, not objects as in the machine list. "/" and the empty
  // string are dropped, leaving M1 and M2.
  System().SetAnswer(Admin("/clusters/getAvailableMachines/"),
                     R"({"machines":["M1","/","","M2"]})");
  ComPtr<IEnumBSTR> names;
  ASSERT_EQ(m_admin->GetAvailableMachines(names.Put()), S_OK);
  EXPECT_EQ(Drain(names.Get()), (std::vector<std::string>{"M1", "M2"}));
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/clusters/getAvailableMachines/"));
  // "f=json" is in the URL the site names, and is sent as a field besides.
  EXPECT_EQ(requests[0].query, "f=json&f=json");
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "f=json"}));
  System().SetAnswer(Admin("/clusters/getAvailableMachines/"), R"({"other":[]})");
  EXPECT_EQ(m_admin->GetAvailableMachines(names.Put()), E_FAIL);
  // Two requests are in the log by now; it is emptied so that the null refusal can be shown to add
  // none.
  m_site.ClearLog();
  EXPECT_EQ(m_admin->GetAvailableMachines(nullptr), E_FAIL);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(MeridonMachinesTest, MachineStatusFollowsStartAndStop) {
  System().AddMachine("M1", "https://m1:6443/admin");
  // Set to true first, so the false expected below must have been written by the call.
  VARIANT_BOOL started = VARIANT_TRUE;
  m_site.ClearLog();
  ASSERT_EQ(m_admin->GetMachineStatus(Bstr(u"M1").Get(), &started), S_OK);
  EXPECT_EQ(started, VARIANT_FALSE);
  const auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/machines/M1/status/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  ASSERT_EQ(m_admin->StartMachine(Bstr(u"M1").Get()), S_OK);
  ASSERT_EQ(m_admin->GetMachineStatus(Bstr(u"M1").Get(), &started), S_OK);
  EXPECT_EQ(started, VARIANT_TRUE);
  ASSERT_EQ(m_admin->StopMachine(Bstr(u"M1").Get()), S_OK);
  ASSERT_EQ(m_admin->GetMachineStatus(Bstr(u"M1").Get(), &started), S_OK);
  EXPECT_EQ(started, VARIANT_FALSE);

  // An unknown machine is the site's refusal; the value stays.
  started = VARIANT_TRUE;
  EXPECT_TRUE(FAILED(m_admin->GetMachineStatus(Bstr(u"M9").Get(), &started)));
  EXPECT_EQ(started, VARIANT_TRUE);
}

TEST_F(MeridonMachinesTest, MachineStatusAnswers) {
  struct Case {
    const char* machine;
    const char* answer;
    HRESULT result;
    // The value before the call is the opposite of the expected one where a write has to be
    // proved, as in A, B and E. In C and F it is the same, true, which shows that an empty state
    // and a failed read both leave the caller's value alone.
    VARIANT_BOOL before;
    // Only the full word counts as started, so "STARTING" gives false, as does the number 7. An
    // answer with just "configuredState" does not give true, even when that says STARTED.
    VARIANT_BOOL after;
  };
  const Case cases[] = {
      {"A", R"({"realTimeState":"started"})", S_OK, VARIANT_FALSE, VARIANT_TRUE},
      {"B", R"({"realTimeState":"STARTING"})", S_OK, VARIANT_TRUE, VARIANT_FALSE},
      {"C", R"({"realTimeState":""})", S_OK, VARIANT_TRUE, VARIANT_TRUE},
      {"D", R"({"configuredState":"STARTED"})", S_OK, VARIANT_FALSE, VARIANT_FALSE},
      {"E", R"({"realTimeState":7})", S_OK, VARIANT_TRUE, VARIANT_FALSE},
      {"F", "[]", E_FAIL, VARIANT_TRUE, VARIANT_TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    // Each case has its own machine name and so its own path. None of these machines is
    // registered; the fixed answer is enough.
    System().SetAnswer(Admin(std::string("/machines/") + c.machine + "/status/"), c.answer);
    VARIANT_BOOL started = c.before;
    const HRESULT result =
        m_admin->GetMachineStatus(Bstr::FromUtf8(c.machine).Get(), &started);
    // For a failing case the table's E_FAIL means any failure, as the exact code is not pinned
    // down.
    if (c.result == S_OK) {
      EXPECT_EQ(result, S_OK);
    } else {
      EXPECT_TRUE(FAILED(result));
    }
    EXPECT_EQ(started, c.after);
  }
}

TEST_F(MeridonMachinesTest, MachineStatusRefusalsSendNothing) {
  VARIANT_BOOL started = VARIANT_FALSE;
  // A null or empty name and a null result pointer give E_FAIL. A name that is present but cannot
  // stand as one path segment, such as ".." or "a/b", gives E_INVALIDARG.
  EXPECT_EQ(m_admin->GetMachineStatus(nullptr, &started), E_FAIL);
  EXPECT_EQ(m_admin->GetMachineStatus(Bstr(u"").Get(), &started), E_FAIL);
  EXPECT_EQ(m_admin->GetMachineStatus(Bstr(u"M1").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_admin->GetMachineStatus(Bstr(u"..").Get(), &started), E_INVALIDARG);
  EXPECT_EQ(m_admin->GetMachineStatus(Bstr(u"a/b").Get(), &started), E_INVALIDARG);
  EXPECT_FALSE(TakeThreadError().description.empty());
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
