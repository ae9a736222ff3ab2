// MeridonServerObjectConfiguration: the settings of one service of a Meridon site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/model/IMeridonServerObjectConfiguration.h"
#include "LTVClient/model/IServerObjectConfiguration5.h"
#include "LTVClient/model/IServerObjectConfigurationImpl3.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/HashTable.h"
#include "model/CServerObjectConfigurationBase.h"
#include "platform/com/IClone.h"

// Holds the settings of one service in plain fields that start with usable defaults, and offers
// them through COM get and put pairs that report problems as an HRESULT. File input has a holding
// place of its own: ReadXML and CommitFileValues both take a ConfigurationFileValues by reference,
// apart from the fields of the object. Data about extensions sits in three tables beside the
// ordinary fields. Two separate flags record changes, one for the configuration and one for its
// information.
struct IXmlReader;
struct IXmlWriter;

namespace ltv {

namespace detail {
// The class below mentions this type by reference alone, so the incomplete declaration is enough
// here. Code that creates one or reaches into its fields needs the full definition.
struct ConfigurationFileValues;
}

// A value object with checked setters; saved to and read from its XML file, cloned (through
// the setters of the copy) and assigned (field by field).
class MeridonServerObjectConfiguration final
    : public ComObject<MeridonServerObjectConfiguration, IServerObjectConfiguration5,
                       IMeridonServerObjectConfiguration, IServerObjectConfigurationImpl3, IClone>,
      public CServerObjectConfigurationBase {
 public:
  // A reference, so it names the same CLSID object as the constant and makes no second copy. A
  // constexpr reference like this needs an object with static storage duration behind it.
  static constexpr const CLSID& kClsid = CLSID_MeridonServerObjectConfiguration;

  // Throws HresultException when its property sets cannot be created.
  explicit MeridonServerObjectConfiguration(IUnknown* outer = nullptr);

  // IServerObjectConfiguration
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Name(BSTR name) override;
  HRESULT get_TypeName(BSTR* outTypeName) override;
  HRESULT put_TypeName(BSTR typeName) override;
  HRESULT get_Description(BSTR* outDescription) override;
  HRESULT put_Description(BSTR description) override;
  // By COM convention the caller owns the reference it receives through the out pointer and has to
  // release it.
  HRESULT get_Properties(IPropertySet** outProperties) override;
  HRESULT put_Properties(IPropertySet* properties) override;
  HRESULT get_RecycleProperties(IPropertySet** outProperties) override;
  HRESULT put_RecycleProperties(IPropertySet* properties) override;
  HRESULT get_MinInstances(LONG* outValue) override;
  HRESULT put_MinInstances(LONG value) override;
  HRESULT get_MaxInstances(LONG* outValue) override;
  HRESULT put_MaxInstances(LONG value) override;
  // VARIANT_TRUE is -1, not 1, so compare the result with VARIANT_FALSE or VARIANT_TRUE and not
  // with the Windows TRUE.
  HRESULT get_IsPooled(VARIANT_BOOL* outPooled) override;
  HRESULT put_IsPooled(VARIANT_BOOL pooled) override;
  HRESULT get_Isolation(LONG* outIsolation) override;
  HRESULT put_Isolation(LONG isolation) override;
  HRESULT get_StartupType(LONG* outValue) override;
  HRESULT put_StartupType(LONG value) override;
  HRESULT get_WaitTimeout(LONG* outSeconds) override;
  HRESULT put_WaitTimeout(LONG seconds) override;
  HRESULT get_UsageTimeout(LONG* outSeconds) override;
  HRESULT put_UsageTimeout(LONG seconds) override;
  // IServerObjectConfiguration2
  HRESULT SaveToFile(BSTR path) override;
  HRESULT LoadFromFile(BSTR path) override;
  HRESULT GetExtensionProperties(BSTR typeName, IPropertySet** outProperties) override;
  HRESULT SetExtensionProperties(BSTR typeName, IPropertySet* properties) override;
  HRESULT GetExtensionInfo(BSTR typeName, IPropertySet** outInfo) override;
  HRESULT SetExtensionInfo(BSTR typeName, IPropertySet* info) override;
  HRESULT GetExtensionEnabled(BSTR typeName, VARIANT_BOOL* outEnabled) override;
  HRESULT SetExtensionEnabled(BSTR typeName, VARIANT_BOOL enabled) override;
  HRESULT get_CleanupTimeout(LONG* outSeconds) override;
  HRESULT put_CleanupTimeout(LONG seconds) override;
  HRESULT get_StartupTimeout(LONG* outSeconds) override;
  HRESULT put_StartupTimeout(LONG seconds) override;
  HRESULT get_Info(IPropertySet** outInfo) override;
  HRESULT put_Info(IPropertySet* info) override;
  // IServerObjectConfiguration3
  HRESULT get_IdleTimeout(LONG* outSeconds) override;
  HRESULT put_IdleTimeout(LONG seconds) override;
  HRESULT get_InstancesPerContainer(LONG* outValue) override;
  HRESULT put_InstancesPerContainer(LONG value) override;
  // IServerObjectConfiguration4
  HRESULT get_KeepAliveInterval(LONG* outSeconds) override;
  HRESULT put_KeepAliveInterval(LONG seconds) override;
  // IServerObjectConfiguration5
  HRESULT put_AuxValue(LONG value) override;
  HRESULT get_AuxValue(LONG* outValue) override;
  HRESULT get_ExtensionNames(IStringList** outNames) override;
  HRESULT put_Datasets(IStringList* datasets) override;
  HRESULT get_Datasets(IStringList** outDatasets) override;
  HRESULT put_TargetCluster(BSTR cluster) override;
  HRESULT get_TargetCluster(BSTR* outCluster) override;
  HRESULT put_LoadBalancing(LONG value) override;
  HRESULT get_LoadBalancing(LONG* outValue) override;
  // IMeridonServerObjectConfiguration
  HRESULT put_PortalProperties(IUnknown* properties) override;
  // Hands out a bare IUnknown, so the caller has to query for the interface it wants before it can
  // use the contents.
  HRESULT get_PortalProperties(IUnknown** outProperties) override;
  HRESULT put_JsonProperties(IUnknown* properties) override;
  HRESULT get_JsonProperties(IUnknown** outProperties) override;
  HRESULT put_Provider(BSTR provider) override;
  HRESULT get_Provider(BSTR* outProvider) override;
  HRESULT put_FrameworkProperties(IUnknown* properties) override;
  HRESULT get_FrameworkProperties(IUnknown** outProperties) override;
  // IServerObjectConfigurationImpl, Impl2, Impl3
  HRESULT get_InternalText(BSTR* outText) override;
  HRESULT put_InternalText(BSTR text) override;
  HRESULT get_IsModified(VARIANT_BOOL* outModified) override;
  HRESULT put_IsModified(VARIANT_BOOL modified) override;
  HRESULT get_InternalFlag(VARIANT_BOOL* outFlag) override;
  HRESULT put_InternalFlag(VARIANT_BOOL flag) override;
  HRESULT get_IsInfoModified(VARIANT_BOOL* outModified) override;
  HRESULT put_IsInfoModified(VARIANT_BOOL modified) override;
  HRESULT ClearExtensions() override;
  HRESULT get_StateText(BSTR* outText) override;
  HRESULT put_StateText(BSTR text) override;
  // IClone
  HRESULT Clone(IClone** outCopy) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* outEqual) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* outIdentical) override;

 private:
  // Being private, it keeps outside code from deleting the object directly or placing it on the
  // stack; owners give up their COM references instead.
  ~MeridonServerObjectConfiguration() override;

  // Takes the field by reference, so one check can serve several count settings. The HRESULT is
  // how a refused value reaches the caller of the setter.
  HRESULT SetCheckedCount(LONG& field, LONG value);
  HRESULT SetCheckedName(Bstr& field, BSTR text);
  // Raises m_isModified alone. m_isInfoModified is a flag of its own, so code that has to raise
  // that one must do it separately.
  void MarkModified() { m_isModified = VARIANT_TRUE; }
  HRESULT WriteXML(IXmlWriter* writer);
  HRESULT ReadXML(IXmlReader* reader, detail::ConfigurationFileValues& values);
  // The reference is not const, so values may be changed or emptied here; treat it as used up
  // after the call.
  HRESULT CommitFileValues(detail::ConfigurationFileValues& values);

  ComPtr<IPropertySet> m_properties;
  ComPtr<IPropertySet> m_recycleProperties;
  ComPtr<IPropertySet> m_info;
  ComPtr<IStringList> m_datasets;
  VARIANT_BOOL m_isPooled = VARIANT_TRUE;
  VARIANT_BOOL m_isModified = VARIANT_FALSE;
  VARIANT_BOOL m_internalFlag = VARIANT_FALSE;
  VARIANT_BOOL m_isInfoModified = VARIANT_FALSE;
  // The starting text is a word, not an empty string, so a test for emptiness does not detect a
  // state that was never put.
  Bstr m_stateText{u"notset"};
  Bstr m_name{u""};
  Bstr m_typeName{u""};
  Bstr m_description{u""};
  Bstr m_internalText{u""};
  Bstr m_targetCluster{u""};
  // The defaults allow one to two instances. Minimum and maximum have separate setters, so going
  // from 1 and 2 to 5 and 8 passes through 5 and 2 when the minimum is put first, but through 1
  // and 8 when the maximum is.
  LONG m_minInstances = 1;
  LONG m_maxInstances = 2;
  LONG m_instancesPerContainer = 1;
  // The accessors name their parameters in seconds, so the default wait is one minute, the idle
  // time 30 minutes, the usage time 10 minutes and the startup time 5 minutes.
  LONG m_waitTimeout = 60;
  LONG m_idleTimeout = 1800;
  LONG m_usageTimeout = 600;
  LONG m_cleanupTimeout = 30;
  LONG m_startupTimeout = 300;
  // Starts at the same 1800 as m_idleTimeout but is a separate field, so the two can differ.
  LONG m_keepAliveInterval = 1800;
  LONG m_loadBalancing = 0;
  LONG m_isolation = 0;
  LONG m_startupType = 0;
  // Starts at 2, unlike the zero defaults just above, so do not fold it into a general zero
  // initialization.
  LONG m_auxValue = 2;
  // What belongs to one extension is spread over this table and the two below. Code that adds or
  // drops an extension has to consider all three, or part of its data stays behind.
  NamedObjectTable m_extensionProperties;
  EnabledTable m_extensionEnabled;
  NamedObjectTable m_extensionInfo;
  ComPtr<IUnknown> m_portalProperties;
  ComPtr<IUnknown> m_jsonProperties;
  // Has a real default, so the value alone does not tell whether a provider was ever put or the
  // object still has its initial one.
  Bstr m_provider{u"Tessellon"};
  ComPtr<IUnknown> m_frameworkProperties;
};

}  // namespace ltv
