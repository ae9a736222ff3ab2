// LTVEnumServerObjectName: the server object names of whatever list a connection obtained.
#pragma once

#include "LTVClient/connection/ILTVEnumServerObjectExtension.h"
#include "LTVClient/connection/ILTVEnumServerObjectName.h"
#include "LTVClient/connection/ILTVServerConnectionName.h"
#include "LTVClient/connection/IServiceDescriptionArray.h"
#include "LTVClient/model/IEnumServerObjectConfiguration.h"
#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "frame/ComObject.h"
#include "frame/ComPtr.h"
#include "platform/core/String.h"

struct ILTVServerObjectName3;

namespace ltv {

// Hands out one new LTVServerObjectName per element of its source list (service
// configurations, service list entries or catalog descriptions), then, after configurations or
// entries, one per extension of the extension list. Elements are taken lazily, one per Next.
class LTVEnumServerObjectName final
    : public ComObject<LTVEnumServerObjectName, ILTVEnumServerObjectName> {
 public:
  static constexpr const OLECHAR* kClassName = u"LTVEnumServerObjectName";

  LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                          IEnumServerObjectConfiguration* configurations,
                          ILTVEnumServerObjectExtension* extensions);
  LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                          IEnumServerObjectConfigurationInfo* entries,
                          ILTVEnumServerObjectExtension* extensions);
  LTVEnumServerObjectName(ILTVServerConnectionName* connectionName,
                          IServiceDescriptionArray* descriptions);

  HRESULT Next(ILTVServerObjectName** outName) override;
  HRESULT Reset() override;

  // Failures of every interface set the error object.
  const OLECHAR* GetErrorSource() override { return kClassName; }

  // A catalog URL moved onto the host (and port) of `host`: the URL's scheme, then `host`, then
  // the URL's path from the first "/" after its own host (empty when there is none).
  static platform::String RebaseUrl(std::u16string_view url, std::u16string_view host);

 private:
  ~LTVEnumServerObjectName() override = default;

  // The base URL and host of an internet connection's name.
  void InitBaseUrl();
  // `hr` for an entry whose texts the name object refuses, with a text naming the entry.
  static HRESULT RefusedEntry(HRESULT hr, std::u16string_view name);
  // The texts of one name object before it is filled.
  struct Texts;
  HRESULT NextConfiguration(ILTVServerObjectName3* name, Texts& texts);
  HRESULT NextEntry(Texts& texts);
  HRESULT NextExtension(Texts& texts);
  HRESULT NextDescription(Texts& texts);
  // The catalog's URL as it is listed: relative URLs joined to the base URL, absolute ones
  // rebased; empty when the result would leave the connection's host.
  platform::String ListedUrl(const platform::String& url) const;

  ComPtr<ILTVServerConnectionName> m_connectionName;
  ComPtr<IEnumServerObjectConfigurationInfo> m_entries;
  ComPtr<IEnumServerObjectConfiguration> m_configurations;
  ComPtr<ILTVEnumServerObjectExtension> m_extensions;
  ComPtr<IServiceDescriptionArray> m_descriptions;
  LONG m_descriptionCount = 0;
  LONG m_descriptionIndex = 0;
  platform::String m_baseUrl;
  platform::String m_host;
};

}  // namespace ltv
