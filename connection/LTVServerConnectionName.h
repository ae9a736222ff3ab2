// LTVServerConnectionName: the persistable name of a server connection.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnectionName3.h"
#include "LTVClient/connection/ILTVServerConnectionNameImpl.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/frame/IXMLVersionSupport.h"
#include "frame/ComObject.h"
#include "platform/core/String.h"
#include "platform/crypto/Encrypt.h"
#include "platform/data/IPersistStream.h"
#include "platform/data/IPropertySet.h"
#include "platform/xml/IXMLSerialize.h"

namespace ltv {

// Holds a private copy of a connection's properties with the kind, mode and server type derived
// from them, persists them (stream and XML) without a clear password, and opens the connection
// through the calling thread's connection factory.
class LTVServerConnectionName final
    : public ComObject<LTVServerConnectionName, ILTVServerConnectionName3,
                       ILTVServerConnectionNameImpl, IName, IPersistStream,
                       IDocumentVersionSupport, IXMLSerialize, IXMLVersionSupport> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVServerConnectionName;

  explicit LTVServerConnectionName(IUnknown* outer = nullptr);

  // ILTVServerConnectionName
  HRESULT put_ConnectionProperties(IPropertySet* properties) override;
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override;
  HRESULT get_ConnectionKind(LONG* outKind) override;
  // ILTVServerConnectionName2
  HRESULT get_ConnectionString(BSTR* outText) override;
  HRESULT put_ConnectionString(BSTR text) override;
  HRESULT get_FactoryProgID(BSTR* outProgId) override;
  HRESULT put_FactoryProgID(BSTR progId) override;
  // ILTVServerConnectionName3
  HRESULT get_ConnectionMode(LONG* outMode) override;
  HRESULT put_ConnectionMode(LONG mode) override;
  HRESULT get_ServerType(LONG* outType) override;
  HRESULT put_ServerType(LONG type) override;
  // ILTVServerConnectionNameImpl
  HRESULT get_SaveUsernamePassword(VARIANT_BOOL* outSave) override;
  HRESULT put_SaveUsernamePassword(VARIANT_BOOL save) override;
  HRESULT get_AllowInsecureTokenUrl(VARIANT_BOOL* outAllow) override;
  HRESULT put_AllowInsecureTokenUrl(VARIANT_BOOL allow) override;
  HRESULT put_IsPortal(VARIANT_BOOL isPortal) override;
  HRESULT get_IsPortal(VARIANT_BOOL* outIsPortal) override;
  // IName
  HRESULT SetNameString(BSTR name) override;
  HRESULT GetNameString(BSTR* outName) override;
  HRESULT Open(IUnknown** outObject) override;
  // IPersistStream (GetClassID comes from the object base)
  HRESULT IsDirty() override;
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER* outSize) override;
  // IDocumentVersionSupport
  HRESULT IsSupportedAtVersion(LONG documentVersion, VARIANT_BOOL* outSupported) override;
  HRESULT ConvertToSupportedObject(LONG documentVersion, IUnknown** outObject) override;
  // IXMLSerialize
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  // IXMLVersionSupport
  HRESULT MinNamespaceSupported(BSTR* outNamespace) override;

 private:
  ~LTVServerConnectionName() override = default;

  // The kind, mode and server type from the current properties; E_FAIL without properties.
  HRESULT DeriveConnectionKind();
  // A new set prepared for persisting: credentials only where they are to be saved, and then
  // the password encrypted.
  HRESULT GetPersistableProperties(ComPtr<IPropertySet>& outPrepared);
  // Reads the boolean `key` (VARIANT_FALSE when absent); E_FAIL for another type.
  HRESULT ReadFlag(const char16_t* key, VARIANT_BOOL* outValue);
  // Asks the portal administration whether the connection is a portal; the answer stays
  // unknown when any step fails.
  void ProbePortal();

  // The name's own set. A new name starts with an empty one, made when it is first asked
  // for: a name that is handed its properties at once never makes one to throw away.
  const ComPtr<IPropertySet>& Properties();
  // Replaces the set (NULL leaves the name without one, which its accessors refuse).
  ComPtr<IPropertySet>& ReplaceProperties();

  LONG m_serverType = 0;
  LONG m_connectionKind = 2;
  LONG m_connectionMode = 0;
  bool m_propertiesMade = false;
  ComPtr<IPropertySet> m_properties;
  platform::Encrypt m_encrypt;
  platform::String m_displayName;
  LONG m_portalAnswer = -1;
};

}  // namespace ltv
