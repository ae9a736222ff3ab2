// LHBServerObjectConfiguration, LHBServerObjectConfigurationInfo and
// LHBServerObjectConfigurationStatus: a portal's hosted service in the shapes of the common
// administration contract.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/ILHBServerObjectConfiguration.h"
#include "LTVClient/model/ILHBServerObjectConfigurationImpl.h"
#include "LTVClient/model/ILHBServerObjectConfigurationInfo.h"
#include "LTVClient/model/IServerObjectConfiguration2.h"
#include "LTVClient/model/IServerObjectConfigurationInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "model/CServerObjectConfigurationBase.h"
#include "model/ConfigurationStatusValues.h"
#include "platform/com/IClone.h"

namespace ltv {

// Name, type, properties, information and extension settings of a hosted service, with its
// service URL, item ids, owner, service definition path and the portal item it came from. The
// pooling, recycling and time-out settings of the contract are refused with E_NOTIMPL.
class LHBServerObjectConfiguration final
    : public ComObject<LHBServerObjectConfiguration, ILHBServerObjectConfiguration,
                       IServerObjectConfiguration2, ILHBServerObjectConfigurationImpl, IClone>,
      public CServerObjectConfigurationBase {
 public:
  // Clone creates the copy from this id, so it must stay the id under which this class can be
  // created.
  static constexpr const CLSID& kClsid = CLSID_LHBServerObjectConfiguration;

  // Starts with an empty information set; throws when it cannot be made.
  explicit LHBServerObjectConfiguration(IUnknown* outer = nullptr);

  // ILHBServerObjectConfiguration
  HRESULT get_ServiceURL(BSTR* outUrl) override;
  // Through the COM interface these setters take a borrowed BSTR; the caller still owns and frees
  // its string afterwards.
  HRESULT put_ServiceURL(BSTR url) override;
  HRESULT get_ItemID(BSTR* outId) override;
  HRESULT put_ItemID(BSTR id) override;
  HRESULT get_ServiceDefinitionItemID(BSTR* outId) override;
  HRESULT put_ServiceDefinitionItemID(BSTR id) override;
  HRESULT get_Owner(BSTR* outOwner) override;
  HRESULT put_Owner(BSTR owner) override;
  HRESULT get_ServiceDefinitionPath(BSTR* outPath) override;
  HRESULT put_ServiceDefinitionPath(BSTR path) override;
  // A plain number with no link to the other settings; it is stored and returned unchanged.
  HRESULT get_AuxValue(LONG* outValue) override;
  HRESULT put_AuxValue(LONG value) override;
  // Built from the enabled flags, so recording a flag for a type is what puts its name within
  // reach of this list.
  HRESULT get_ExtensionNames(IStringList** outNames) override;
  // IServerObjectConfiguration
  HRESULT get_Name(BSTR* outName) override;
  // Checked on the way in, as is put_TypeName; Assign bypasses both checks by writing the fields
  // itself.
  HRESULT put_Name(BSTR name) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT put_TypeName(BSTR typeName) override;
  // The refusing getters leave their out parameter untouched, so a caller must look at the HRESULT
  // before using the value.
  HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_Description(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Properties(IPropertySet** outProperties) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT get_RecycleProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT put_RecycleProperties(IPropertySet*) override { return E_NOTIMPL; }
  // The refusing setters drop their argument without storing it, so nothing set through them can
  // turn up in a Clone.
  HRESULT get_MinInstances(LONG*) override { return E_NOTIMPL; }
  HRESULT put_MinInstances(LONG) override { return E_NOTIMPL; }
  HRESULT get_MaxInstances(LONG*) override { return E_NOTIMPL; }
  HRESULT put_MaxInstances(LONG) override { return E_NOTIMPL; }
  HRESULT get_IsPooled(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_IsPooled(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_Isolation(LONG*) override { return E_NOTIMPL; }
  HRESULT put_Isolation(LONG) override { return E_NOTIMPL; }
  HRESULT get_StartupType(LONG*) override { return E_NOTIMPL; }
  HRESULT put_StartupType(LONG) override { return E_NOTIMPL; }
  HRESULT get_WaitTimeout(LONG*) override { return E_NOTIMPL; }
  HRESULT put_WaitTimeout(LONG) override { return E_NOTIMPL; }
  HRESULT get_UsageTimeout(LONG*) override { return E_NOTIMPL; }
  HRESULT put_UsageTimeout(LONG) override { return E_NOTIMPL; }
  // IServerObjectConfiguration2
  HRESULT SaveToFile(BSTR) override { return E_NOTIMPL; }
  // Saving and loading are refused too; Clone and Assign are the ways to carry settings from one
  // object to another.
  HRESULT LoadFromFile(BSTR) override { return E_NOTIMPL; }
  // The three extension pairs are keyed by the extension's type name, each over its own table.
  HRESULT GetExtensionProperties(BSTR typeName, IPropertySet** outProperties) override;
  HRESULT SetExtensionProperties(BSTR typeName, IPropertySet* properties) override;
  HRESULT GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) override;
  HRESULT SetExtensionInfo(BSTR typeName, IPropertySet* info) override;
  HRESULT GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) override;
  // Clone and Assign hand the flags on together with the two object tables, so a new per-extension
  // setting needs a place in both.
  HRESULT SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) override;
  HRESULT get_CleanupTimeout(LONG*) override { return E_NOTIMPL; }
  HRESULT put_CleanupTimeout(LONG) override { return E_NOTIMPL; }
  HRESULT get_StartupTimeout(LONG*) override { return E_NOTIMPL; }
  HRESULT put_StartupTimeout(LONG) override { return E_NOTIMPL; }
  // The constructor supplies a set, so a new object has one to hand out before put_Info is called.
  HRESULT get_Info(IPropertySet** outInfo) override;
  HRESULT put_Info(IPropertySet* info) override;
  // ILHBServerObjectConfigurationImpl
  HRESULT get_ItemJSON(IJsonObject** outItem) override;
  // Keeps the portal item itself, not a duplicate made here. Neither Clone nor Assign passes it
  // on.
  HRESULT putref_ItemJSON(IJsonObject* item) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  // Accepts a source that offers IServerObjectConfiguration and refuses others with E_INVALIDARG;
  // a null source is refused as well.
  HRESULT Assign(IClone* source) override;
  // Comparison is refused without writing the flag, so the caller's variable tells nothing after
  // this call.
  HRESULT IsEqual(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsIdentical(IClone*, VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  // Private, so that outside code can neither delete the object nor put it on the stack; its life
  // ends through COM reference counting.
  ~LHBServerObjectConfiguration() override;

  // Set by the constructor, yet Clone still checks it for null before copying.
  ComPtr<IPropertySet> m_info;
  // Starts null, unlike m_info, and stays so until put_Properties is called.
  ComPtr<IPropertySet> m_properties;
  // The tables do not clean up their objects on their own; the destructor releases them through
  // ReleaseNamedObjects. A new object table must be added there.
  NamedObjectTable m_extensionProperties;
  // Holds flags instead of objects, and is also the source of the extension names.
  EnabledTable m_extensionEnabled;
  NamedObjectTable m_extensionInfo;
  // Null until an item is put.
  ComPtr<IJsonObject> m_itemJson;
  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_serviceUrl{u""};
  Bstr m_itemId{u""};
  Bstr m_serviceDefinitionItemId{u""};
  Bstr m_owner{u""};
  Bstr m_serviceDefinitionPath{u""};
  // Clone does not copy this number, so a copy starts from this default.
  LONG m_auxValue = 2;
};

// The list entry of a hosted service: name, type name and service URL.
class LHBServerObjectConfigurationInfo final
    : public ComObject<LHBServerObjectConfigurationInfo, ILHBServerObjectConfigurationInfo,
                       IServerObjectConfigurationInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBServerObjectConfigurationInfo;
  // Creates nothing and so has no failure of its own to report; InitFromConfiguration or the
  // setters fill the entry later.
  explicit LHBServerObjectConfigurationInfo(IUnknown* outer = nullptr) : ComObject(outer) {}

  // ILHBServerObjectConfigurationInfo
  HRESULT put_Name(BSTR name) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT get_URL(BSTR* outUrl) override;
  HRESULT put_URL(BSTR url) override;
  // Reads the configuration once. The entry keeps no pointer to it, so later changes to the
  // configuration do not show here.
  HRESULT InitFromConfiguration(IServerObjectConfiguration* configuration) override;
  // IServerObjectConfigurationInfo
  HRESULT get_Name(BSTR* outName) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  // The base contract also asks for a description and a pooling flag; the entry holds neither and
  // refuses without writing the out value.
  HRESULT get_Description(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_IsPooled(VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  ~LHBServerObjectConfigurationInfo() override = default;

  // These three texts are the entry's whole state. InitFromConfiguration writes the first two for
  // every configuration and the URL only for a portal one.
  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_url{u""};
};

// The run state of a hosted service, as the site's.
class LHBServerObjectConfigurationStatus final
    : public detail::ConfigurationStatusValues<LHBServerObjectConfigurationStatus> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LHBServerObjectConfigurationStatus;
  // State and accessors come from the shared base template; this class adds only its own class id.
  explicit LHBServerObjectConfigurationStatus(IUnknown* outer = nullptr) : Base(outer) {}

 private:
  ~LHBServerObjectConfigurationStatus() override = default;
};

}  // namespace ltv
