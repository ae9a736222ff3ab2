// MeridonAdminMachines: machines: create, add, list, read, update, delete, those not in a cluster.
#include <vector>

#include "LTVClient/frame/IEnumBSTR.h"
#include "LTVClient/model/IServerMachine3.h"
#include "LTVClient/model/IServerMachineImpl.h"
#include "frame/EnumeratorFamilies.h"
#include "frame/JsonMembers.h"
#include "frame/Result.h"
#include "frame/Variant.h"
#include "model/ValueLists.h"
#include "platform/com/ComApi.h"
#include "siteadmin/MeridonServerObjectAdmin.h"

namespace ltv {

static constexpr const char16_t* kMachineNeeded = u"A machine of a site is needed.";
static constexpr const char16_t* kMachineNeedsNameAndUrl =
    u"A machine needs a name and an admin URL.";

// The machine form after "f" = "json": "machineName", "adminURL", then one field per port, named
// by the port and holding its number, in the order the machine hands out its port names (up to
// the first empty name or failing call). E_FAIL, with nothing added, for an empty name or URL.
static HRESULT MachineFormFields(IServerMachine3* machine, std::vector<AdminField>& outFields) {
  RETURN_IF_NULL_ARG(machine);
  Bstr name;
  Bstr adminUrl;
  machine->get_Name(name.Put());
  machine->get_AdminURL(adminUrl.Put());
  if (name.Empty() || adminUrl.Empty()) return RefuseWith(E_FAIL, kMachineNeedsNameAndUrl);
  std::vector<AdminField> fields{{u"machineName", name.ToString()},
                                 {u"adminURL", adminUrl.ToString()}};
  ComPtr<IEnumBSTR> ports;
  if (SUCCEEDED(machine->get_PortNames(ports.Put())) && ports) {
    ports->Reset();
    Bstr port;
    while (ports->Next(port.Put()) == S_OK && !port.Empty()) {
      LONG number = 0;
      machine->GetPort(port.Get(), &number);
      fields.push_back({port.ToString(), platform::String::Format(u"%d", number)});
    }
  }
  outFields = std::move(fields);
  return S_OK;
}

// Fills a new machine from one machine answer: "machineName", "adminURL" and "platform" must be
// non-empty (E_FAIL at the first that is not; those before it stay set); "ports" members with a
// name and a value become ports.
static HRESULT ReadMachineFromJson(IJsonObject* json, IServerMachine3* machine) {
  RETURN_HR_IF(E_FAIL, !json || !machine);
  Bstr text;
  if (!detail::FindNonEmptyString(json, u"machineName", text)) return E_FAIL;
  machine->put_Name(text.Get());
  if (!detail::FindNonEmptyString(json, u"adminURL", text)) return E_FAIL;
  machine->put_AdminURL(text.Get());
  if (!detail::FindNonEmptyString(json, u"platform", text)) return E_FAIL;
  machine->put_Platform(text.Get());
  ComPtr<IJsonObject> ports = detail::FindObject(json, u"ports");
  ComPtr<IServerMachineImpl> impl = TryAs<IServerMachineImpl>(machine);
  if (!ports || !impl) return S_OK;
  LONG count = 0;
  ports->get_MemberCount(&count);
  for (LONG i = 0; i < count; ++i) {
    Bstr port;
    Variant value;
    if (FAILED(ports->GetMember(i, port.Put(), value.Put())) || port.Empty() ||
        value.vt == VT_EMPTY) {
      continue;
    }
    Variant number;
    if (FAILED(VariantChangeType(number.Put(), &value, 0, VT_I4))) continue;
    impl->SetPort(port.Get(), number.lVal);
  }
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::CreateMachine(IServerMachine** outMachine) {
  if (!outMachine) return RefuseWith(E_POINTER, refusal_texts::kResultPlace);
  *outMachine = nullptr;
  BqCreateInstance(CLSID_MeridonServerMachine, outMachine);
  return S_OK;
}

HRESULT MeridonServerObjectAdmin::AddMachine(IServerMachine* machine) try {
  ComPtr<IServerMachine3> third = machine ? TryAs<IServerMachine3>(machine) : nullptr;
  if (!third) return RefuseWith(E_POINTER, kMachineNeeded);
  AdminCall call{.path = {u"machines", u"register"},
                 .access = AdminAccess::Change,
                 .trailingSlash = true};
  RETURN_IF_FAILED(MachineFormFields(third.Get(), call.fields));
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(call, nullptr, answer));
  Bstr text;
  if (!detail::FindString(answer.Get(), u"status", text) ||
      !detail::EqualsNoCase(text.Get(), u"success") ||
      !detail::FindNonEmptyString(answer.Get(), u"machineName", text)) {
    return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  }
  third->put_Name(text.Get());
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetMachines(IEnumServerMachine** outMachines) try {
  if (!outMachines) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outMachines = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"machines"}, .fields = {{u"detail", u"true"}}, .trailingSlash = true},
      nullptr, answer));
  ComPtr<IJsonArray> machines = detail::FindArray(answer.Get(), u"machines");
  if (!machines) return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
  // Every name is read before any machine is asked for: a malformed entry ends the list.
  std::vector<Bstr> names;
  const LONG count = detail::ElementCount(machines.Get());
  for (LONG i = 0; i < count; ++i) {
    ComPtr<IJsonObject> element = detail::ElementObject(machines.Get(), i);
    Bstr name;
    if (!element || !detail::FindNonEmptyString(element.Get(), u"machineName", name)) {
      return RefuseWith(E_FAIL, refusal_texts::kAnswerShape);
    }
    names.push_back(std::move(name));
  }
  ComPtr<CEnumServerMachine> list;
  RETURN_IF_FAILED(MakeAtlObject(list));
  for (Bstr& name : names) {
    // A name the site sends goes into the next request's path only as one safe segment.
    if (!IsPathSafeName(name.ToString(), false)) continue;
    ComPtr<IServerMachine> machine;
    if (GetMachine(name.Get(), machine.Put()) != S_OK || !machine) continue;
    list->Add(machine.Get(), true);
  }
  SetErrorInfo(0, nullptr);
  return list->QueryInterface(IidOf<IEnumServerMachine>(), reinterpret_cast<void**>(outMachines));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::DeleteMachine(BSTR machine) try {
  if (!machine || !*machine) return RefuseWith(E_FAIL, refusal_texts::kName);
  return m_context.SendPlain(AdminCall{.path = {u"machines", platform::String(machine),
                                                u"unregister"},
                                       .access = AdminAccess::Change,
                                       .trailingSlash = true});
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetMachine(BSTR name, IServerMachine** outMachine) try {
  if (!outMachine) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outMachine = nullptr;
  ComPtr<IJsonObject> answer;
  RETURN_IF_FAILED(m_context.SendForAnswer(
      AdminCall{.path = {u"machines", platform::String(name ? name : u"")},
                .fields = {{u"detail", u"true"}},
                .trailingSlash = true},
      nullptr, answer));
  ComPtr<IServerMachine3> machine;
  RETURN_IF_FAILED(BqCreateInstance(CLSID_MeridonServerMachine, machine.Put()));
  // An answer that lacks a required key gives no machine, and no failure.
  if (FAILED(ReadMachineFromJson(answer.Get(), machine.Get()))) return S_OK;
  *outMachine = machine.Detach();
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::UpdateMachine(IServerMachine* machine) try {
  ComPtr<IServerMachine3> third = machine ? TryAs<IServerMachine3>(machine) : nullptr;
  if (!third) return RefuseWith(E_POINTER, kMachineNeeded);
  Bstr name;
  third->get_Name(name.Put());
  AdminCall call{.path = {u"machines", name.ToString(), u"edit"},
                 .access = AdminAccess::Change,
                 .trailingSlash = true};
  RETURN_IF_FAILED(MachineFormFields(third.Get(), call.fields));
  return m_context.SendPlain(std::move(call));
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerObjectAdmin::GetAvailableMachines(IEnumBSTR** outMachines) try {
  if (!outMachines) return RefuseWith(E_FAIL, refusal_texts::kResultPlace);
  *outMachines = nullptr;
  ComPtr<IJsonObject> answer;
  // The site's URL for it names "f=json" itself, and the field goes along as well.
  RETURN_IF_FAILED(m_context.SendForAnswer(AdminCall{.path = {u"clusters", u"getAvailableMachines"},
                                                     .trailingSlash = true,
                                                     .query = u"f=json"},
                                           nullptr, answer));
  return JsonStringArrayToEnum(answer.Get(), u"machines", u"/", outMachines);
} catch (...) {
  return HresultFromCaughtException();
}

}  // namespace ltv
