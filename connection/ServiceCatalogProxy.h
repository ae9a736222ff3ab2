// ServiceCatalogProxy: the client side of a site's SOAP service catalog.
#pragma once

#include "LTVClient/Clsids.h"
#include "LTVClient/connection/IMessageProxy.h"
#include "LTVClient/connection/IServiceCatalog3.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"
#include "platform/xml/IRequestMessage.h"

namespace ltv {

// Turns the catalog questions into request messages, sends them through its channel to its URL
// and reads the named elements of the answers; it keeps nothing of an answer.
class ServiceCatalogProxy final
    : public ComObject<ServiceCatalogProxy, IMessageProxy, IServiceCatalog3> {
 public:
  static constexpr const CLSID& kClsid = CLSID_ServiceCatalogProxy;

  explicit ServiceCatalogProxy(IUnknown* outer = nullptr);

  // IMessageProxy
  HRESULT get_Channel(IMessageChannel** outChannel) override;
  HRESULT put_Channel(IMessageChannel* channel) override;
  HRESULT get_URL(BSTR* outUrl) override;
  HRESULT put_URL(BSTR url) override;
  HRESULT put_Namespace(BSTR messageNamespace) override;
  // IServiceCatalog .. IServiceCatalog3
  HRESULT GetServiceDescriptions(IServiceDescriptionArray** outDescriptions) override;
  HRESULT GetMessageVersion(LONG* outVersion) override;
  HRESULT GetMessageFormats(LONG* outFormats) override;
  HRESULT GetServiceDescriptionsEx(BSTR folderName,
                                   IServiceDescriptionArray** outDescriptions) override;
  HRESULT GetFolders(BSTR folderName, IStringList** outFolders) override;
  HRESULT RequiresTokens(VARIANT_BOOL* outRequires) override;
  HRESULT GetTokenServiceURL(BSTR* outUrl) override;

 private:
  ~ServiceCatalogProxy() override = default;

  enum class Maker { Channel, CatalogMessage };
  HRESULT CheckReady() const;
  HRESULT MakeRequest(Maker maker, const OLECHAR* method, BSTR messageNamespace,
                      ComPtr<IRequestMessage>& outMessage) const;
  HRESULT Send(IRequestMessage* message, ComPtr<IResponseMessage>& outAnswer) const;
  // A question without parameters: made, sent; the send's result.
  HRESULT Ask(Maker maker, const OLECHAR* method, BSTR messageNamespace,
              ComPtr<IResponseMessage>& outAnswer) const;
  // A 9.0 question whose answer element `element` is a text that `reading` maps to a number.
  using NumberReading = HRESULT (*)(const platform::String& text, LONG& outValue);
  HRESULT AskNumber(const OLECHAR* method, const OLECHAR* element, NumberReading reading,
                    LONG* outValue) const;

  Bstr m_url{u""};
  ComPtr<IMessageChannel> m_channel;
  Bstr m_namespace;
};

namespace detail {

// The answer element `name` as an object of XML type `typeName` (created only through the
// library's type table) asked for `iid`: S_FALSE and NULL when the element is missing; E_FAIL
// for an object without that interface. A fault installs the answer's error object and
// returns its result.
HRESULT ReadCatalogObject(IResponseMessage* answer, const OLECHAR* name, const OLECHAR* typeName,
                          REFIID iid, void** outObject);

}  // namespace detail

}  // namespace ltv
