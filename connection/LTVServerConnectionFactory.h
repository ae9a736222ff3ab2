// LTVServerConnectionFactory: the per-thread factory that opens and caches server connections.
#pragma once

#include <memory>
#include <string_view>

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/ILTVConnectionCache.h"
#include "LTVClient/connection/ILTVServerConnectionFactory3.h"
#include "LTVClient/connection/ILTVServerConnectionFactoryImpl3.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "LTVClient/connection/ISetDefaultLtvConnectionInfo.h"
#include "connection/ClientLogSettings.h"
#include "connection/InternetConnectionParameters.h"
#include "connection/SecretBuffer.h"
#include "frame/ComObject.h"
#include "frame/Variant.h"
#include "platform/crypto/Encrypt.h"
#include "platform/crypto/EncryptedForm.h"

namespace ltv {

// The credential keys of a connection property set, as the factory reads them.
struct ConnectionCredentialInfo {
  platform::String url;
  platform::String user;
  SecretBuffer password;
  bool hideUser = true;
  bool anonymousPresent = false;
  bool anonymous = false;
};

namespace detail {
// The absolute URL a redirection's "Location" header text ("Location: value") leads to from
// `probed`, a relative value resolved against it; false when there is none, when it is not an
// http or https address, or when it would leave https for plain http.
bool RedirectionTarget(std::u16string_view probed, std::u16string_view locationHeader,
                       platform::String& outTarget);
// Whether a password meant for `first` may go to `second`: the same scheme, host and port, and
// neither carries user information (RedirectPolicy::SameCredentialOrigin).
bool IsSameOrigin(std::u16string_view first, std::u16string_view second);
// The trace text of the credential keys; the password always shows as a mask.
platform::String DescribeConnectionInfo(const ConnectionCredentialInfo& info);
}  // namespace detail

// Whether a user interface may be shown, for a host that asks: VARIANT_TRUE also when the
// runtime environment cannot be asked (the prompts themselves take that case as no). S_OK.
HRESULT CanShowUserInterface(VARIANT_BOOL* outAnswer);

// One object per thread (singleton class factory): completes a host's connection properties,
// connects, recovers from redirection, certificate, HTTPS, credential, proxy and insecure
// token-service answers, and keeps successful connections in its cache. The remembered
// credentials behind its prompts are process-wide.
class LTVServerConnectionFactory final
    : public ComObject<LTVServerConnectionFactory, ILTVServerConnectionFactory3,
                       ILTVServerConnectionFactoryImpl3, ISetDefaultLtvConnectionInfo> {
 public:
  static constexpr const CLSID& kClsid = CLSID_LTVServerConnectionFactory;

  explicit LTVServerConnectionFactory(IUnknown* outer = nullptr);

  // ILTVServerConnectionFactory
  HRESULT Open(IPropertySet* properties, LONG parentWindow,
               ILTVServerConnection** outConnection) override;
  // ILTVServerConnectionFactory2
  HRESULT OpenFromFile(BSTR file, LONG parentWindow, ILTVServerConnection** outConnection) override;
  HRESULT ReadConnectionPropertiesFromFile(BSTR file, IPropertySet** outProperties) override;
  HRESULT put_DefaultHttpTimeout(LONG seconds) override;
  HRESULT get_DefaultHttpTimeout(LONG* outSeconds) override;
  // ILTVServerConnectionFactory3
  HRESULT GetPortalConnectionNames(LONG parentWindow,
                                   IEnumLTVServerConnectionName** outNames) override;
  HRESULT GetInServerConnectionName(ILTVServerConnectionName** outName) override;
  // ILTVServerConnectionFactoryImpl
  HRESULT ReleaseConnection(ILTVServerConnectionImpl* connection) override;
  HRESULT PrepareConnectionProperties(IPropertySet* properties, BSTR* outReserved,
                                      LONG parentWindow) override;
  HRESULT SaveConnectionFile(BSTR file, IPropertySet* fileProperties) override;
  HRESULT LoadConnectionFile(BSTR file, IPropertySet** outFileProperties) override;
  HRESULT GetCachedConnectionFromFile(BSTR file, ILTVServerConnection** outConnection) override;
  // ILTVServerConnectionFactoryImpl2
  HRESULT PropertySetToConnectionString(IPropertySet* properties, BSTR* outText) override;
  HRESULT ConnectionStringToPropertySet(BSTR text, IPropertySet** outProperties) override;
  // ILTVServerConnectionFactoryImpl3
  HRESULT GetConnectionPropertyNames(IStringList** outNames) override;
  HRESULT CreateInServerConnectionName(VARIANT_BOOL useRequestIdentity,
                                       ILTVServerConnectionName** outName) override;
  HRESULT ClearConnectionCache() override;
  // The thread's end (or the module's): the cache and its connections let go of each other.
  void ThreadEnded() { ClearConnectionCache(); }
  // ISetDefaultLtvConnectionInfo
  HRESULT ResetConnectionInfo(IPropertySet* properties) override;

  // The text property `name` of `properties` into *outValue (NULL first); anything else
  // reports E_FAIL "ERROR: <setName> property not found: <name>" and returns it.
  HRESULT ReadRequiredStringProperty(IPropertySet* properties, const OLECHAR* name,
                                     BSTR* outValue, const OLECHAR* setName);

 private:
  using Record = std::shared_ptr<InternetConnectionParameters>;

  ~LTVServerConnectionFactory() override;

  // The in-server property set from the server environment (the fixed keys and the six
  // required entries) and the optional owning-system URL, request token and referer (NULL
  // where absent or empty). Reports its failures.
  HRESULT ReadServerEnvironment(IPropertySet** outProperties, BSTR* outOwningSystemUrl,
                                BSTR* outToken, BSTR* outReferer);

  // The credential keys of `properties`; reading stops at a key of the wrong type (E_FAIL) or
  // a password that cannot be decrypted, keeping what was read so far. Absent keys keep the
  // defaults; the result is that of reading PASSWORD.
  HRESULT ReadCredentialProperties(IPropertySet* properties, ConnectionCredentialInfo& outInfo);

  HRESULT ConnectNew(IPropertySet* properties, LONG parentWindow, const Record& record,
                     ComPtr<ILTVServerConnection>& outConnection);
  HRESULT ApplyConnectionDefaults(IPropertySet* properties);
  HRESULT ObtainMissingCredentials(IPropertySet* properties, const ConnectionCredentialInfo& info,
                                   LONG parentWindow, bool& outPrompted);
  HRESULT RunCredentialsPrompt(IPropertySet* properties, LONG parentWindow);
  HRESULT ApplyRememberedCredentials(IPropertySet* properties, const Record& record);
  HRESULT RememberCredentials(IPropertySet* properties, const Record& record);
  HRESULT AllowInsecureTokenServiceUrl(IPropertySet* properties, const Record& record);
  HRESULT HandleInsecureTokenServiceUrl(IPropertySet* properties, const Record& record);
  HRESULT FollowRedirection(IPropertySet* properties, bool& outRedirected);
  HRESULT PromptForCertificate(IPropertySet* properties, LONG parentWindow);
  HRESULT SwitchToHttps(IPropertySet* properties);
  HRESULT EncryptPassword(const SecretBuffer& password, Variant& outEncrypted);
  HRESULT DecryptPassword(const VARIANT& encrypted, SecretBuffer& outClear);
  HRESULT ReportCancelled();

  ComPtr<ILTVConnectionCache> m_cache;
  // A trace line at the detailed level; texts of a property set go through
  // PropertiesToTraceText, which masks secrets.
  template <class... Args>
  void Trace(const char16_t* format, const Args&... args) {
    if (m_log.Detailed()) m_log.LogFormat(format, args...);
  }

  HRESULT m_cacheResult = S_OK;
  platform::Encrypt m_encrypt;
  // The encrypted password decrypted last and its clear text.
  platform::EncryptedForm m_lastEncryptedPassword;
  SecretBuffer m_lastClearPassword;
  LONG m_defaultHttpTimeout = 60;
  ClientLogSettings m_log;
};

}  // namespace ltv
