// RestServiceList: the services of a site's REST listing as list entries, made one per Next.
#pragma once

#include <cstddef>
#include <vector>

#include "LTVClient/model/IEnumServerObjectConfigurationInfo.h"
#include "frame/Bstr.h"
#include "frame/ComObject.h"

namespace ltv {

// Keeps each listed service as its texts alone and makes its spatial-data-server list entry
// (with the "WebCapabilities" information set) when Next hands it out, so that a long listing
// holds no object per service.
class RestServiceList final
    : public ComObject<RestServiceList, IEnumServerObjectConfigurationInfo> {
 public:
  static constexpr const OLECHAR* kClassName = u"RestServiceList";

  // What the listing said of one service, checked: a name and type an entry holds, its URL.
  struct Service {
    Bstr name;
    Bstr type;
    Bstr url;
    Bstr capabilities;
  };

  explicit RestServiceList(std::vector<Service> services) : m_services(std::move(services)) {}

  HRESULT Next(IServerObjectConfigurationInfo** outItem) override;
  HRESULT Reset() override;
  HRESULT Count(LONG* outCount) override;

 private:
  ~RestServiceList() override = default;

  std::vector<Service> m_services;
  std::size_t m_cursor = 0;
};

}  // namespace ltv
