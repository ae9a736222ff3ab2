// MeridonServerMachine: accessors, the port table and copying through the interfaces.
#include "model/MeridonServerMachine.h"

#include <vector>

#include "model/ModelHelpers.h"
#include "model/ValueFields.h"
#include "model/ValueLists.h"

namespace ltv {

using detail::GetTextField;
using detail::SetPlainText;

// Keeps one machine's name, admin URL and platform together with a table of named ports, and
// copies or compares machines through their interfaces. The port calls share one hash table:
// SetPort and AddPort write it, GetPort and get_PortNames read it. Clone and Assign both rely on
// CopyMachine, which reads the source's getters and calls the target's setters, so the target's
// own checks apply to copied values.
HRESULT MeridonServerMachine::get_Name(BSTR* outName) { return GetTextField(m_name, outName); }
HRESULT MeridonServerMachine::put_Name(BSTR name) { return detail::SetRequiredText(m_name, name); }
// Not supported here; CopyMachine tests the getter's result and so passes over this text and the
// number below when the source is such an object.
HRESULT MeridonServerMachine::get_MachineText(BSTR*) { return E_NOTIMPL; }
HRESULT MeridonServerMachine::put_MachineText(BSTR) { return E_NOTIMPL; }
HRESULT MeridonServerMachine::get_MachineValue(LONG*) { return E_NOTIMPL; }
HRESULT MeridonServerMachine::put_MachineValue(LONG) { return E_NOTIMPL; }
HRESULT MeridonServerMachine::get_AdminURL(BSTR* outUrl) {
  return GetTextField(m_adminUrl, outUrl);
}
HRESULT MeridonServerMachine::put_AdminURL(BSTR url) { return SetPlainText(m_adminUrl, url); }
HRESULT MeridonServerMachine::get_Platform(BSTR* outPlatform) {
  return GetTextField(m_platform, outPlatform);
}
HRESULT MeridonServerMachine::put_Platform(BSTR platform) {
  return SetPlainText(m_platform, platform);
}
HRESULT MeridonServerMachine::get_PortCount(LONG* outCount) {
  return detail::GetValueField(static_cast<LONG>(m_ports.Count()), outCount);
}

// Collects the names into a vector first, so the enumerator is built from a finished list and not
// from a walk over the live table.
HRESULT MeridonServerMachine::get_PortNames(IEnumBSTR** outNames) try {
  RETURN_IF_NULL_ARG(outNames);
  *outNames = nullptr;
  std::vector<Bstr> names;
  for (auto position = m_ports.GetStartPosition(); !position.AtEnd();) {
    platform::String name;
    LONG port = 0;
    m_ports.GetNextAssoc(position, name, port);
    names.emplace_back(std::u16string_view(name.c_str(), name.size()));
  }
  return detail::MakeTextEnumerator(names, outNames);
} catch (...) {
  return HresultFromCaughtException();
}

// The out value is set to -1 before the name is checked, so a null, empty or unknown name returns
// E_FAIL with -1 in place.
HRESULT MeridonServerMachine::GetPort(BSTR name, LONG* outPort) try {
  RETURN_HR_IF(E_INVALIDARG, !outPort);
  *outPort = -1;
  RETURN_HR_IF(E_FAIL, !name || !*name);
  LONG port = -1;
  RETURN_HR_IF(E_FAIL, !m_ports.Lookup(detail::NameKey(name), port));
  *outPort = port;
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerMachine::SetPort(BSTR name, LONG port) try {
  RETURN_HR_IF(E_FAIL, !name || !*name);
  m_ports.SetAt(detail::NameKey(name), port);
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

// Adding a name that is already present is no error; it goes the same way as SetPort.
HRESULT MeridonServerMachine::AddPort(BSTR name, LONG port) { return SetPort(name, port); }

// A null name, or one that is not in the table, still returns S_OK.
HRESULT MeridonServerMachine::RemovePort(BSTR name) try {
  if (name) m_ports.RemoveKey(detail::NameKey(name));
  return S_OK;
} catch (...) {
  return HresultFromCaughtException();
}

HRESULT MeridonServerMachine::ClearPorts() {
  m_ports.RemoveAll();
  return S_OK;
}

// Copies `source` into `target` through their interfaces, ignoring single results; ports only
// the target has stay.
static void CopyMachine(IServerMachine* source, IServerMachine* target) {
  Bstr text;
  if (SUCCEEDED(source->get_Name(text.Put()))) target->put_Name(text.Get());
  if (SUCCEEDED(source->get_MachineText(text.Put()))) target->put_MachineText(text.Get());
  const ComPtr<IServerMachine3> from = TryAs<IServerMachine3>(source);
  const ComPtr<IServerMachine3> to = TryAs<IServerMachine3>(target);
  if (!from || !to) return;
  if (SUCCEEDED(from->get_AdminURL(text.Put()))) to->put_AdminURL(text.Get());
  LONG value = 0;
  if (SUCCEEDED(from->get_MachineValue(&value))) to->put_MachineValue(value);
  if (SUCCEEDED(from->get_Platform(text.Put()))) to->put_Platform(text.Get());

  // Ports are written through IServerMachineImpl; a target without it keeps the fields copied so
  // far and gets no ports.
  const ComPtr<IServerMachineImpl> ports = TryAs<IServerMachineImpl>(target);
  ComPtr<IEnumBSTR> names;
  if (!ports || FAILED(from->get_PortNames(names.Put())) || !names) return;
  names->Reset();
  Bstr name;
  // Next may succeed without giving a name, so an empty name ends the walk too.
  while (SUCCEEDED(names->Next(name.Put())) && !name.Empty()) {
    LONG port = -1;
    from->GetPort(name.Get(), &port);
    ports->SetPort(name.Get(), port);
  }
}

HRESULT MeridonServerMachine::Clone(IClone** outCopy) {
  return detail::CloneThrough<IServerMachine>(kClsid, this, &CopyMachine, outCopy);
}
HRESULT MeridonServerMachine::Assign(IClone* source) {
  return detail::AssignThrough<IServerMachine>(source, this, &CopyMachine);
}

// Compares names only, ignoring letter case: "Alpha" and "ALPHA" are equal even if their URLs and
// ports differ.
HRESULT MeridonServerMachine::IsEqual(IClone* other, VARIANT_BOOL* outEqual) {
  RETURN_HR_IF(E_POINTER, !other || !outEqual);
  const ComPtr<IServerMachine3> machine = TryAs<IServerMachine3>(other);
  RETURN_HR_IF(E_INVALIDARG, !machine);
  Bstr name;
  RETURN_IF_FAILED(machine->get_Name(name.Put()));
  *outEqual = detail::EqualsNoCase(name.Get(), m_name.Get()) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT MeridonServerMachine::IsIdentical(IClone*, VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace ltv
