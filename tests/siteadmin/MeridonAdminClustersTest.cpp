// Clusters against the local site: the life cycle (create, list, protocol, machines, delete), the
// fields a cluster and its protocol are sent as, how the site's cluster list is read, and the
// names refused before any request.
#include <string>
#include <vector>

#include "LTVClient/model/IMeridonCluster.h"
#include "LTVClient/siteadmin/IEnumMeridonCluster.h"
#include "SiteAdminTestSupport.h"
#include "model/ValueLists.h"
#include "support/SiteReportsModule.h"

namespace ltv::test {
namespace {

// Drives the cluster calls of the admin object and checks both ends of the exchange: the request
// the local site logged and the objects the caller gets back. Names builds the machine lists
// handed in, while View and Listed turn returned clusters into plain values that are easy to
// compare. The site's log adds up over a test, so it is cleared before a later step counts its
// requests. The site also keeps its clusters between steps, which makes the order of steps in the
// life-cycle test matter.
class MeridonClustersTest : public SiteAdminTest {
 protected:
  SiteReportsModule& Reports() { return m_site.Module<SiteReportsModule>(); }
};

ComPtr<IEnumBSTR> Names(const std::vector<const char16_t*>& names) {
  std::vector<Bstr> texts;
  for (const char16_t* name : names) texts.emplace_back(name);
  ComPtr<IEnumBSTR> list;
  EXPECT_EQ(detail::MakeTextEnumerator(texts, list.Put()), S_OK);
  return list;
}

struct ClusterView {
  std::string name;
  bool hasProtocol = false;
  // -9 is none of the types or ports the tests expect, -1 included, so a value that was not
  // written shows up in a comparison.
  LONG type = -9, tcpPort = -9, multicastPort = -9;
  std::string address;
  std::vector<std::string> machines;
};

// The getters' results are not checked: one that fails leaves its default in the view, and a
// cluster without a protocol keeps -9 in the three numbers.
ClusterView View(IMeridonCluster* cluster) {
  ClusterView view;
  Bstr text;
  cluster->get_ClusterName(text.Put());
  view.name = Utf8(text.Get());
  ComPtr<IMeridonClusterProtocol> protocol;
  cluster->get_ClusterProtocol(protocol.Put());
  if (protocol) {
    view.hasProtocol = true;
    protocol->get_Type(&view.type);
    protocol->get_TcpClusterPort(&view.tcpPort);
    protocol->get_MulticastPort(&view.multicastPort);
    protocol->get_MulticastAddress(text.Put());
    view.address = Utf8(text.Get());
  }
  ComPtr<IEnumBSTR> machines;
  cluster->get_MachineNames(machines.Put());
  view.machines = Drain(machines.Get());
  return view;
}

// On S_OK a null list counts as an empty one. With another expected code the call must also have
// left the list null.
std::vector<ClusterView> Listed(IMeridonServerObjectAdmin* admin, HRESULT expected = S_OK) {
  ComPtr<IEnumMeridonCluster> list;
  EXPECT_EQ(admin->GetClusters(list.Put()), expected);
  std::vector<ClusterView> views;
  ComPtr<IMeridonCluster> cluster;
  while (list && list->Next(cluster.Put()) == S_OK && cluster) views.push_back(View(cluster.Get()));
  if (expected != S_OK) {
    EXPECT_FALSE(list);
  }
  return views;
}

TEST_F(MeridonClustersTest, AClusterLivesThroughCreateEditAddAndDelete) {
  ComPtr<IMeridonCluster> cluster;
  // The log is not cleared after this call, so the single request counted after AddCluster also
  // shows that CreateCluster builds its object without asking the site.
  ASSERT_EQ(m_admin->CreateCluster(cluster.Put()), S_OK);
  cluster->put_ClusterName(Bstr(u"east").Get());
  ComPtr<IMeridonClusterProtocol> protocol;
  cluster->get_ClusterProtocol(protocol.Put());
  ASSERT_TRUE(protocol);
  // The protocol is edited in place. No put_ClusterProtocol follows, yet these values are sent, so
  // the getter hands out the cluster's own object and not a copy.
  protocol->put_Type(1);
  protocol->put_TcpClusterPort(4000);
  protocol->put_MulticastPort(5000);
  protocol->put_MulticastAddress(Bstr(u"239.1.1.1").Get());
  cluster->put_MachineNames(Names({u"m1", u"m2"}).Get());
  ASSERT_EQ(m_admin->AddCluster(cluster.Get()), S_OK);
  auto requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/clusters/create/"));
  // Order counts as well as content: f=json and the protocol's fields come before name and
  // machines. Type 1 is sent as UDP_MULTICAST. The parentheses around the vector keep its commas
  // from splitting the macro's arguments.
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "type=UDP_MULTICAST", "tcpClusterPort=4000",
                                      "multicastAddress=239.1.1.1", "multicastPort=5000",
                                      "clusterName=east", "machineNames=m1,m2"}));

  m_site.ClearLog();
  auto listed = Listed(m_admin.Get());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].name, "east");
  EXPECT_EQ(listed[0].type, 1);
  EXPECT_EQ(listed[0].tcpPort, 4000);
  EXPECT_EQ(listed[0].multicastPort, 5000);
  EXPECT_EQ(listed[0].address, "239.1.1.1");
  EXPECT_EQ(listed[0].machines, (std::vector<std::string>{"m1", "m2"}));
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, Admin("/clusters/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});

  // A new protocol: its five fields alone.
  ComPtr<IMeridonClusterProtocol> tcp;
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonClusterProtocol, tcp.Put()), S_OK);
  // Type 0 becomes TCP. The multicast values are not set here but are still sent, the address
  // empty and the port as -1.
  tcp->put_Type(0);
  tcp->put_TcpClusterPort(4100);
  m_site.ClearLog();
  ASSERT_EQ(m_admin->EditClusterProtocol(Bstr(u"east").Get(), tcp.Get()), S_OK);
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/clusters/east/editProtocol/"));
  EXPECT_EQ(FieldsOf(requests[0]),
            (std::vector<std::string>{"f=json", "type=TCP", "tcpClusterPort=4100",
                                      "multicastAddress=", "multicastPort=-1"}));

  m_site.ClearLog();
  ASSERT_EQ(m_admin->AddMachinesToCluster(Bstr(u"east").Get(), Names({u"m3"}).Get()), S_OK);
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/clusters/east/machines/add/"));
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "machineNames=m3"}));

  // GetCluster matches without regard to letter case.
  ComPtr<IMeridonCluster> found;
  ASSERT_EQ(m_admin->GetCluster(Bstr(u"EAST").Get(), found.Put()), S_OK);
  ASSERT_TRUE(found);
  const ClusterView view = View(found.Get());
  EXPECT_EQ(view.type, 0);
  EXPECT_EQ(view.tcpPort, 4100);
  EXPECT_EQ(view.machines, (std::vector<std::string>{"m1", "m2", "m3"}));

  // Removal takes the names up to the first empty one.
  m_site.ClearLog();
  ASSERT_EQ(m_admin->RemoveMachinesFromCluster(Bstr(u"east").Get(),
                                               Names({u"m1", u"m3", u"", u"m2"}).Get()),
            S_OK);
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, Admin("/clusters/east/machines/remove/"));
  EXPECT_EQ(FieldsOf(requests[0]), (std::vector<std::string>{"f=json", "machineNames=m1,m3"}));
  ASSERT_EQ(m_admin->GetCluster(Bstr(u"east").Get(), found.Put()), S_OK);
  ASSERT_TRUE(found);
  // m1 and m3 were sent and left the list of three. m2 stood behind the empty name, was not sent
  // and is still there.
  EXPECT_EQ(View(found.Get()).machines, std::vector<std::string>{"m2"});
  // The site's refusal of an unknown cluster is the caller's failure.
  EXPECT_TRUE(FAILED(
      m_admin->RemoveMachinesFromCluster(Bstr(u"west").Get(), Names({u"m2"}).Get())));

  m_site.ClearLog();
  ASSERT_EQ(m_admin->DeleteCluster(Bstr(u"east").Get()), S_OK);
  requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, Admin("/clusters/east/delete/"));
  EXPECT_EQ(FieldsOf(requests[0]), std::vector<std::string>{"f=json"});
  EXPECT_TRUE(Listed(m_admin.Get()).empty());
  // A name the site does not list is no error: the call returns S_OK with a null cluster, so a
  // caller has to test the pointer as well as the result.
  ASSERT_EQ(m_admin->GetCluster(Bstr(u"east").Get(), found.Put()), S_OK);
  EXPECT_FALSE(found);
}

