// MeridonAdminClusters: clusters: list, read, create, add, delete, protocol, their machines.
#include "LTVClient/model/IMeridonCluster.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

// Lists, creates, edits and deletes the site's clusters and changes which machines belong to them.
// Reading asks the site for the whole list and turns each element into a cluster object; looking
// up one cluster searches that same list. The changing calls check their arguments first and then
// send form fields to a path under "clusters" with Change access. Create and edit share the code
// that writes the protocol's fields, and adding and removing machines share one sender. A new
// cluster is made locally and reaches the site only through AddCluster.
static bool IsEmpty(BSTR text) { return !text || !*text; }

// Texts for RefuseWith when an argument is missing. The checks come before the fields are
// gathered, so a refused call sends nothing.
static constexpr const char16_t* kClusterName = u"A cluster name is needed.";
static constexpr const char16_t* kCluster = u"A cluster is needed.";
static constexpr const char16_t* kProtocol = u"A cluster protocol is needed.";
static constexpr const char16_t* kMachineList = u"A list of machines is needed.";

// The protocol types: 0 is TCP, 1 UDP multicast.
static constexpr LONG kTcp = 0;
static constexpr LONG kUdpMulticast = 1;

// The names `names` gives from where it stands, until it stops or gives an empty one, joined by
// ",".
static platform::String JoinedMachineNames(IEnumBSTR* names) {
  platform::String joined;
  // A null enumerator gives "". The names "a", "b" give "a,b", while "a", "", "b" give just "a".
  // The enumerator is not reset here before or after, so joining the same one again needs a Reset
  // by its owner.
  for (bool first = true; names; first = false) {
    Bstr name;
    if (names->Next(name.Put()) != S_OK || name.Empty()) break;
    if (!first) joined += u",";
    joined += name.ToString();
  }
  return joined;
}

// The protocol's fields: "f", "type", "tcpClusterPort", "multicastAddress", "multicastPort".
static void AddProtocolFields(IMeridonClusterProtocol* protocol, std::vector<AdminField>& fields) {
  // The getters' results are not checked; a port that could not be read goes out as -1 and an
  // unread type as TCP.
  LONG type = kTcp, tcpPort = -1, multicastPort = -1;
  Bstr address;
  protocol->get_Type(&type);
  protocol->get_TcpClusterPort(&tcpPort);
  protocol->get_MulticastPort(&multicastPort);
  protocol->get_MulticastAddress(address.Put());
  // A type other than 0 and 1 is sent as an empty text.
  const char16_t* typeText =
      type == kTcp ? u"TCP" : type == kUdpMulticast ? u"UDP_MULTICAST" : u"";
  fields.push_back({u"f", u"json"});
  fields.push_back({u"type", typeText});
  fields.push_back({u"tcpClusterPort", platform::String::Format(u"%ld", tcpPort)});
  fields.push_back({u"multicastAddress", address.ToString()});
  fields.push_back({u"multicastPort", platform::String::Format(u"%ld", multicastPort)});
}

// One element of the site's "clusters" into `cluster`; every member is optional.
static void ReadClusterFromJson(IJsonObject* element, IMeridonCluster* cluster) {
  Bstr name;
  // An element without a name is listed as "default", and GetCluster finds it under that name. The
  // temporary Bstr lives until the end of the whole statement, so its pointer is still valid
  // during the call.
  cluster->put_ClusterName(detail::FindNonEmptyString(element, u"clusterName", name)
                               ? name.Get()
                               : Bstr(u"default").Get());
  if (ComPtr<IJsonObject> json = detail::FindObject(element, u"clusterProtocol")) {
    ComPtr<IMeridonClusterProtocol> protocol;
    // If the protocol object cannot be made, the cluster is still listed, just without a protocol
    // from the answer.
    if (SUCCEEDED(BqCreateInstance(CLSID_MeridonClusterProtocol, protocol.Put()))) {
      Bstr text;
      if (detail::FindNonEmptyString(json.Get(), u"type", text)) {
        // Any non-empty text other than "TCP", in whatever letter case, is taken as UDP multicast.
        // Without a text the new object keeps its own initial type.
        protocol->put_Type(detail::EqualsNoCase(text.Get(), u"TCP") ? kTcp : kUdpMulticast);
      }
      LONG port = 0;
      // `port` serves both reads, so each value is stored only when its own member was found;
      // otherwise the TCP port could end up as the multicast port.
      if (detail::FindLong(json.Get(), u"tcpClusterPort", port)) protocol->put_TcpClusterPort(port);
      if (detail::FindLong(json.Get(), u"multicastPort", port)) protocol->put_MulticastPort(port);
      if (detail::FindNonEmptyString(json.Get(), u"multicastAddress", text)) {
        protocol->put_MulticastAddress(text.Get());
      }
      cluster->put_ClusterProtocol(protocol.Get());
    }
  }
  // Without this array the cluster's own machine list is left untouched and is not replaced by an
  // empty one.
  if (detail::FindArray(element, u"machineNames")) {
    ComPtr<IEnumBSTR> machines;
    if (SUCCEEDED(JsonStringArrayToEnum(element, u"machineNames", u"/", machines.Put()))) {
      cluster->put_MachineNames(machines.Get());
    }
  }
}

