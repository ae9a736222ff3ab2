// Helpers of the administration tests: a connection that only binds, and the thread's error.
#pragma once

#include <string>

#include "LTVClient/connection/ILTVServerConnection4.h"
#include "LTVClient/connection/ILTVServerConnectionImpl2.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/com/ComApi.h"
#include "platform/data/IPropertySet.h"
#include "platform/http/PortalSignIn.h"

namespace ltv::test {

// The calling thread's error object, taken off the thread; empty texts when there is none.
struct ThreadError {
  bool present = false;
  std::u16string description;
  std::u16string source;
};
inline ThreadError TakeThreadError() {
  ThreadError error;
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK || !info) return error;
  error.present = true;
  Bstr text;
  info->GetDescription(text.Put());
  error.description = std::u16string(text.View());
  Bstr source;
  info->GetSource(source.Put());
  error.source = std::u16string(source.View());
  return error;
}

// Signs `user` in to the portal at `portalUrl` in the process's sign-in state; a test ends it
// with platform::SetPortalSignIn({}).
inline void SignInToPortal(const std::string& portalUrl, const char16_t* user = u"publisher") {
  platform::PortalSignInSettings settings;
  settings.connectedToPortal = true;
  settings.portalUrl = platform::Utf8ToUtf16(portalUrl);
  settings.signedInUser = user;
  platform::SetPortalSignIn(settings);
}

// A test connection whose every ILTVServerConnectionImpl2 method answers E_NOTIMPL (Reserved:
// S_OK); a test's own connection overrides the few it gives and implements `Before`, the
// interfaces it lists ahead of that one.
template <class Derived, class... Before>
class ConnectionImplStub : public ComObject<Derived, Before..., ILTVServerConnectionImpl2> {
 public:
  HRESULT get_Requester(IUnknown**) override { return E_NOTIMPL; }
  HRESULT get_ConnectionProperties(IPropertySet**) override { return E_NOTIMPL; }
  HRESULT CreateServerObject(BSTR, BSTR, BSTR, BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT SetConnectionProperties(IPropertySet*) override { return E_NOTIMPL; }
  HRESULT Connect(LONG) override { return E_NOTIMPL; }
  HRESULT Reserved() override { return S_OK; }
  HRESULT get_IsConnected(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT IsConnectedAs(IPropertySet*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT SetFactory(ILTVServerConnectionFactory*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectAdmin(IServerObjectAdmin**) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectManager(IUnknown**) override { return E_NOTIMPL; }
  HRESULT RemoveCachedServerObject(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT GetServiceUrl(LONG, BSTR, BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT get_SupportsSoap(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT GetServerInfo(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_IsSiteReadOnly(VARIANT_BOOL*) override { return E_NOTIMPL; }

 protected:
  ~ConnectionImplStub() override = default;
};

// As ConnectionImplStub, with every ILTVServerConnection4 method answering E_NOTIMPL as well.
template <class Derived>
class Connection4Stub : public ConnectionImplStub<Derived, ILTVServerConnection4> {
 public:
  HRESULT put_Name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_ServerObjectNames(ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT get_NameObject(IName**) override { return E_NOTIMPL; }
  HRESULT putref_NameObject(IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetServerObjectNames(BSTR, ILTVEnumServerObjectName**) override { return E_NOTIMPL; }
  HRESULT GetFolders(BSTR, IEnumBSTR**) override { return E_NOTIMPL; }
  HRESULT GetRequestValueObject(BSTR, IUnknown**) override { return E_NOTIMPL; }
  HRESULT GetRequestValue(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetServerVersion(LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT GetServerObjectUrl(LONG, ILTVServerObjectName*, BSTR*) override { return E_NOTIMPL; }
  HRESULT GetServiceItemInfo(BSTR, BSTR, BSTR, IItemInfo**) override { return E_NOTIMPL; }
  HRESULT GetServiceMetadata(BSTR, BSTR, BSTR, IPropertySet**) override { return E_NOTIMPL; }

 protected:
  ~Connection4Stub() override = default;
};

// A connection that offers only what an administration object's bind takes: its request object
// and its working properties.
class BindingConnection final : public ConnectionImplStub<BindingConnection> {
 public:
  static constexpr const OLECHAR* kClassName = u"BindingConnection";
  static inline int s_live = 0;

  // `requester` or `properties` NULL: the connection has none to give.
  BindingConnection(IUnknown* requester, IPropertySet* properties)
      : m_requester(requester), m_properties(properties) {
    ++s_live;
  }

  HRESULT get_Requester(IUnknown** outRequester) override {
    *outRequester = nullptr;
    return m_requester ? m_requester.CopyTo(outRequester) : S_OK;
  }
  HRESULT get_ConnectionProperties(IPropertySet** outProperties) override {
    *outProperties = nullptr;
    return m_properties ? m_properties.CopyTo(outProperties) : E_FAIL;
  }
  // The admin URL of a service: "<adminUrl>/services/<name>.<type>", the texts as they are.
  HRESULT GetServiceUrl(LONG urlKind, BSTR name, BSTR type, BSTR, BSTR* outUrl) override {
    *outUrl = nullptr;
    VARIANT value;
    VariantInit(&value);
    if (urlKind != 2 || !m_properties ||
        FAILED(m_properties->GetProperty(Bstr(u"adminUrl").Get(), &value)) || value.vt != VT_BSTR) {
      VariantClear(&value);
      return E_FAIL;
    }
    const std::u16string url = std::u16string(value.bstrVal) + u"/services/" +
                               (name ? name : u"") + u"." + (type ? type : u"");
    VariantClear(&value);
    *outUrl = SysAllocString(url.c_str());
    return S_OK;
  }

 private:
  ~BindingConnection() override { --s_live; }
  ComPtr<IUnknown> m_requester;
  ComPtr<IPropertySet> m_properties;
};

}  // namespace ltv::test