TEST_F(MeridonClustersTest, ClusterFieldsFollowWhatTheClusterHolds) {
  struct Case {
    const char* what;
    bool protocol;
    LONG type;
    bool ports;
    const char16_t* name;
    std::vector<const char16_t*> machines;
    std::vector<std::string> fields;
  };
  // f=json travels with the protocol's fields, so the two clusters without a protocol send just
  // clusterName and machineNames. Type 2 has no text and goes out empty. In the last case m1, an
  // empty name and m2 are cut to m1.
  const Case cases[] = {
      {"no protocol", false, 0, false, u"a", {u"m1"}, {"clusterName=a", "machineNames=m1"}},
      {"unknown type, ports never set", true, 2, false, u"a", {},
       {"f=json", "type=", "tcpClusterPort=-1", "multicastAddress=", "multicastPort=-1",
        "clusterName=a", "machineNames="}},
      {"empty name, names cut at an empty one", false, 0, false, u"", {u"m1", u"", u"m2"},
       {"clusterName=", "machineNames=m1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IMeridonCluster> cluster;
    ASSERT_EQ(BqCreateInstance(CLSID_MeridonCluster, cluster.Put()), S_OK);
    cluster->put_ClusterName(Bstr(c.name).Get());
    if (c.protocol) {
      ComPtr<IMeridonClusterProtocol> protocol;
      ASSERT_EQ(BqCreateInstance(CLSID_MeridonClusterProtocol, protocol.Put()), S_OK);
      protocol->put_Type(c.type);
      cluster->put_ClusterProtocol(protocol.Get());
    }
    cluster->put_MachineNames(Names(c.machines).Get());
    m_site.ClearLog();
    m_admin->AddCluster(cluster.Get());
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(FieldsOf(requests[0]), c.fields);
  }
  // A machine list already read to its end gives an empty field.
  ComPtr<IEnumBSTR> drained = Names({u"m1"});
  Drain(drained.Get());
  m_site.ClearLog();
  // The names are read from where the enumerator stands, with no rewind, so a list that was looped
  // over before the call contributes no names.
  m_admin->AddMachinesToCluster(Bstr(u"a").Get(), drained.Get());
  EXPECT_EQ(FieldsOf(Requests().at(0)), (std::vector<std::string>{"f=json", "machineNames="}));
}

TEST_F(MeridonClustersTest, TheSitesClusterListIsReadMemberByMember) {
  Reports().SetClustersAnswer(R"({"clusters":[
    {"machineNames":["a","","/","b"]},
    {"clusterName":"","clusterProtocol":{"type":"tcp","tcpClusterPort":4000}},
    {"clusterName":"u","clusterProtocol":{"type":"udp_multicast","multicastPort":5000,
     "multicastAddress":"239.0.0.1"}},
    {"clusterName":"o","clusterProtocol":{"type":"other"}},
    {"clusterName":"e","clusterProtocol":{"type":""}}]})");
  const auto listed = Listed(m_admin.Get());
  ASSERT_EQ(listed.size(), 5u);
  // A missing name and an empty one both read as default.
  EXPECT_EQ(listed[0].name, "default");
  // Here an empty name or a lone slash is dropped and reading goes on to b, whereas a list being
  // sent ends at its first empty name.
  EXPECT_EQ(listed[0].machines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(listed[1].name, "default");
  EXPECT_EQ(listed[1].type, 0);
  EXPECT_EQ(listed[1].tcpPort, 4000);
  EXPECT_EQ(listed[2].type, 1);
  EXPECT_EQ(listed[2].multicastPort, 5000);
  EXPECT_EQ(listed[2].address, "239.0.0.1");
  // The unknown type text "other" reads as 1, while an empty one reads as 0.
  EXPECT_EQ(listed[3].type, 1);
  EXPECT_EQ(listed[4].type, 0);

  // One element that is not an object spoils the whole list, although the cluster before it is
  // well formed. A missing clusters member fails too, whereas the empty array below is a valid
  // list of none.
  for (const char* answer : {R"({"clusters":[{"clusterName":"a"},"b"]})", R"({"other":[]})"}) {
    SCOPED_TRACE(answer);
    Reports().SetClustersAnswer(answer);
    Listed(m_admin.Get(), E_FAIL);
  }
  Reports().SetClustersAnswer(R"({"clusters":[]})");
  EXPECT_TRUE(Listed(m_admin.Get()).empty());
  EXPECT_EQ(m_admin->GetClusters(nullptr), E_POINTER);
}

TEST_F(MeridonClustersTest, BadNamesAreRefusedBeforeAnyRequest) {
  ComPtr<IMeridonClusterProtocol> protocol;
  // A real protocol is passed so that the name alone can cause the refusal: a null protocol fails
  // by itself, as checked further down.
  ASSERT_EQ(BqCreateInstance(CLSID_MeridonClusterProtocol, protocol.Put()), S_OK);
  struct Case {
    const char16_t* name;
    HRESULT expected;
  };
  // The name becomes a segment of the request path, as in /clusters/east/delete/. A dot, two dots
  // or a slash would change which address is asked, and these give E_INVALIDARG; an empty name
  // gives E_FAIL.
  const Case cases[] = {{u"", E_FAIL}, {u".", E_INVALIDARG}, {u"..", E_INVALIDARG},
                        {u"a/b", E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(Bstr(c.name).Get()));
    EXPECT_EQ(m_admin->DeleteCluster(Bstr(c.name).Get()), c.expected);
    EXPECT_EQ(m_admin->EditClusterProtocol(Bstr(c.name).Get(), protocol.Get()), c.expected);
    EXPECT_EQ(m_admin->AddMachinesToCluster(Bstr(c.name).Get(), Names({u"m"}).Get()),
              c.expected);
    EXPECT_EQ(m_admin->RemoveMachinesFromCluster(Bstr(c.name).Get(), Names({u"m"}).Get()),
              c.expected);
    EXPECT_FALSE(TakeThreadError().description.empty());
  }
  EXPECT_EQ(m_admin->DeleteCluster(nullptr), E_FAIL);
  EXPECT_EQ(m_admin->EditClusterProtocol(Bstr(u"a").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_admin->AddMachinesToCluster(Bstr(u"a").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_admin->RemoveMachinesFromCluster(Bstr(u"a").Get(), nullptr), E_FAIL);
  EXPECT_EQ(m_admin->AddCluster(nullptr), E_FAIL);
  EXPECT_EQ(m_admin->AddClusterMachines(nullptr), E_FAIL);
  // Nothing clears the log in this test, so this one check covers the calls above together.
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ltv::test
