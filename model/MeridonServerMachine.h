// MeridonServerMachine: one machine of a Meridon site with its named ports.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IServerMachine3.h"
#include "LTVClient/model/IServerMachineImpl.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/HashTable.h"
#include "platform/com/IClone.h"
#include "platform/core/String.h"

namespace ltv {

// A value object that the site administration fills from a machine's admin JSON and reads back
// when it registers or edits a machine.
class MeridonServerMachine final
    : public ComObject<MeridonServerMachine, IServerMachine3, IServerMachineImpl, IClone> {
 public:
  static constexpr const CLSID& kClsid = CLSID_MeridonServerMachine;

  explicit MeridonServerMachine(IUnknown* outer = nullptr) : ComObject(outer) {}

  // IServerMachine, IServerMachine2, IServerMachine3
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_MachineText(BSTR* outText) override;
  HRESULT put_MachineText(BSTR text) override;
  HRESULT get_MachineValue(LONG* outValue) override;
  HRESULT put_MachineValue(LONG value) override;
  HRESULT get_AdminURL(BSTR* outUrl) override;
  HRESULT put_AdminURL(BSTR url) override;
  HRESULT get_Platform(BSTR* outPlatform) override;
  HRESULT put_Platform(BSTR platform) override;
  HRESULT get_PortCount(LONG* outCount) override;
  HRESULT get_PortNames(IEnumBSTR** outNames) override;
  HRESULT GetPort(BSTR name, LONG* outPort) override;
  // IServerMachineImpl
  HRESULT SetPort(BSTR name, LONG port) override;
  HRESULT AddPort(BSTR name, LONG port) override;
  HRESULT RemovePort(BSTR name) override;
  HRESULT ClearPorts() override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  ~MeridonServerMachine() override = default;

  Bstr m_name{u""};
  Bstr m_adminUrl{u""};
  Bstr m_platform{u""};
  // Port name (exact, letter case included) to port number.
  HashTable<platform::String, LONG> m_ports;
};

}  // namespace ltv