HRESULT MeridonServerObjectAdmin::GetClusters(IEnumMeridonCluster** outClusters) try {
  if (!outClusters) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outClusters = nullptr;
  // Not kept: every call asks the site.
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"clusters"}, .trailingSlash = true}, nullptr, answer));
  ComPtr<IJsonArray> elements = detail::FindArray(answer.Get(), u"clusters");
  // A missing list is a failure, but an empty one is not: it gives the caller an enumerator
  // without elements.
  if (!elements) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  std::vector<ComPtr<IMeridonCluster>> clusters;
  const LONG count = detail::ElementCount(elements.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(elements.Get(), i);
    // One element that is not an object fails the whole call, so the caller does not get a list
    // with silent gaps.
    if (!element) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    ComPtr<IMeridonCluster> cluster;
    RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonCluster, cluster.Put()));
    ReadClusterFromJson(element.Get(), cluster.Get());
    clusters.push_back(std::move(cluster));
  }
  // These are plain pointers; the references are held by `clusters`, which must live until the
  // enumerator has been made from them.
  HeapArray<IMeridonCluster*> pointers;
  for (const ComPtr<IMeridonCluster>& cluster : clusters) {
    RETURN_HR_IF(E_OUTOFMEMORY, !pointers.InsertAt(cluster.Get(), pointers.Count()));
  }
  *outClusters = MakeObject<EnumMeridonCluster>(nullptr, pointers, true).Detach();
  return S_OK;
} catch (...) {
  // COM callers cannot catch C++ exceptions, so whatever is thrown in the body, for example by a
  // failed allocation, is turned into an HRESULT here.
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetCluster(BSTR name, IMeridonCluster** outCluster) try {
  if (!outCluster) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outCluster = nullptr;
  ComPtr<IEnumMeridonCluster> clusters;
  // Each lookup fetches the complete list, so a caller after several clusters does better with one
  // GetClusters.
  RETURN_IF_FAILED(GetClusters(clusters.Put()));
  RETURN_HR_IF(E_FAIL, !clusters);
  clusters->Reset();
  for (;;) {
    ComPtr<IMeridonCluster> cluster;
    if (clusters->Next(cluster.Put()) != S_OK || !cluster) break;
    Bstr clusterName;
    cluster->get_ClusterName(clusterName.Put());
    // Letter case is ignored, a null name is compared as an empty one, and the first match wins.
    if (detail::EqualsNoCase(clusterName.Get(), name ? name : u"")) {
      *outCluster = cluster.Detach();
      return S_OK;
    }
  }
  // No cluster of that name: nothing, and no failure.
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::EditClusterProtocol(BSTR cluster,
                                                      IMeridonClusterProtocol* protocol) try {
  // The name is a segment of the path, as in "clusters/web/editProtocol/"; an empty one would
  // leave a gap there.
  if (IsEmpty(cluster)) return RefuseWith(E_FAIL, kClusterName);
  if (!protocol) return RefuseWith(E_FAIL, kProtocol);
  std::vector<AdminField> fields;
  // All the protocol's fields are sent, not only the changed ones, so the caller has to pass a
  // complete protocol.
  AddProtocolFields(protocol, fields);
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(OrderedFieldList(fields, parameters));
  return m_context.SendPlain(
      AdminCall{.path = {u"clusters", platform::String(cluster), u"editProtocol"},
                .access = AdminAccess::Change,
                .trailingSlash = true},
      parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::CreateCluster(IMeridonCluster** outCluster) {
  if (!outCluster) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outCluster = nullptr;
  ComPtr<IMeridonCluster> cluster;
  // Nothing is sent to the site here. If the cluster object cannot be made, the output stays null
  // and the result is still S_OK, so callers check the pointer.
  if (SUCCEEDED(BqCreateInstance(CLSID_MeridonCluster, cluster.Put()))) {
    // The cluster gets its protocol object, or none when that cannot be made.
    ComPtr<IMeridonClusterProtocol> protocol;
    BqCreateInstance(CLSID_MeridonClusterProtocol, protocol.Put());
    cluster->put_ClusterProtocol(protocol.Get());
    *outCluster = cluster.Detach();
  }
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::AddCluster(IMeridonCluster* cluster) try {
  if (!cluster) return RefuseWith(E_FAIL, kCluster);
  Bstr name;
  ComPtr<IMeridonClusterProtocol> protocol;
  ComPtr<IEnumBSTR> machines;
  cluster->get_ClusterName(name.Put());
  cluster->get_ClusterProtocol(protocol.Put());
  cluster->get_MachineNames(machines.Put());
  // Without a protocol the site hears only the name and the machines ("f" included).
  std::vector<AdminField> fields;
  if (protocol) AddProtocolFields(protocol.Get(), fields);
  fields.push_back({u"clusterName", name.ToString()});
  // No list at all leaves the field out, while a list without names sends it empty.
  if (machines) fields.push_back({u"machineNames", JoinedMachineNames(machines.Get())});
  ComPtr<IRequestParameterList> parameters;
  RETURN_IF_FAILED(OrderedFieldList(fields, parameters));
  return m_context.SendPlain(AdminCall{.path = {u"clusters", u"create"},
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true},
                             parameters.Get());
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::DeleteCluster(BSTR cluster) try {
  if (IsEmpty(cluster)) return RefuseWith(E_FAIL, kClusterName);
  // The path alone says what to delete, so the call carries no fields of its own.
  return m_context.SendPlain(
      AdminCall{.path = {u"clusters", platform::String(cluster), u"delete"},
                .access = AdminAccess::Change,
                .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::AddClusterMachines(IMeridonCluster* cluster) try {
  if (!cluster) return RefuseWith(E_FAIL, kCluster);
  Bstr name;
  ComPtr<IEnumBSTR> machines;
  cluster->get_ClusterName(name.Put());
  cluster->get_MachineNames(machines.Put());
  // A cluster without a name or a machine list is refused further down, in SendClusterMachines.
  // The protocol plays no part in this call.
  return AddMachinesToCluster(name.Get(), machines.Get());
} catch (...) {
  return HresultFromCaughtException();
}

// "clusters/<cluster>/machines/<action>/" with "f" = "json" and the joined "machineNames",
// sent also when the list is empty; E_FAIL for an empty cluster name or no list.
static HRESULT SendClusterMachines(const MeridonRestAdminContext& context, BSTR cluster,
                                   IEnumBSTR* machines, const char16_t* action) try {
  if (IsEmpty(cluster)) return RefuseWith(E_FAIL, kClusterName);
  if (!machines) return RefuseWith(E_FAIL, kMachineList);
  // Adding "a" and "b" to "web" sends machineNames "a,b" to "clusters/web/machines/add/". Building
  // the field uses up the caller's enumerator.
  return context.SendPlain(
      AdminCall{.path = {u"clusters", platform::String(cluster), u"machines", action},
                .access = AdminAccess::Change,
                .fields = {{u"machineNames", JoinedMachineNames(machines)}},
                .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

// This and the removal below need no try block, since SendClusterMachines turns exceptions into an
// HRESULT itself.
HRESULT MeridonServerObjectAdmin::AddMachinesToCluster(BSTR cluster, IEnumBSTR* machines) {
  return SendClusterMachines(m_context, cluster, machines, u"add");
}

HRESULT MeridonServerObjectAdmin::RemoveMachinesFromCluster(BSTR cluster, IEnumBSTR* machines) {
  return SendClusterMachines(m_context, cluster, machines, u"remove");
}

}  // namespace ltv
