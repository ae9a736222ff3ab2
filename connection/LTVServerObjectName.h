// LTVServerObjectName: the persistent name of a service or service extension on a site.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionName2.h"
#include "LTVClient/connection/ILTVServerObjectName3.h"
#include "LTVClient/connection/ILTVServerObjectNameImpl.h"
#include "LTVClient/frame/IDocumentVersionSupport.h"
#include "LTVClient/frame/IMetadata.h"
#include "LTVClient/frame/IMetadataEdit.h"
#include "LTVClient/frame/IName.h"
#include "LTVClient/frame/IXMLVersionSupport.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/data/IPersistStream.h"
#include "platform/xml/IXMLSerialize.h"

namespace ltv {

// Whether `type` is one of the service types a site runs (compared without regard to case); any
// other type names an extension and needs a parent type.
bool IsKnownServiceType(const OLECHAR* type);

// Name, type, parent type, URL, capabilities and description of a service with the connection
// name it is reached through. The URL is composed once from the connection's "URL" while it is
// empty; the name persists in streams, XML documents and connection strings.
class LTVServerObjectName final
    : public ComObject<LTVServerObjectName, ILTVServerObjectName3, ILTVServerObjectNameImpl, IName,
                       IMetadata, IMetadataEdit, IPersistStream, IDocumentVersionSupport,
                       IXMLSerialize, IXMLVersionSupport> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVServerObjectName;
  explicit LTVServerObjectName(IUnknown* outer = nullptr) : ComObject(outer) {}

  // Takes over the texts of a service its listing has checked, as put_URL, put_Name, put_Type
  // and put_Capabilities would store them (a NULL text as an empty one), without copying them.
  // `url` is not empty, so nothing is composed.
  void TakeListedTexts(Bstr&& name, Bstr&& type, Bstr&& url, Bstr&& capabilities);

  // ILTVServerObjectName .. ILTVServerObjectName3
  HRESULT put_Name(BSTR name) override;
  HRESULT get_Name(BSTR* outName) override;
  HRESULT put_Type(BSTR type) override;
  HRESULT get_Type(BSTR* outType) override;
  HRESULT put_URL(BSTR url) override;
  HRESULT get_URL(BSTR* outUrl) override;
  HRESULT get_ServerConnectionName(ILTVServerConnectionName** outName) override;
  HRESULT put_ServerConnectionName(ILTVServerConnectionName* name) override;
  HRESULT put_ConnectString(BSTR text) override;
  HRESULT get_ConnectString(BSTR* outText) override;
  HRESULT put_ParentType(BSTR parentType) override;
  HRESULT get_ParentType(BSTR* outParentType) override;
  HRESULT put_Capabilities(BSTR capabilities) override;
  HRESULT get_Capabilities(BSTR* outCapabilities) override;
  HRESULT put_Description(BSTR description) override;
  HRESULT get_Description(BSTR* outDescription) override;
  // ILTVServerObjectNameImpl
  HRESULT get_AuxObject(IUnknown** outObject) override;
  HRESULT put_AuxObject(IUnknown* object) override;
  HRESULT get_HasStatus(VARIANT_BOOL* outHasStatus) override;
  HRESULT put_HasStatus(VARIANT_BOOL hasStatus) override;
  HRESULT get_RealTimeState(LONG* outState) override;
  HRESULT put_RealTimeState(LONG state) override;
  HRESULT get_ConfiguredState(LONG* outState) override;
  HRESULT put_ConfiguredState(LONG state) override;
  HRESULT get_BusyInstances(LONG* outCount) override;
  HRESULT put_BusyInstances(LONG count) override;
  HRESULT get_FreeInstances(LONG* outCount) override;
  HRESULT put_FreeInstances(LONG count) override;
  // IName
  HRESULT SetNameString(BSTR name) override;
  HRESULT GetNameString(BSTR* outName) override;
  HRESULT Open(IUnknown** outObject) override;
  // IMetadata, IMetadataEdit
  HRESULT get_Metadata(IPropertySet** outMetadata) override;
  HRESULT put_Metadata(IPropertySet* metadata) override;
  HRESULT MetadataAction(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT get_CanEditMetadata(VARIANT_BOOL* outCanEdit) override;

  // `url` moved to the scheme and port of an https `connectionUrl` when its own scheme differs;
  // `url` unchanged otherwise.
  static std::u16string MatchScheme(std::u16string_view connectionUrl, std::u16string_view url);
  // IPersistStream
  HRESULT GetClassID(CLSID* outClsid) override { return ComObject::GetClassID(outClsid); }
  HRESULT IsDirty() override { return S_OK; }
  HRESULT Load(IStream* stream) override;
  HRESULT Save(IStream* stream, BOOL clearDirty) override;
  HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
  // IDocumentVersionSupport
  HRESULT IsSupportedAtVersion(LONG documentVersion, VARIANT_BOOL* outSupported) override;
  HRESULT ConvertToSupportedObject(LONG documentVersion, IUnknown** outObject) override;
  // IXMLSerialize, IXMLVersionSupport
  HRESULT Serialize(IXMLSerializeData* data) override;
  HRESULT Deserialize(IXMLSerializeData* data) override;
  HRESULT MinNamespaceSupported(BSTR* outNamespace) override;

 private:
  ~LTVServerObjectName() override = default;

  // Fills the URL from the connection's "URL" while it is empty: S_OK (also when there is no
  // internet connection name to compose from), S_FALSE while a needed text is missing, E_FAIL
  // or E_UNEXPECTED for a connection URL of another form, E_INVALIDARG for a name or type
  // that would leave its path segment.
  HRESULT ComposeURL();
  HRESULT StoreAndCompose(Bstr& field, BSTR text);
  // Replaces `connection` with one opened after a credentials prompt when the caller asked for
  // the check and the service refuses an anonymous request; never fails.
  void ProbeAuthentication(ComPtr<IUnknown>& connection);
  // The connection the metadata operations keep, opened on first use.
  HRESULT KeptConnection(ComPtr<ILTVServerConnection4>& outConnection);

  ComPtr<ILTVServerConnectionName2> m_connectionName;
  ComPtr<IUnknown> m_auxObject;
  ComPtr<ILTVServerConnection4> m_openedConnection;
  Bstr m_name{u""};
  Bstr m_type{u""};
  Bstr m_url{u""};
  Bstr m_parentType{u""};
  Bstr m_nameString{u""};
  Bstr m_capabilities{u""};
  Bstr m_description{u""};
  VARIANT_BOOL m_hasStatus = VARIANT_FALSE;
  LONG m_realTimeState = 0;
  LONG m_configuredState = 0;
  LONG m_busyInstances = 0;
  LONG m_freeInstances = 0;
};

}  // namespace ltv
